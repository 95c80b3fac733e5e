/*
 * Plays back scripted HTTP answers over loopback sockets and records what the client sent. Each
 * connection gets its own buffer in accept; readFrom cuts whole requests off its front, records
 * them and pairs each with the next entry of the script. The script is shared by all connections,
 * so answers follow the order in which requests become complete. readFrom handles the unanswered
 * and raw cases itself, and respond writes the head and leaves slow bodies to sendChunks or
 * trickle. Everything runs from the event loop of the server's thread, so a test that blocks that
 * loop gets no answer.
 */
#include "testhttpserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

namespace {

// The redirects share one phrase and an unlisted status gets "Status", so the status line is
// complete for any number a test scripts.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 304:
        return "Not Modified";
    case 301:
    case 302:
    case 307:
        return "Redirect";
    case 401:
        return "Unauthorized";
    case 402:
        return "Payment Required";
    case 403:
        return "Forbidden";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Parses one whole request from the front of buffer, removing it; false while
// incomplete. The first `dropped` bytes of its body are no longer there.
bool takeRequest(QByteArray &buffer, RecordedRequest &request, qsizetype dropped = 0)
{
    // Nothing is taken from the buffer until the blank line after the head has arrived, so the
    // next readyRead simply tries again from the start.
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return false;
    // Splitting at the line feed leaves a carriage return on the lines, which the trimming
    // removes. value() gives empty bytes for a missing part, so a malformed request line yields an
    // empty method or path rather than an access out of range.
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    // The caller reuses one request object for several requests, so the headers of the previous
    // one must go.
    request.headers.clear();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.append(
                {lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
    }
    // Without a Content-Length the header is empty and converts to 0, so the request counts as
    // having no body. With a length of 1000 and 1000 bytes dropped, 0 remain to wait for.
    const qsizetype length = request.header("Content-Length").toLongLong() - dropped;
    if (buffer.size() < headEnd + 4 + length)
        return false;
    request.body = buffer.mid(headEnd + 4, length);
    request.bodySize = dropped + length;
    // Bytes beyond this request belong to the next one on the same connection and stay in the
    // buffer.
    buffer.remove(0, headEnd + 4 + length);
    if (dropped)
        return true;

    // An empty body is a parse error too, so a request without a body gets undefined here, not an
    // empty array.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
    request.json = error.error != QJsonParseError::NoError ? QJsonValue(QJsonValue::Undefined)
                   : document.isObject()                   ? QJsonValue(document.object())
                                                           : QJsonValue(document.array());
    return true;
}

} // namespace

QByteArray RecordedRequest::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// Tells a header sent with an empty value from one not sent, as header() gives empty bytes for
// both.
bool RecordedRequest::hasHeader(QByteArrayView name) const
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

TestHttpServer::TestHttpServer(QObject *parent) : QObject(parent)
{
    // Port 0 lets the system pick a free port, which port() reads back, so tests running side by
    // side do not collide.
    connect(&m_server, &QTcpServer::newConnection, this, &TestHttpServer::accept);
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("TestHttpServer cannot listen: %s", qPrintable(m_server.errorString()));
}

TestHttpServer::~TestHttpServer()
{
    // keys() is a copy of the list, which matters because abort() emits disconnected and that
    // handler removes the socket from m_buffers during the loop.
    for (QTcpSocket *socket : m_buffers.keys())
        socket->abort();
}

QString TestHttpServer::baseURL() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void TestHttpServer::enqueue(ScriptedResponse response)
{
    m_script.enqueue(std::move(response));
}

void TestHttpServer::enqueue(int status, const QByteArray &body)
{
    enqueue(ScriptedResponse{status, body, {}, {}, ScriptedResponse::Behaviour::answer});
}

void TestHttpServer::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        m_buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        // This fires whenever the socket's write buffer runs empty, so an answer sent in pieces
        // can emit responseWritten several times.
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] {
            if (socket->bytesToWrite() == 0)
                emit responseWritten();
        });
        // The socket is still emitting its signal here, so it is deleted later rather than at
        // once. Timers that have it as their context die with it, which ends delayed, chunked and
        // trickled answers.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            m_dropped.remove(socket);
            socket->deleteLater();
        });
    }
}

bool TestHttpServer::dropBody(QTcpSocket *socket, QByteArray &buffer)
{
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return false;
    RecordedRequest head;
    for (const QByteArray &line : buffer.left(headEnd).split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 &&
            line.left(colon).trimmed().compare("Content-Length", Qt::CaseInsensitive) == 0)
            head.headers.append({"Content-Length", line.mid(colon + 1).trimmed()});
    }
    qsizetype &dropped = m_dropped[socket];
    // With a Content-Length of 1000 and 600 body bytes here, 600 are removed and the result is
    // false; when 400 more come, left is 400, all go and the result is true. Taking the smaller
    // value spares the bytes of a following request.
    const qsizetype left = head.header("Content-Length").toLongLong() - dropped;
    const qsizetype here = std::min(left, buffer.size() - headEnd - 4);
    buffer.remove(headEnd + 4, here);
    dropped += here;
    return here == left;
}

