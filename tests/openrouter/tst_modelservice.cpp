/*
 * Tests the path of the model list from the API's JSON to the texts shown for a model. Helpers
 * build JSON answers for buildCatalogue, which is tested directly on its folding, sorting and
 * refusals, while parsePrice and the formatting methods are checked against tables. The remaining
 * tests drive the shared ModelService against a local scripted server and look at its cache, its
 * requests and the way it delivers. Since that service and its cache outlive a single test, init
 * resets them before each test or data row.
 */
#include "jsonstringreader.h"
#include "modelcatalogue.h"
#include "modelservice.h"
#include "testhttpserver.h"
#include "waitfor.h"

#include <QLocale>
#include <QTest>
#include <QThread>

using namespace std::chrono_literals;
using Models = QList<OpenRouterModel>;

namespace {

// Joins the pieces as they are, without escaping, so id and name must not contain quotes. context
// and pricing are raw JSON, which lets a row put in a value of the wrong type. A null pointer for
// context leaves the key out, while the text "null" writes a JSON null.
QByteArray endpoint(const char *id, const char *name, const char *context, const char *pricing)
{
    QByteArray json = QByteArray(R"({"model_id":")") + id + R"(","model_name":")" + name +
                      R"(","provider_name":"Groq")";
    if (context)
        json += QByteArray(R"(,"context_length":)") + context;
    return json + R"(,"pricing":)" + pricing + "}";
}

QByteArray endpointList(const QList<QByteArray> &endpoints)
{
    return R"({"data":[)" + endpoints.join(',') + "]}";
}

// So many arrays, one inside the other.
QByteArray nested(int levels)
{
    return QByteArray(levels, '[') + QByteArray(levels, ']');
}

// An endpoint whose pricing holds arrays reaching the given level (the answer is level 1).
QByteArray endpointReaching(int level)
{
    // The answer, its data array, the endpoint and its pricing take up levels 1 to 4, so level 10
    // needs six arrays more. The level must be above 4, or x would be left without a value and the
    // text would not be JSON.
    return endpoint("m/x", "X", "1", R"({"x":)" + nested(level - 4) + "}");
}

// Beta is listed before alpha, so finding alpha first in a result shows that the list was sorted.
const QByteArray twoModels = endpointList({
    endpoint("b/beta", "Beta", "8192", R"({"prompt":"0.000001","completion":"0.000002"})"),
    endpoint("a/alpha", "alpha", "4096", R"({"prompt":"0","completion":"0"})"),
});

} // namespace

class TestModelService : public QObject {
    Q_OBJECT

    TestHttpServer *m_server = nullptr;

    // The key defaults to a usable one and the context to none; destroyedContextCancels passes a
    // context in order to delete it while the request is open.
    std::shared_ptr<Delivery<Models>> fetch(const QString &key = u"sk-test"_qs,
                                            QObject *context = nullptr)
    {
        auto delivery = std::make_shared<Delivery<Models>>();
        ModelService::shared().fetchModels(key, recorder(delivery), context);
        delivery->returned = true;
        return delivery;
    }

private slots:
    void init()
    {
        m_server = new TestHttpServer(this);
        const QString base = m_server->baseURL();
        ModelService::resetShared([base] { return base; }, nullptr, 2s);
    }
    void cleanup() { delete m_server; }

    void contextLengthText_data()
    {
        QTest::addColumn<qint64>("tokens");
        QTest::addColumn<QString>("text");
        // Lengths are cut down, not rounded, and in steps of 1000 instead of 1024: 131072 gives
        // 131k and 999999 gives 999k. The change to M comes at exactly 1000000.
        const QList<std::pair<qint64, const char *>> rows{
            {0, "0k"},       {999, "0k"},     {131072, "131k"}, {999999, "999k"},
            {1000000, "1M"}, {1048576, "1M"}, {2000000, "2M"}};
        for (const auto &[tokens, text] : rows)
            QTest::addRow("%lld", tokens) << tokens << QString::fromLatin1(text);
    }
    void contextLengthText()
    {
        QFETCH(qint64, tokens);
        QFETCH(QString, text);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE((OpenRouterModel{{}, {}, tokens, 0, 0}.formattedContextLength()), text);
    }

