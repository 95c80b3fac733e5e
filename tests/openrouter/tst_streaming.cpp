/*
 * Checks how a streamed chat answer is read and delivered, at two levels. The helpers at the top
 * build server-sent events as raw bytes, and the parser tests feed these straight to a
 * StreamedReply and compare its deltas, its reply and its end state. The service tests script the
 * same kind of bytes into a local TestHttpServer, send a message through
 * ChatService::streamMessage and wait for the delivery, then look at both the result and the
 * requests the server saw. Responses have to be enqueued before streamFrom() is called, and the
 * delivered result may be read only after waitForDelivery() has succeeded.
 */
#include "chatservice.h"
#include "chatwire.h"
#include "jsonstringreader.h"
#include "streamedreply.h"
#include "testhttpserver.h"
#include "waitfor.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace std::chrono_literals;

// Lets a ScriptedResponse travel through QVariant, which is how addColumn and QFETCH carry the
// data rows below.
Q_DECLARE_METATYPE(ScriptedResponse)

namespace {

// The blank line ends the event, so the payload itself must hold no line break.
QByteArray sseEvent(const QByteArray &json)
{
    return "data: " + json + "\n\n";
}

// Both arguments are pasted into the JSON unescaped. The content must already be valid inside a
// JSON string, and a finish reason other than null has to bring its own quotes.
QByteArray textChunk(const QByteArray &content, const QByteArray &finish = "null")
{
    return sseEvent(
        R"({"id":"gen-1","model":"m/x","provider":"Groq","choices":[{"index":0,"delta":{"role":"assistant","content":")" +
        content + R"("},"finish_reason":)" + finish + "}]}");
}

// Finish reason and usage share one event with empty content, so it adds no text. It names neither
// model nor provider; those have to come from an earlier chunk.
const QByteArray usageChunk = sseEvent(
    R"({"id":"gen-1","choices":[{"index":0,"delta":{"content":""},"finish_reason":"stop"}],)"
    R"("usage":{"prompt_tokens":12,"completion_tokens":34,"cost":0.0025,)"
    R"("completion_tokens_details":{"reasoning_tokens":5}}})");

// The code is pasted in bare: 502 becomes a JSON number, while a value passed with its own quotes
// becomes a string. The message sits inside quotes and must need no escaping.
QByteArray errorChunk(const QByteArray &code, const QByteArray &message)
{
    return sseEvent(
        R"({"id":"gen-1","error":{"code":)" + code + R"(,"message":")" + message +
        R"("},"choices":[{"index":0,"delta":{"content":""},"finish_reason":"error"}]})");
}

// Not JSON: the parser has to recognise this end marker before it tries to decode the payload.
const QByteArray done = "data: [DONE]\n\n";
// A line that starts with a colon is a comment in the event stream format and carries no data.
const QByteArray processing = ": OPENROUTER PROCESSING\n\n";

// Builds a 200 answer whose body is sent as the given chunks. The behaviour argument picks what
// the server does once they are out, such as closing the connection or holding it open.
ScriptedResponse stream(QList<QByteArray> chunks,
                        ScriptedResponse::Behaviour behaviour = ScriptedResponse::Behaviour::chunks)
{
    ScriptedResponse response{200, {}, {}, 20ms, behaviour};
    response.chunks = std::move(chunks);
    return response;
}

} // namespace

class TestStreaming : public QObject {
    Q_OBJECT

    TestHttpServer *m_server = nullptr;

    // Shared pointers, because the callbacks hold on to the same objects after streamFrom() has
    // returned its copy.
    struct Streamed {
        std::shared_ptr<Delivery<ChatReply>> delivery = std::make_shared<Delivery<ChatReply>>();
        std::shared_ptr<QStringList> pieces = std::make_shared<QStringList>();
    };

