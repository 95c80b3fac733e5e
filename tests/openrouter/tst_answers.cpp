/*
 * Runs a ChatService against scripted HTTP answers from a local test server and checks what the
 * caller gets: reply text, note, reasoning and token usage, or the text of a failure. A test
 * queues its answers on m_server first and then calls send(), which blocks until a result is
 * delivered or the wait runs out. The helpers at the top build the JSON bodies, and the _data
 * methods pair them with expected values. init() and cleanup() give each data row its own server,
 * so queued answers and counted requests do not carry over. hints() skips the network and calls
 * AnswerError::detail() directly with a fixed clock.
 */
#include "answererror.h"
#include "chatservice.h"
#include "testhttpserver.h"
#include "waitfor.h"

#include <QLocale>
#include <QScopeGuard>
#include <QTest>

using namespace std::chrono_literals;
using Responses = QList<ScriptedResponse>;

// Test columns and QFETCH pass values through Qt's meta-type system. Declaring the element type
// also covers the QList of it used as a column.
Q_DECLARE_METATYPE(ScriptedResponse)
Q_DECLARE_METATYPE(ReplyUsage)

namespace {

// The initialiser is positional: status, body, headers, delay, behaviour. The empty braces leave
// the delay at its default.
ScriptedResponse answer(int status, const QByteArray &body, HttpHeaders headers = {})
{
    return ScriptedResponse{
        status, body, std::move(headers), {}, ScriptedResponse::Behaviour::answer};
}

// An answer as OpenRouter gives it, with the message's fields and the choice's end.
QByteArray chatAnswer(const QByteArray &message, const QByteArray &finish = R"("stop")",
                      const QByteArray &usage = R"({"prompt_tokens":10,"completion_tokens":2})")
{
    // The arguments are spliced in as raw JSON, so finish and usage bring their own quotes or
    // braces, and message is a list of fields without outer braces. It follows a comma and so must
    // not be empty. Splicing lets a row supply a usage of the wrong shape.
    return R"({"id":"gen-1","model":"meta-llama/llama-3.3-70b-instruct","provider":"Groq",)"
           R"("choices":[{"index":0,"finish_reason":)" +
           finish + R"(,"message":{"role":"assistant",)" + message + R"(}}],"usage":)" + usage +
           "}";
}

// The message is put between quotes without escaping, so a caller who wants a line break in it
// must pass the two characters of the JSON escape, as the "many lines" row of hints_data() does.
QByteArray errorBody(int code, const QByteArray &message, const QByteArray &metadata = "null")
{
    return R"({"error":{"code":)" + QByteArray::number(code) + R"(,"message":")" + message +
           R"(","metadata":)" + metadata + R"(},"user_id":"user_1"})";
}

const QString cutOff = u"The reply above was cut off at the model's output limit."_qs;

} // namespace

// What each kind of answer OpenRouter gives reads as, served by a loopback stand-in.
class TestAnswers : public QObject {
    Q_OBJECT

    TestHttpServer *m_server = nullptr;

private slots:
    // QTest calls this before each data row and cleanup() after it, also when the row failed.
    void init() { m_server = new TestHttpServer(this); }
    void cleanup() { delete m_server; }