    void priceText_data()
    {
        QTest::addColumn<QByteArray>("price");
        QTest::addColumn<QString>("text");
        // The text shows a million times the price, with two decimals below $1 and one from there
        // on. So 0.0000009999 becomes 0.9999 and rounds to $1.00, while 0.000001 is exactly 1 and
        // gives $1.0. Zero alone is free; other amounts below a cent, including the negative row,
        // give <$0.01.
        const QList<std::pair<const char *, const char *>> rows{
            {"0", "free"},           {"0.000000001", "<$0.01"}, {"0.00000001", "$0.01"},
            {"0.00000059", "$0.59"}, {"0.0000009999", "$1.00"}, {"0.000001", "$1.0"},
            {"0.000015", "$15.0"},   {"-1", "<$0.01"},          {"0.0000005", "$0.50"},
            {"1e-5", "$10.0"},       {"0.00012346", "$123.5"}};
        for (const auto &[price, text] : rows)
            QTest::addRow("%s", price) << QByteArray(price) << QString::fromUtf8(text);
    }
    // The API writes a decimal point in every locale, and so do the texts.
    void priceText()
    {
        QFETCH(QByteArray, price);
        QFETCH(QString, text);
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const double value = parsePrice(price.toStdString());
        // Both prices take the same value, so each row checks the prompt and the completion text
        // together.
        const OpenRouterModel model{{}, {}, 0, value, value};
        const QString prompt = model.formattedPromptPrice();
        const QString completion = model.formattedCompletionPrice();
        // Put back before the comparisons, since a failing QCOMPARE returns at once and would
        // leave the German default for the rows that follow.
        QLocale::setDefault(previous);
        QCOMPARE(prompt, text);
        QCOMPARE(completion, text);
    }