    // Starts one request and returns without waiting for the answer. The ChatService is a local
    // and is destroyed on return, so the tests also require that a running request outlives the
    // service that started it.
    Streamed streamFrom(std::chrono::milliseconds timeout = 5s)
    {
        const QString base = m_server->baseURL();
        // The address is captured by value, so the callback does not depend on this frame or on
        // the server object.
        const ChatService chat([base] { return base; }, nullptr, timeout);
        Streamed streamed;
        chat.streamMessage(
            {{QUuid::createUuid(), u"User"_qs, u"hi"_qs}}, u"m/x"_qs, u"sk-test"_qs, {},
            [pieces = streamed.pieces](QStringView text, QStringView reasoning) {
                // Text and reasoning are kept apart by a bar: a delta with text "Hel" and no
                // reasoning is stored as "Hel|".
                pieces->append(text.toString() + u'|' + reasoning.toString());
            },
            recorder(streamed.delivery));
        // Set only once streamMessage() is back, so that a delivery made during the call can be
        // told from a later one.
        streamed.delivery->returned = true;
        return streamed;
    }

private slots:
    // Qt Test runs init() and cleanup() around every test function and every data row, so each
    // starts with an empty response queue and a request count of zero.
    void init() { m_server = new TestHttpServer(this); }
    void cleanup() { delete m_server; }

    // Each row is read as given and again one byte at a time: where the bytes are
    // cut must not change what is read.
    void events_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reasoning");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QString>("error"); // part of the error's text, empty for none