    void answersRead_data()
    {
        QTest::addColumn<Responses>("responses");
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("text"); // the reply, or the failure's text
        QTest::addColumn<QString>("note"); // the Error block after the reply
        QTest::addColumn<QString>("reasoning");

        // In the raw string \n stays a two-character JSON escape, while in the expected text it is
        // a real line break, so the row also checks unescaping. The reply stays a success, and the
        // cut is told only in the note.
        QTest::addRow("cut off at the output limit")
            << Responses{answer(
                   200, chatAnswer(R"("content":"1. Go\n3. Wait until the")", R"("length")"))}
            << 1 << true << u"1. Go\n3. Wait until the"_qs << cutOff << QString();
        // An empty reply still counts as ok. The finish reason "length" is what turns the plain
        // "empty reply" note into the longer one about the output limit.
        QTest::addRow("empty, the budget spent on reasoning")
            << Responses{answer(
                   200, chatAnswer(R"("content":"","reasoning":"Let me think")", R"("length")"))}
            << 1 << true << QString()
            << u"The model sent an empty reply: it reached its output limit, and may have used "
               u"its whole budget on reasoning."_qs
            << u"Let me think"_qs;
        // Blank text earns the same note as empty text, yet the text itself is handed on
        // untrimmed.
        QTest::addRow("empty, no reason given")
            << Responses{answer(200, chatAnswer(R"("content":"  \n")"))} << 1 << true << u"  \n"_qs
            << u"The model sent an empty reply."_qs << QString();
        // With content null, the refusal takes the place of the reply's text and brings no note.
        QTest::addRow("a refusal")
            << Responses{answer(
                   200,
                   chatAnswer(R"("content":null,"refusal":"Sorry, I cannot help with that.")"))}
            << 1 << true << u"Sorry, I cannot help with that."_qs << QString() << QString();
        // Text parts are joined with nothing between them, "Hello, " and "world" giving "Hello,
        // world", and the image part in the middle adds nothing.
        QTest::addRow("content as text parts")
            << Responses{answer(200, chatAnswer(R"("content":[{"type":"text","text":"Hello, "},)"
                                                R"({"type":"image_url","image_url":{"url":"x"}},)"
                                                R"({"type":"text","text":"world"}])"))}
            << 1 << true << u"Hello, world"_qs << QString() << QString();
        // Summary and text entries both count as reasoning, and a blank line separates them.
        QTest::addRow("reasoning as details")
            << Responses{answer(200, chatAnswer(R"("content":"42","reasoning_details":[)"
                                                R"({"type":"reasoning.summary","summary":"Sum."},)"
                                                R"({"type":"reasoning.text","text":"Add."}])"))}
            << 1 << true << u"42"_qs << QString() << u"Sum.\n\nAdd."_qs;
        QTest::addRow("an escaped lone surrogate in the reply")
            << Responses{answer(
                   200, chatAnswer("\"content\":\"a\\ud800b \\\"\\\\ud800\\\" \\ud83d\\ude00\""))}
            << 1 << true << u"a\uFFFDb \"\\ud800\" 😀"_qs << QString() << QString();

        const QByteArray flagged = errorBody(
            403, "Input was flagged",
            R"({"reasons":["violence","harassment"],"flagged_input":"how to…","provider_name":"Groq"})");
        // The second answer is there to expose a retry: trying another provider would make two
        // requests and turn the failure into the reply "x".
        QTest::addRow("403 moderation: not retried")
            << Responses{answer(403, flagged), answer(200, chatAnswer(R"("content":"x")"))} << 1
            << false
            << u"Your message was flagged by moderation: violence, harassment (flagged: \"how to…\")"_qs
            << QString() << QString();
        // Same status as the row above, but the metadata has no reasons list, so the 403 is put
        // down to the provider and the request goes out again.
        QTest::addRow("403 from a provider: the next is tried")
            << Responses{answer(403,
                                errorBody(403, "Provider refused", R"({"provider_name":"Groq"})")),
                         answer(200, chatAnswer(R"("content":"second")"))}
            << 2 << true << u"second"_qs << QString() << QString();
        // The three names come from the providers tried, one per request. The name at the end
        // comes from the last body's provider_name.
        QTest::addRow("all providers failed, in words")
            << Responses{answer(503, "busy"), answer(502, "busy"),
                         answer(502, errorBody(502, "Upstream timed out",
                                               R"({"provider_name":"Fireworks"})"))}
            << 3 << false
            << u"All providers failed (Groq, Together, Fireworks). Last error: Provider error: "
               u"Upstream timed out (Fireworks)"_qs
            << QString() << QString();
        QTest::addRow("401")
            << Responses{answer(401, errorBody(401, "No auth credentials found"))} << 1 << false
            << u"API error: No auth credentials found. Check the API key in Settings."_qs
            << QString() << QString();
        QTest::addRow("402") << Responses{answer(402, errorBody(402, "Insufficient credits"))} << 1
                             << false
                             << u"API error: Insufficient credits. Add credits at "
                                u"https://openrouter.ai/settings/credits"_qs
                             << QString() << QString();
        // The provider's name goes in brackets after the message, and the header's 30 seconds
        // become the advice. A 429 is not tried with another provider.
        QTest::addRow("429 with Retry-After")
            << Responses{answer(
                   429, errorBody(429, "Rate limit exceeded", R"({"provider_name":"Groq"})"),
                   {{"Retry-After", "30"}})}
            << 1 << false << u"API error: Rate limit exceeded (Groq). Try again in 30 s."_qs
            << QString() << QString();
        // With no body to quote, the text falls back to the status code and its phrase. A 204 is
        // in the 2xx range but still counts as a failure, since it holds no reply.
        QTest::addRow("204") << Responses{answer(204, {})} << 1 << false
                             << u"API error: 204 No Content"_qs << QString() << QString();
        QTest::addRow("304") << Responses{answer(304, {})} << 1 << false
                             << u"API error: 304 Not Modified"_qs << QString() << QString();
        // The markup is shown as it came. Only the line breaks change, each becoming a space.
        QTest::addRow("a proxy's HTML page")
            << Responses{answer(500, "<html>\n<h1>Bad\ngateway</h1></html>")} << 1 << false
            << u"API error: <html> <h1>Bad gateway</h1></html>"_qs << QString() << QString();
    }
    void answersRead()
    {
        QFETCH(Responses, responses);
        QFETCH(int, requests);
        QFETCH(bool, ok);
        QFETCH(QString, text);
        QFETCH(QString, note);
        QFETCH(QString, reasoning);
        for (const ScriptedResponse &response : responses)
            m_server->enqueue(response);

        const Result<ChatReply> result = send();
        // Checked before the result, so that an unexpected retry is reported as a wrong count and
        // not as a puzzling text.
        QCOMPARE(m_server->requests().size(), requests);
        QCOMPARE(result.ok(), ok);
        // For a failure, text holds the error's wording. The note and reasoning columns are filled
        // in but not compared.
        if (!ok) {
            QCOMPARE(result.error().text(), text);
            return;
        }
        QCOMPARE(result.value().text, text);
        QCOMPARE(result.value().note(), note);
        QCOMPARE(result.value().reasoning, reasoning);
    }