void TestHttpServer::readFrom(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    RecordedRequest request;
    // dropBody runs first and must be true before take() clears the count. A half-received body
    // thus keeps its count until the next readyRead, and the next request starts from 0.
    while ((m_keepsBodies || dropBody(socket, buffer)) &&
           takeRequest(buffer, request, m_dropped.take(socket))) {
        m_requests.append(request);
        const ScriptedResponse response =
            m_script.isEmpty() ? ScriptedResponse{500,
                                                  "no scripted response",
                                                  {},
                                                  {},
                                                  ScriptedResponse::Behaviour::answer}
                               : m_script.dequeue();
        // The response has already been taken from the script, so one enqueued by a slot of this
        // signal serves a later request.
        emit requestReceived();
        using enum ScriptedResponse::Behaviour;
        if (response.behaviour == neverAnswer)
            continue;
        if (response.behaviour == closeUnanswered || response.behaviour == resetUnanswered) {
            // A zero linger makes the close a reset rather than an orderly end.
            if (response.behaviour == resetUnanswered) {
                const linger reset{1, 0};
                ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset,
                             sizeof reset);
            }
            // abort() emits disconnected, whose handler removes the entry that buffer refers to,
            // so the loop must not go round again.
            socket->abort();
            return;
        }
        if (response.behaviour == rawBytes) {
            socket->write(response.body);
            continue;
        }
        // Trickled and chunked answers use the delay between their pieces, so their head goes out
        // at once; the others wait here. The lambda copies the response because the loop's own is
        // gone when the timer fires.
        if (response.delay.count() > 0 && response.behaviour != trickle &&
            response.chunks.isEmpty())
            QTimer::singleShot(response.delay, socket,
                               [this, socket, response] { respond(socket, response); });
        else
            respond(socket, response);
    }
}

void TestHttpServer::respond(QTcpSocket *socket, const ScriptedResponse &response)
{
    using B = ScriptedResponse::Behaviour;
    const bool streamed = response.behaviour == B::chunks ||
                          response.behaviour == B::chunksThenClose ||
                          response.behaviour == B::chunksThenHold;
    qsizetype length = response.body.size();
    if (streamed) {
        length = 0;
        for (const QByteArray &chunk : response.chunks)
            length += chunk.size();
        // Chunks of 10 and 5 bytes announce 15 for a complete stream, but 16 for the two others,
        // so the client still expects a byte when the chunks end.
        length += response.behaviour == B::chunks ? 0 : 1;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                      reasonPhrase(response.status) + "\r\n";
    head += streamed ? "Content-Type: text/event-stream\r\n" : "Content-Type: application/json\r\n";
    head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    for (const auto &[name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    head += "\r\n";

    socket->write(head);
    if (streamed)
        return sendChunks(socket, response, 0);
    if (response.behaviour == ScriptedResponse::Behaviour::trickle)
        return trickle(socket, response.body, response.delay);
    if (response.behaviour == ScriptedResponse::Behaviour::closeMidAnswer) {
        // The head has promised the whole body: of 9 bytes, 4 are sent. disconnectFromHost writes
        // out what is pending before it closes, where abort() would discard it.
        socket->write(response.body.left(response.body.size() / 2));
        socket->disconnectFromHost();
        return;
    }
    socket->write(response.body);
}

void TestHttpServer::sendChunks(QTcpSocket *socket, const ScriptedResponse &response,
                                qsizetype next)
{
    if (next == response.chunks.size()) {
        if (response.behaviour == ScriptedResponse::Behaviour::chunksThenClose)
            socket->disconnectFromHost();
        return;
    }
    // Each call sends one chunk and arranges the next, so the first chunk also waits for the delay
    // after the head. The flush hands the chunk to the system before the next one can join it in
    // the write buffer.
    QTimer::singleShot(response.delay, socket, [this, socket, response, next] {
        socket->write(response.chunks[next]);
        socket->flush();
        sendChunks(socket, response, next + 1);
    });
}

void TestHttpServer::trickle(QTcpSocket *socket, const QByteArray &rest,
                             std::chrono::milliseconds interval)
{
    if (rest.isEmpty())
        return;
    // Each step passes on the text without its first byte, so "abc" takes three intervals after
    // the head.
    QTimer::singleShot(interval, socket, [this, socket, rest, interval] {
        socket->write(rest.left(1));
        trickle(socket, rest.mid(1), interval);
    });
}
