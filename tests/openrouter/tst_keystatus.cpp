/*
 * Runs KeyStatusService against a local HTTP server that gives scripted answers, and checks both
 * the delivered result and the request that was sent. Before each test or data row the shared
 * service is reset to point at a new server. A test then queues an answer if it needs one, calls
 * fetch, waits for the delivery and looks at the outcome.
 */
#include "keystatus.h"
#include "testhttpserver.h"
#include "waitfor.h"

#include <QTest>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(KeyStatus)

class TestKeyStatus : public QObject {
    Q_OBJECT

    TestHttpServer *m_server = nullptr;

    std::shared_ptr<Delivery<KeyStatus>> fetch(const QString &key = u"sk-or-v1-test"_qs)
    {
        auto delivery = std::make_shared<Delivery<KeyStatus>>();
        KeyStatusService::shared().fetch(key, recorder(delivery));
        // Set after the service's own fetch has come back, so that a callback run inside that call
        // can be told from a later one, which is what the beforeReturn checks rely on.
        delivery->returned = true;
        return delivery;
    }

private slots:
    void init()
    {
        m_server = new TestHttpServer(this);
        const QString base = m_server->baseURL();
        // The lambda holds its own copy of the URL, so it does not reach through m_server, which
        // cleanup deletes.
        KeyStatusService::resetShared([base] { return base; }, nullptr, 2s);
    }
    void cleanup() { delete m_server; }

    void readsTheKeysFigures_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<KeyStatus>("status");

        // A null limit and an absent one (the third row) both give nullopt, which stays distinct
        // from a limit of 0.
        QTest::addRow("no limit")
            << QByteArray(R"({"data":{"label":"sk-or-v1-abc...","usage":0.4213,"limit":null,)"
                          R"("limit_remaining":null,"is_free_tier":false}})")
            << KeyStatus{0.4213, std::nullopt, std::nullopt};
        QTest::addRow("with a limit")
            << QByteArray(R"({"data":{"usage":2.5,"limit":10,"limit_remaining":7.5}})")
            << KeyStatus{2.5, 10.0, 7.5};
        QTest::addRow("limit keys absent")
            << QByteArray(R"({"data":{"usage":0}})") << KeyStatus{0, std::nullopt, std::nullopt};
    }
    void readsTheKeysFigures()
    {
        QFETCH(QByteArray, body);
        QFETCH(KeyStatus, status);
        m_server->enqueue(200, body);
        const auto delivery = fetch();
        QVERIFY(waitForDelivery(*delivery));
        QCOMPARE(delivery->calls, 1);
        QVERIFY(!delivery->beforeReturn);
        if (!delivery->result->ok())
            QFAIL(qPrintable(delivery->result->error().text()));
        QCOMPARE(delivery->result->value(), status);

        // The count is checked before first(), which must not be called on an empty list; a
        // failing QCOMPARE leaves the function here.
        QCOMPARE(m_server->requests().size(), 1);
        const RecordedRequest &request = m_server->requests().first();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, QByteArray("/api/v1/key"));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer sk-or-v1-test"));
    }

    void failuresSayWhy_data()
    {
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");

        // The kinds pass through the table as plain ints, and failuresSayWhy converts the
        // delivered kind the same way before comparing.
        const int api = int(ApiError::Kind::ApiError);
        const int decoding = int(ApiError::Kind::Decoding);
        // For a refused request the text depends on the body: the message of an error object, the
        // body itself when it is something else, or the HTTP status when it is empty.
        QTest::addRow("401 error object")
            << 401 << QByteArray(R"({"error":{"code":401,"message":"No auth credentials found"}})")
            << api << u"API error: No auth credentials found"_qs;
        QTest::addRow("500 page") << 500 << QByteArray("<html>Bad gateway</html>") << api
                                  << u"API error: <html>Bad gateway</html>"_qs;
        QTest::addRow("empty 503")
            << 503 << QByteArray() << api << u"API error: HTTP status 503"_qs;
        // A 200 whose JSON lacks a needed field or holds the wrong type is a Decoding failure, and
        // its text names the field by its path from the root.
        QTest::addRow("usage missing") << 200 << QByteArray(R"({"data":{"limit":null}})")
                                       << decoding << u"data.usage is missing"_qs;
        QTest::addRow("limit not a number")
            << 200 << QByteArray(R"({"data":{"usage":1,"limit":"ten"}})") << decoding
            << u"data.limit is not a number"_qs;
    }
    void failuresSayWhy()
    {
        QFETCH(int, httpStatus);
        QFETCH(QByteArray, body);
        QFETCH(int, kind);
        QFETCH(QString, text);
        m_server->enqueue(httpStatus, body);
        const auto delivery = fetch();
        QVERIFY(waitForDelivery(*delivery));
        QCOMPARE(delivery->calls, 1);
        QVERIFY(!delivery->result->ok());
        QCOMPARE(int(delivery->result->error().kind()), kind);
        QVERIFY2(delivery->result->error().text().contains(text),
                 qPrintable(delivery->result->error().text()));
    }

    void aLongRefusalIsCut()
    {
        // The body is 100,000 characters, so a text under 400 shows that it is not quoted whole.
        m_server->enqueue(500, QByteArray(100'000, 'x'));
        const auto delivery = fetch();
        QVERIFY(waitForDelivery(*delivery));
        QVERIFY(!delivery->result->ok());
        QVERIFY(delivery->result->error().text().size() < 400);
    }

    void aSilentServerIsATransportFailure()
    {
        // No answer arrives, so there is no status or body to report and the failure has to be of
        // kind Transport.
        m_server->enqueue({200, {}, {}, 0ms, ScriptedResponse::Behaviour::neverAnswer});
        const auto delivery = fetch();
        QVERIFY(waitForDelivery(*delivery, 30000));
        QVERIFY(!delivery->result->ok());
        QCOMPARE(delivery->result->error().kind(), ApiError::Kind::Transport);
    }

    void noKeyAsksNothing()
    {
        // A missing key is reported through the callback too, and after fetch has returned, so a
        // caller sees the same order of events as with a real request.
        const auto delivery = fetch(QString());
        QVERIFY(waitForDelivery(*delivery));
        QVERIFY(!delivery->beforeReturn);
        QVERIFY(!delivery->result->ok());
        QCOMPARE(delivery->result->error().kind(), ApiError::Kind::MissingApiKey);
        QVERIFY(m_server->requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestKeyStatus)
#include "tst_keystatus.moc"