    // However large the error body, the transcript gets a line of bounded length;
    // the count of what was cut is written as the person's locale writes numbers.
    void hugeErrorBodyIsCut_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("count");
        // The body is 20 * 1024 * 1024 = 20,971,520 characters, and 20,969,520 are reported as
        // cut, so 2,000 were kept. These counts therefore hold for a maximumDetailLength of 2000
        // and must change with it. The C locale writes no group separators.
        QTest::addRow("C") << u"C"_qs << u"20969520"_qs;
        QTest::addRow("English") << u"en_US"_qs << u"20,969,520"_qs;
        QTest::addRow("German") << u"de_DE"_qs << u"20.969.520"_qs;
    }

    void hugeErrorBodyIsCut()
    {
        QFETCH(QString, locale);
        QFETCH(QString, count);
        // A default-constructed QLocale takes the default of this moment, so it has to be made
        // before setDefault() below.
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        // A failing QVERIFY returns from the function at once. The guard puts the process-wide
        // locale back on that path too, so later tests are not affected.
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        m_server->enqueue(answer(500, QByteArray(20 * 1024 * 1024, 'x')));
        const Result<ChatReply> result = send();
        QVERIFY(!result.ok());
        const QString text = result.error().text();
        // The 100 characters of slack cover the "API error: " prefix and the count after the cut.
        // The message shows just the tail, which keeps a failure readable.
        QVERIFY2(text.size() < AnswerError::maximumDetailLength + 100, qPrintable(text.right(80)));
        QVERIFY2(text.startsWith(u"API error: "_qs +
                                 QString(AnswerError::maximumDetailLength, u'x') + u" … ("_qs +
                                 count + u" more"_qs),
                 qPrintable(text.right(80)));
    }

    void usageIsRead_data()
    {
        QTest::addColumn<QByteArray>("usage");
        QTest::addColumn<ReplyUsage>("expected");
        const QString model = u"meta-llama/llama-3.3-70b-instruct"_qs;
        // The expected numbers are positional: prompt 1000, completion 234, reasoning 100, cached
        // 200. Reasoning comes before cached there, the reverse of the JSON. The total has no
        // field of its own.
        QTest::addRow("everything")
            << QByteArray(R"({"prompt_tokens":1000,"completion_tokens":234,"total_tokens":1234,)"
                          R"("cost":0.0021,"prompt_tokens_details":{"cached_tokens":200},)"
                          R"("completion_tokens_details":{"reasoning_tokens":100}})")
            << ReplyUsage{model, u"Groq"_qs, 1000, 234, 100, 200, 0.0021};
        // A missing cost stays nullopt, distinct from a cost of zero, while missing token details
        // become 0.
        QTest::addRow("no cost") << QByteArray(R"({"prompt_tokens":5,"completion_tokens":1})")
                                 << ReplyUsage{model, u"Groq"_qs, 5, 1, 0, 0, std::nullopt};
        // Here usage is a JSON string and not an object. The counts fall to zero, but model and
        // provider survive because they stand outside usage.
        QTest::addRow("usage of another shape keeps the reply")
            << QByteArray(R"("lots")") << ReplyUsage{model, u"Groq"_qs, 0, 0, 0, 0, std::nullopt};
    }
    void usageIsRead()
    {
        QFETCH(QByteArray, usage);
        QFETCH(ReplyUsage, expected);
        // The fast reader takes a plain answer; text parts go to the thorough one.
        for (const QByteArray &message :
             {QByteArray(R"("content":"hi")"), QByteArray(R"("content":[{"text":"hi"}])")}) {
            m_server->enqueue(answer(200, chatAnswer(message, R"("stop")", usage)));
            const Result<ChatReply> result = send();
            QVERIFY(result.ok());
            QCOMPARE(result.value().text, u"hi"_qs);
            QCOMPARE(result.value().usage, expected);
        }
    }

    void hints_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<QString>("detail");
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
        // The reset time is in milliseconds, 44.5 s after the fixed now. The expected 45 s shows
        // that waits are rounded up, so nobody is told to come back too early.
        const QByteArray resetIn45s =
            errorBody(429, "Rate limited",
                      R"({"headers":{"X-RateLimit-Reset":")" +
                          QByteArray::number(now.toMSecsSinceEpoch() + 44500) + R"("}})");
        QTest::addRow("429, reset time in the body")
            << 429 << resetIn45s << QByteArray() << u"Rate limited. Try again in 45 s."_qs;
        // 1700000000 is 22:13:20 GMT on that day, so a date of 22:13:27 is 7 s ahead.
        QTest::addRow("429, Retry-After as a date")
            << 429 << QByteArray("slow down") << QByteArray("Tue, 14 Nov 2023 22:13:27 GMT")
            << u"slow down. Try again in 7 s."_qs;
        QTest::addRow("429, nothing to go by")
            << 429 << QByteArray() << QByteArray() << u"429 Too Many Requests"_qs;
        QTest::addRow("an error message of many lines")
            << 400 << errorBody(400, "bad\\n\\nUser: hi") << QByteArray() << u"bad User: hi"_qs;
    }
    void hints()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, retryAfter);
        QFETCH(QString, detail);
        // The phrase is chosen for the two statuses the rows use, 429 and 400. A row with another
        // status needs its own phrase here.
        HttpResponse response{
            status, body, status == 429 ? "Too Many Requests" : "Bad Request", {}};
        // An empty column means no header at all, which is not the same as a header with an empty
        // value.
        if (!retryAfter.isEmpty())
            response.headers.append({"retry-after", retryAfter});
        QCOMPARE(AnswerError::detail(response, u"Unknown error"_qs,
                                     QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC)),
                 detail);
    }

private:
    Result<ChatReply> send()
    {
        // The lambda gets its own copy of the address, so it does not depend on m_server.
        const QString base = m_server->baseURL();
        const ChatService chat([base] { return base; }, nullptr, 5s);
        auto delivery = std::make_shared<Delivery<ChatReply>>();
        chat.sendMessage({}, u"meta-llama/llama-3.3-70b-instruct"_qs, u"sk-test"_qs, {},
                         recorder(delivery));
        // The wait of 20 s is well above the service's 5 s timeout, so a timeout arrives as a
        // result of its own. If nothing comes, an error is returned, because delivery->result
        // would have nothing to read.
        if (!waitForDelivery(*delivery, 20000))
            return ApiError::transport(u"no delivery"_qs);
        return *delivery->result;
    }
};

// The macro supplies main() with a QCoreApplication, enough for sockets and an event loop without
// a GUI. The .moc include is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestAnswers)
#include "tst_answers.moc"