        QTest::addRow("text and done") << QList<QByteArray>{textChunk("Hel"), textChunk("lo"), done}
                                       << u"Hello"_qs << QString() << true << QString();
        QTest::addRow("comment lines between events")
            << QList<QByteArray>{processing, textChunk("a"), processing,
                                 processing, textChunk("b"), done}
            << u"ab"_qs << QString() << true << QString();
        // Both cuts fall in the first event: 17 bytes end inside the id value, and the next 40 end
        // inside the key "choices". The third piece holds the rest of that event and the whole
        // second one.
        const QByteArray both = textChunk("one ") + textChunk("two");
        QTest::addRow("cut inside a line")
            << QList<QByteArray>{both.left(17), both.mid(17, 40), both.mid(57), done}
            << u"one two"_qs << QString() << true << QString();
        const QByteArray accented = textChunk("caf\xc3\xa9 \xf0\x9d\x84\x9e");
        // é takes two bytes and the clef four. The offsets +1 and +2 cut each in its middle, so
        // decoding a piece on its own would give replacement characters instead of the letters.
        const qsizetype e = accented.indexOf("\xc3") + 1, clef = accented.indexOf("\xf0") + 2;
        QTest::addRow("cut inside UTF-8 sequences")
            << QList<QByteArray>{accented.left(e), accented.mid(e, clef - e), accented.mid(clef),
                                 done}
            << u"café 𝄞"_qs << QString() << true << QString();
        QByteArray crlf = textChunk("x") + done;
        crlf.replace("\n", "\r\n");
        QTest::addRow("CRLF line ends")
            << QList<QByteArray>{crlf} << u"x"_qs << QString() << true << QString();
        // The second event has a null content, which must count as no text rather than as an
        // error. "think" and "ing" add up to "thinking".
        QTest::addRow("reasoning before the text")
            << QList<
                   QByteArray>{sseEvent(R"({"choices":[{"delta":{"reasoning":"think"}}]})"),
                               sseEvent(
                                   R"({"choices":[{"delta":{"content":null,"reasoning":"ing"}}]})"),
                               textChunk("answer"), done}
            << u"answer"_qs << u"thinking"_qs << true << QString();
        QTest::addRow("data after done is ignored")
            << QList<QByteArray>{textChunk("a"), done, textChunk("b")} << u"a"_qs << QString()
            << true << QString();
        QTest::addRow("error after text")
            << QList<QByteArray>{textChunk("partial"), errorChunk("502", "upstream gone"), done}
            << u"partial"_qs << QString() << true << u"upstream gone"_qs;
        // Reading stops at the bad event: "a" is kept and the valid "b" after it is not added.
        QTest::addRow("unreadable event")
            << QList<QByteArray>{textChunk("a"), sseEvent("{not json"), textChunk("b")} << u"a"_qs
            << QString() << false << u"Could not read"_qs;
        // The brackets are balanced, so the payload is well-formed JSON and only the depth limit
        // can turn it down.
        QTest::addRow("nested too deep")
            << QList<QByteArray>{sseEvent(R"({"choices":)" + QByteArray(maxJsonDepth + 1, '[') +
                                          QByteArray(maxJsonDepth + 1, ']') + "}")}
            << QString() << QString() << false << u"Could not read"_qs;
        // Neither complete nor in error is a state of its own. The service reports it as broken
        // off, as the row "ended without done" in brokenStream_data() shows.
        QTest::addRow("ended without done or finish reason")
            << QList<QByteArray>{textChunk("cut")} << u"cut"_qs << QString() << false << QString();
        // No line break follows the marker, so it can only be taken as finished when finish() says
        // that no more bytes will come.
        QTest::addRow("last event without its blank line")
            << QList<QByteArray>{textChunk("a"), "data: [DONE]"} << u"a"_qs << QString() << true
            << QString();
    }
    void events()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QString, text);
        QFETCH(QString, reasoning);
        QFETCH(bool, complete);
        QFETCH(QString, error);
        for (const bool byteByByte : {false, true}) {
            // A fresh parser for each pass, since it keeps unfinished lines and the reply so far
            // between calls to feed().
            StreamedReply streamed;
            QString shownText, shownReasoning;
            const auto add = [&](const StreamedReply::Delta &delta) {
                shownText += delta.text;
                shownReasoning += delta.reasoning;
            };
            for (const QByteArray &piece : pieces) {
                if (!byteByByte)
                    add(streamed.feed(piece));
                // The condition includes byteByByte, so this loop does nothing in the pass that
                // feeds whole pieces.
                for (qsizetype i = 0; byteByByte && i < piece.size(); ++i)
                    add(streamed.feed(piece.sliced(i, 1)));
            }
            // finish() can return a delta too, from an event still held back, so its result is
            // added like the others.
            add(streamed.finish());
            QCOMPARE(streamed.reply().text, text);
            QCOMPARE(streamed.reply().reasoning, reasoning);
            // What the deltas said adds up to the reply.
            QCOMPARE(shownText, text);
            QCOMPARE(shownReasoning, reasoning);
            // With an error expected, this only demands that the reply does not pass as whole.
            // What complete() alone returns is left open, so the "complete" column has no effect
            // in those rows.
            QCOMPARE(streamed.complete() && !streamed.error(), complete && error.isEmpty());
            QCOMPARE(streamed.error().has_value(), !error.isEmpty());
            if (streamed.error())
                QVERIFY2(streamed.error()->text().contains(error),
                         qPrintable(streamed.error()->text()));
        }
    }

    void usageComesInTheLastChunk()
    {
        StreamedReply streamed;
        // Three events in a single feed() are all read at once; finish() isn't needed, because
        // each ends with its blank line.
        streamed.feed(textChunk("hi") + usageChunk + done);
        const ChatReply &reply = streamed.reply();
        QCOMPARE(reply.finishReason, u"stop"_qs);
        // Model and provider come from the text chunk. The usage chunk lacks both and must not
        // clear them.
        QCOMPARE(reply.usage.model, u"m/x"_qs);
        QCOMPARE(reply.usage.provider, u"Groq"_qs);
        QCOMPARE(reply.usage.promptTokens, 12);
        QCOMPARE(reply.usage.completionTokens, 34);
        QCOMPARE(reply.usage.reasoningTokens, 5);
        QCOMPARE(reply.usage.cost, std::optional<double>(0.0025));
    }

    // Off, the body has exactly the keys it always had; on, only "stream" is added.
    void requestAddsOnlyStream()
    {
        const QList<APIMessage> messages{{u"user"_qs, u"hi"_qs}};
        const QStringList providers{u"Groq"_qs};
        const QByteArray whole = encodeChatRequest(u"m/x"_qs, messages, providers);
        const QByteArray streamed = encodeChatRequest(u"m/x"_qs, messages, providers, true);
        QCOMPARE(whole, QByteArray(R"({"model":"m/x","messages":[{"role":"user","content":"hi"}],)"
                                   R"("provider":{"zdr":true,"order":["Groq"],"only":["Groq"],)"
                                   R"("allow_fallbacks":false}})"));
        // chopped(1) takes off the closing brace so that the new key can follow. The comparison is
        // by bytes, so "stream" has to be the last key and the order of the others must stay as it
        // is.
        QCOMPARE(streamed, whole.chopped(1) + R"(,"stream":true})");
    }

    void replyArrivesInPieces()
    {
        m_server->enqueue(stream({processing, textChunk("Hel"), textChunk("lo, "),
                                  textChunk("world"), usageChunk, done}));
        Streamed streamed = streamFrom();
        QVERIFY(waitForDelivery(*streamed.delivery));
        QCOMPARE(streamed.delivery->calls, 1);
        QVERIFY(!streamed.delivery->beforeReturn);
        const Result<ChatReply> &result = *streamed.delivery->result;
        // The message may be built even when the check passes, so error() is asked for only if the
        // result has failed.
        QVERIFY2(result.ok(), qPrintable(result.ok() ? QString() : result.error().text()));
        QCOMPARE(result.value().text, u"Hello, world"_qs);
        QCOMPARE(result.value().usage.completionTokens, 34);
        QVERIFY(!result.value().brokenOff);
        QCOMPARE(streamed.pieces->join(QString()).remove(u'|'), u"Hello, world"_qs);
        // Only more than one piece is required, not one for each chunk, since the network may join
        // chunks before they are read.
        QVERIFY2(streamed.pieces->size() > 1, qPrintable(streamed.pieces->join(u'/')));
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(m_server->requests().first().json[u"stream"], QJsonValue(true));
    }

    // Another provider is asked only while nothing has arrived.
    void fallbackOnlyBeforeContent_data()
    {
        QTest::addColumn<QList<ScriptedResponse>>("responses");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("brokenOff"); // part of it; empty when whole

        // The status is 200 here, so the failure shows only inside the stream. Comment lines don't
        // count as content and leave the fallback open.
        QTest::addRow("error before any text")
            << QList<ScriptedResponse>{stream({processing, errorChunk("502", "busy"), done}),
                                       stream({textChunk("second"), done})}
            << 2 << u"second"_qs << QString();
        QTest::addRow("error code as a string")
            << QList<ScriptedResponse>{stream({errorChunk(R"("503")", "busy"), done}),
                                       stream({textChunk("second"), done})}
            << 2 << u"second"_qs << QString();
        QTest::addRow("status before the stream")
            << QList<ScriptedResponse>{{503, "down", {}, {}, ScriptedResponse::Behaviour::answer},
                                       stream({textChunk("second"), done})}
            << 2 << u"second"_qs << QString();
        // The second response stays in the queue. Asking again after "first " was shown would put
        // a second answer behind the first, so the text is kept and the error goes into brokenOff.
        QTest::addRow("error after text")
            << QList<ScriptedResponse>{stream(
                                           {textChunk("first "), errorChunk("502", "gone"), done}),
                                       stream({textChunk("never"), done})}
            << 1 << u"first "_qs << u"Provider error: gone"_qs;
    }
    void fallbackOnlyBeforeContent()
    {
        QFETCH(QList<ScriptedResponse>, responses);
        QFETCH(int, requests);
        QFETCH(QString, text);
        QFETCH(QString, brokenOff);
        for (const ScriptedResponse &response : responses)
            m_server->enqueue(response);
        Streamed streamed = streamFrom();
        QVERIFY(waitForDelivery(*streamed.delivery));
        const Result<ChatReply> &result = *streamed.delivery->result;
        QVERIFY2(result.ok(), qPrintable(result.ok() ? QString() : result.error().text()));
        QCOMPARE(m_server->requests().size(), requests);
        // The request sent after the failure must name the next provider in its "only" list.
        if (requests > 1)
            QCOMPARE(m_server->requests().last().json[u"provider"][u"only"][0].toString(),
                     u"Together"_qs);
        QCOMPARE(result.value().text, text);
        QCOMPARE(result.value().brokenOff.has_value(), !brokenOff.isEmpty());
        if (result.value().brokenOff)
            QVERIFY2(result.value().brokenOff->text().contains(brokenOff),
                     qPrintable(result.value().brokenOff->text()));
    }

    // Three failures use up the providers the service tries. The error is then the summarising
    // kind, not the last provider's own.
    void allProvidersFailingInTheStream()
    {
        for (int i = 0; i < 3; ++i)
            m_server->enqueue(stream({errorChunk("502", "busy"), done}));
        Streamed streamed = streamFrom();
        QVERIFY(waitForDelivery(*streamed.delivery));
        QCOMPARE(m_server->requests().size(), 3);
        QVERIFY(!streamed.delivery->result->ok());
        QCOMPARE(streamed.delivery->result->error().kind(), ApiError::Kind::AllProvidersFailed);
    }

    // A stream that breaks off keeps what arrived and says why; with nothing
    // arrived it is the failure it always was.
    void brokenStream_data()
    {
        QTest::addColumn<ScriptedResponse>("response");
        QTest::addColumn<int>("timeout");  // ms
        QTest::addColumn<QString>("text"); // empty: a failure, no reply
        QTest::addColumn<QString>("reason");
        using B = ScriptedResponse::Behaviour;
        QTest::addRow("connection closed after text")
            << stream({textChunk("so far")}, B::chunksThenClose) << 5000 << u"so far"_qs
            << u"Network error"_qs;
        // The short timeout makes the row quick, and its value comes back in the message. Text
        // that has arrived must not keep the request waiting without end.
        QTest::addRow("server silent after text")
            << stream({textChunk("so far")}, B::chunksThenHold) << 300 << u"so far"_qs
            << u"no answer from 127.0.0.1 within 300 ms"_qs;
        QTest::addRow("ended without done") << stream({textChunk("so far")}) << 5000 << u"so far"_qs
                                            << u"broke off before its end"_qs;
        QTest::addRow("closed before any text")
            << stream({processing}, B::chunksThenClose) << 5000 << QString() << u"Network error"_qs;
        // Unlike 502 and 503 above, 401 is not passed on to another provider; brokenStream()
        // expects exactly one request.
        QTest::addRow("error before any text")
            << stream({errorChunk("401", "no key"), done}) << 5000 << QString() << u"no key"_qs;
        // A proper end with no text at all is still a failure, not an empty reply.
        QTest::addRow("only done")
            << stream({done}) << 5000 << QString() << u"Empty response from API"_qs;
    }
    void brokenStream()
    {
        QFETCH(ScriptedResponse, response);
        QFETCH(int, timeout);
        QFETCH(QString, text);
        QFETCH(QString, reason);
        m_server->enqueue(response);
        Streamed streamed = streamFrom(std::chrono::milliseconds(timeout));
        // The longer limit lets the service's own timeout, at most 5000 ms in these rows, fire
        // before the test gives up.
        QVERIFY(waitForDelivery(*streamed.delivery, 10000));
        QCOMPARE(m_server->requests().size(), 1);
        const Result<ChatReply> &result = *streamed.delivery->result;
        if (text.isEmpty()) {
            QVERIFY(!result.ok());
            QVERIFY2(result.error().text().contains(reason), qPrintable(result.error().text()));
            return;
        }
        QVERIFY(result.ok());
        QCOMPARE(result.value().text, text);
        QVERIFY(result.value().brokenOff);
        QVERIFY2(result.value().brokenOff->text().contains(reason),
                 qPrintable(result.value().brokenOff->text()));
    }
};

// Runs with a QCoreApplication: the network code gets its event loop and no display is needed. The
// moc include after it is required because a Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestStreaming)
#include "tst_streaming.moc"
