#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QQueue>
#include <QString>
#include <QTcpServer>

#include <chrono>
#include <utility>

class QTcpSocket;

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

// What the server does with the next request.
struct ScriptedResponse {
    enum class Behaviour {
        answer,          // the status and body, after the delay
        neverAnswer,     // keep the connection open and say nothing
        closeMidAnswer,  // send the head and half the body, then close
        closeUnanswered, // close the connection without a byte of answer
        resetUnanswered, // reset the connection (TCP RST) without a byte of answer
        rawBytes,        // send the body as it is, no HTTP head, and keep the connection
        trickle,         // send the head, then one byte of the body every delay
        chunks,          // an event stream: the head, then each of chunks, delay apart
        chunksThenClose, // the same, but the head promises more, and the connection closes
        chunksThenHold,  // the same, but the head promises more, and the server waits
    };

    int status = 200;
    QByteArray body;
    HttpHeaders headers; // besides Content-Length and Content-Type
    std::chrono::milliseconds delay{0};
    Behaviour behaviour = Behaviour::answer;
    QList<QByteArray> chunks; // the body of the chunk behaviours
};

struct RecordedRequest {
    QByteArray method;
    QByteArray path;     // with the query, if any
    HttpHeaders headers; // in the order received
    QByteArray body;
    QJsonValue json;        // the body parsed as JSON; undefined when it is not JSON
    qsizetype bodySize = 0; // also when the body was not kept

    // The value of the first header of that name, compared without case.
    QByteArray header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const;
};

// An HTTP/1.1 server on 127.0.0.1 and a free port, inside the test process.
// It answers requests in arrival order from a queue of scripted responses (a
// 500 "no scripted response" once the queue is empty) and records every request.
class TestHttpServer : public QObject {
    Q_OBJECT
public:
    explicit TestHttpServer(QObject *parent = nullptr);
    ~TestHttpServer() override;

    quint16 port() const { return m_server.serverPort(); }
    QString baseURL() const; // "http://127.0.0.1:<port>"

    void enqueue(ScriptedResponse response);
    void enqueue(int status, const QByteArray &body);

    const QList<RecordedRequest> &requests() const { return m_requests; }
    // Off, bodies are dropped as they arrive and only their size is recorded: a
    // benchmark's memory figures then count the client's bytes, not the server's.
    void setKeepsBodies(bool keeps) { m_keepsBodies = keeps; }
    qsizetype pendingResponses() const { return m_script.size(); }
    // Connections still open; one the client gave up on is closed by its side.
    qsizetype openConnections() const { return m_buffers.size(); }

signals:
    void requestReceived();
    // A connection has handed all it was given to the system: an answer has gone out.
    void responseWritten();

private:
    void accept();
    void readFrom(QTcpSocket *socket);
    // Drops what arrived of the body of the request in front; true once all of it has.
    bool dropBody(QTcpSocket *socket, QByteArray &buffer);
    void respond(QTcpSocket *socket, const ScriptedResponse &response);
    void trickle(QTcpSocket *socket, const QByteArray &rest, std::chrono::milliseconds interval);
    void sendChunks(QTcpSocket *socket, const ScriptedResponse &response, qsizetype next);

    QTcpServer m_server;
    QQueue<ScriptedResponse> m_script;
    QList<RecordedRequest> m_requests;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QHash<QTcpSocket *, qsizetype> m_dropped; // body bytes dropped of the request in front
    bool m_keepsBodies = true;
};