    void priceReading_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<double>("value");
        QTest::addRow("plain") << QByteArray("0.0000005") << 0.0000005;
        QTest::addRow("exponent") << QByteArray("1.5E-6") << 1.5e-6;
        QTest::addRow("plus sign") << QByteArray("+2") << 2.0;
        QTest::addRow("minus sign") << QByteArray("-1") << -1.0;
        QTest::addRow("leading point") << QByteArray(".5") << 0.5;
        // From here on the text is not wholly a finite decimal number, and it reads as 0 instead
        // of raising an error. Even a single blank on either side is enough, and 1e999 is well
        // formed but too large for a double.
        QTest::addRow("empty") << QByteArray() << 0.0;
        QTest::addRow("leading blank") << QByteArray(" 1") << 0.0;
        QTest::addRow("trailing blank") << QByteArray("1 ") << 0.0;
        QTest::addRow("decimal comma") << QByteArray("0,5") << 0.0;
        QTest::addRow("word") << QByteArray("free") << 0.0;
        QTest::addRow("two signs") << QByteArray("+-1") << 0.0;
        QTest::addRow("infinity") << QByteArray("inf") << 0.0;
        QTest::addRow("not a number") << QByteArray("nan") << 0.0;
        QTest::addRow("hexadecimal") << QByteArray("0x10") << 0.0;
        QTest::addRow("out of range") << QByteArray("1e999") << 0.0;
    }
    void priceReading()
    {
        QFETCH(QByteArray, text);
        QFETCH(double, value);
        // QCOMPARE allows doubles a small relative difference, but none against 0, so the rejected
        // texts must read as exactly 0.
        QCOMPARE(parsePrice(text.toStdString()), value);
    }

    void fold_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Models>("models");
        // Endpoints with the same model id become one model. The larger context and the lower
        // prompt price come from the second endpoint here, the lower completion price of 0.000003
        // from the first.
        QTest::addRow("largest context, cheapest price")
            << endpointList({endpoint("m/x", "X", "8192",
                                      R"({"prompt":"0.000001","completion":"0.000003"})"),
                             endpoint("m/x", "X", "131072",
                                      R"({"prompt":"0.0000005","completion":"0.000004"})")})
            << Models{{u"m/x"_qs, u"X"_qs, 131072, 0.0000005, 0.000003}};
        // Each price has its own minimum, so the result pairs the second endpoint's prompt price
        // with the first one's completion price. A null context does not displace the 32768
        // already found.
        QTest::addRow("minimums independent, context from the first")
            << endpointList({endpoint("m/x", "X", "32768",
                                      R"({"prompt":"0.000002","completion":"0.000001"})"),
                             endpoint("m/x", "X", "null",
                                      R"({"prompt":"0.000001","completion":"0.000002"})")})
            << Models{{u"m/x"_qs, u"X"_qs, 32768, 0.000001, 0.000001}};
        // The second endpoint has neither a context nor a prompt price. The absent price counts as
        // 0 and so beats 0.000001, while the completion price stays at the lower 0.000001.
        QTest::addRow("missing price is free and wins")
            << endpointList({endpoint("m/x", "X", "8192",
                                      R"({"prompt":"0.000001","completion":"0.000001"})"),
                             endpoint("m/x", "X", nullptr, R"({"completion":"0.000002"})")})
            << Models{{u"m/x"_qs, u"X"_qs, 8192, 0, 0.000001}};
        // An unreadable string and a null both count as 0, whereas a JSON number in the same place
        // makes the whole answer undecodable, as the "price as number" row below shows.
        QTest::addRow("unreadable price is free")
            << endpointList({endpoint("m/x", "X", "1", R"({"prompt":"n/a","completion":null})")})
            << Models{{u"m/x"_qs, u"X"_qs, 1, 0, 0}};
        QTest::addRow("last name wins")
            << endpointList({endpoint("m/x", "Old", "1", "{}"), endpoint("m/x", "New", "1", "{}")})
            << Models{{u"m/x"_qs, u"New"_qs, 1, 0, 0}};
        // Plain character order would put Beta first, because capitals sort before small letters.
        QTest::addRow("sorted by name ignoring case")
            << endpointList({endpoint("g", "gamma", "1", "{}"), endpoint("a", "alpha", "1", "{}"),
                             endpoint("b", "Beta", "1", "{}")})
            << Models{{u"a"_qs, u"alpha"_qs, 1, 0, 0},
                      {u"b"_qs, u"Beta"_qs, 1, 0, 0},
                      {u"g"_qs, u"gamma"_qs, 1, 0, 0}};
        QTest::addRow("empty list") << QByteArray(R"({"data":[]})") << Models{};
        // Exactly maxJsonDepth levels are still accepted; undecodable_data has the same endpoint
        // with one level more.
        QTest::addRow("nested as deep as allowed") << endpointList({endpointReaching(maxJsonDepth)})
                                                   << Models{{u"m/x"_qs, u"X"_qs, 1, 0, 0}};
    }
    void fold()
    {
        QFETCH(QByteArray, body);
        QFETCH(Models, models);
        const Result<Models> catalogue = buildCatalogue(body);
        // error() is called only when there is an error, even where QVERIFY2 builds its message up
        // front.
        QVERIFY2(catalogue.ok(), qPrintable(catalogue.ok() ? QString() : catalogue.error().text()));
        QCOMPARE(catalogue.value(), models);
    }

    void undecodable_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reason");
        QTest::addRow("no data") << QByteArray(R"({"models":[]})") << u"data is missing"_qs;
        QTest::addRow("data not a list")
            << QByteArray(R"({"data":{}})") << u"data is an object, expected an array"_qs;
        QTest::addRow("no model id") << endpointList({R"({"model_name":"X","pricing":{}})"})
                                     << u"data[0].model_id is missing"_qs;
        // The first endpoint is complete, so the reason has to point at index 1. One bad endpoint
        // fails the whole answer and is not just skipped.
        QTest::addRow("no pricing")
            << endpointList({endpoint("a", "A", "1", "{}"), R"({"model_id":"b","model_name":"B"})"})
            << u"data[1].pricing is missing"_qs;
        QTest::addRow("context as text")
            << endpointList({endpoint("a", "A", "\"8k\"", "{}")})
            << u"data[0].context_length is a string, expected an integer"_qs;
        QTest::addRow("price as number")
            << endpointList({endpoint("a", "A", "1", R"({"prompt":0.5})")})
            << u"data[0].pricing.prompt is the number 0.5, expected a string"_qs;
        const QString tooDeep = u"nest more than %1 levels deep"_qs.arg(maxJsonDepth);
        // The deep value sits under a key beside data, and data itself is a valid empty list, so
        // the depth limit covers the whole answer and not only the parts that are used.
        QTest::addRow("nested 100,000 deep")
            << R"({"data":[],"x":)" + nested(100'000) + "}" << tooDeep;
        QTest::addRow("an endpoint one level too deep")
            << endpointList({endpointReaching(maxJsonDepth + 1)}) << tooDeep;
    }
    void undecodable()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, reason);
        const Result<Models> catalogue = buildCatalogue(body);
        QVERIFY(!catalogue.ok());
        QCOMPARE(catalogue.error().kind(), ApiError::Kind::Decoding);
        // The reason is looked for inside the text, because the message puts words of its own
        // around it.
        QVERIFY2(catalogue.error().text().contains(reason), qPrintable(catalogue.error().text()));
    }

    void fetchesOnceThenServesTheCache()
    {
        // A single answer is queued for two fetches, so the second one has to come from the cache.
        m_server->enqueue(200, twoModels);
        auto first = fetch();
        QVERIFY(waitForDelivery(*first));
        QCOMPARE(first->calls, 1);
        QVERIFY(!first->beforeReturn);
        QVERIFY(first->result->ok());
        QCOMPARE(first->result->value().size(), 2);
        QCOMPARE(first->result->value()[0].name, u"alpha"_qs);

        QCOMPARE(m_server->requests().size(), 1);
        const RecordedRequest &request = m_server->requests().first();
        QCOMPARE(request.method, "GET");
        QCOMPARE(request.path, "/api/v1/endpoints/zdr");
        QCOMPARE(request.header("Authorization"), "Bearer sk-test");
        QVERIFY(!request.hasHeader("Content-Type"));
        QVERIFY(request.body.isEmpty());

        auto again = fetch(QString()); // whatever the key, even an empty one
        QVERIFY(waitForDelivery(*again));
        // A cached list is also delivered after fetchModels has returned, so callers need not
        // handle a callback that runs inside their own call.
        QVERIFY(!again->beforeReturn);
        QCOMPARE(again->result->value(), first->result->value());
        QCOMPARE(m_server->requests().size(), 1);
    }

    void emptyListIsCached()
    {
        m_server->enqueue(200, R"({"data":[]})");
        auto first = fetch();
        QVERIFY(waitForDelivery(*first));
        QVERIFY(first->result->value().isEmpty());
        // An optional holding an empty list differs from nullopt: the first means the API was
        // asked and had no models, the second that nothing is cached. Judging the cache by whether
        // the list is empty would send a second request here.
        QCOMPARE(ModelService::shared().cachedModels(), std::optional(Models{}));
        auto again = fetch();
        QVERIFY(waitForDelivery(*again));
        QVERIFY(again->result->value().isEmpty());
        QCOMPARE(m_server->requests().size(), 1);
    }

    void emptyKeySendsNothingAndCachesNothing()
    {
        auto delivery = fetch(QString());
        QVERIFY(waitForDelivery(*delivery));
        QVERIFY(!delivery->beforeReturn);
        // Without a key and with nothing cached, the result is a successful empty list, not an
        // error. It must stay out of the cache, or the fetch with a key below would be given the
        // empty list.
        QVERIFY(delivery->result->value().isEmpty());
        QVERIFY(m_server->requests().isEmpty());
        QCOMPARE(ModelService::shared().cachedModels(), std::nullopt);

        m_server->enqueue(200, twoModels);
        auto withKey = fetch();
        QVERIFY(waitForDelivery(*withKey));
        QCOMPARE(withKey->result->value().size(), 2);
    }

    void failuresLeaveTheCacheAlone_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::addRow("401") << 401 << QByteArray(R"({"error":"bad key"})")
                             << uR"(API error: {"error":"bad key"})"_qs;
        // The byte c3 opens a two-byte UTF-8 sequence, but 28 cannot continue one, so the body
        // cannot be quoted and a general text takes its place.
        QTest::addRow("503 not UTF-8")
            << 503 << QByteArray("\xc3\x28") << u"API error: Unknown error"_qs;
        QTest::addRow("undecodable 200")
            << 200 << QByteArray(R"({"data":null})")
            << u"Could not read the API's answer: data is null, expected an array."_qs;
    }
    void failuresLeaveTheCacheAlone()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        m_server->enqueue(status, body);
        auto failed = fetch();
        QVERIFY(waitForDelivery(*failed));
        QVERIFY(!failed->result->ok());
        QVERIFY2(failed->result->error().text().startsWith(text),
                 qPrintable(failed->result->error().text()));
        QCOMPARE(ModelService::shared().cachedModels(), std::nullopt);

        m_server->enqueue(200, twoModels); // the next call tries again
        auto retried = fetch();
        QVERIFY(waitForDelivery(*retried));
        QCOMPARE(retried->result->value().size(), 2);
        // One request for the failure and one for the retry: a failed fetch is not remembered.
        QCOMPARE(m_server->requests().size(), 2);
    }

    void keyWithLineBreakSendsNothing()
    {
        // A line break in the key would end the Authorization header early and start another one,
        // so the key is refused before a request goes out.
        auto delivery = fetch(u"sk-test\r\nX-Injected: yes"_qs);
        QVERIFY(waitForDelivery(*delivery));
        QVERIFY(delivery->result->error().text().startsWith(u"API error: the API key contains"_qs));
        QVERIFY(m_server->requests().isEmpty());
        QCOMPARE(ModelService::shared().cachedModels(), std::nullopt);
    }

    void overlappingCallsBothFetch()
    {
        // The 100ms delay keeps the first answer outstanding while the second call is made, so
        // that call finds no cached list and sends a request of its own. The two answers differ,
        // and the test asks only that one of them is cached, not which.
        m_server->enqueue({200, twoModels, {}, 100ms, ScriptedResponse::Behaviour::answer});
        m_server->enqueue({200,
                           endpointList({endpoint("c", "C", "1", "{}")}),
                           {},
                           100ms,
                           ScriptedResponse::Behaviour::answer});
        auto one = fetch();
        auto two = fetch();
        QVERIFY(waitForDelivery(*one));
        QVERIFY(waitForDelivery(*two));
        QCOMPARE(m_server->requests().size(), 2);
        QVERIFY(one->result->ok() && two->result->ok());
        QVERIFY(ModelService::shared().cachedModels().has_value());
    }

    // The fold runs on the pool; the caller hears back on its own thread.
    void deliversOnTheCallingThread()
    {
        m_server->enqueue(200, twoModels);
        auto delivery = std::make_shared<Delivery<Models>>();
        QThread *deliveredOn = nullptr;
        ModelService::shared().fetchModels(u"k"_qs, [&, delivery](Result<Models> result) {
            // Noted before the recorder runs, so the thread is known by the time the wait sees the
            // delivery.
            deliveredOn = QThread::currentThread();
            recorder(delivery)(std::move(result));
        });
        QVERIFY(waitForDelivery(*delivery));
        QCOMPARE(deliveredOn, QThread::currentThread());
    }

    void destroyedContextCancels()
    {
        m_server->enqueue({200, twoModels, {}, 100ms, ScriptedResponse::Behaviour::answer});
        auto *context = new QObject;
        auto delivery = fetch(u"sk-test"_qs, context);
        // Waiting until the server has seen the request makes sure that the deletion meets a call
        // in progress and not one still to be sent.
        QTRY_COMPARE(m_server->requests().size(), 1);
        delete context;
        // The request is dropped with its connection, before the answer is due.
        QTRY_COMPARE(m_server->openConnections(), 0);
        // Cancelling is silent: the callback gets neither a result nor an error, and nothing is
        // cached.
        QCOMPARE(delivery->calls, 0);
        QCOMPARE(ModelService::shared().cachedModels(), std::nullopt);
    }

    void resetDropsTheCache()
    {
        m_server->enqueue(200, twoModels);
        auto delivery = fetch();
        QVERIFY(waitForDelivery(*delivery));
        QVERIFY(ModelService::shared().cachedModels().has_value());
        const QString base = m_server->baseURL();
        // The address stays the same, so it is the reset itself that drops the list.
        ModelService::resetShared([base] { return base; });
        QCOMPARE(ModelService::shared().cachedModels(), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestModelService)

#include "tst_modelservice.moc"
