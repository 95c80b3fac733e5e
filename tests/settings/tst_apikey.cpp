/*
 * Drives an ApiKey holder and checks it from two sides: through its own answers and signals, and
 * through TestKeyring, which reads and writes the stored item behind the holder's back. The holder
 * does its work asynchronously, so the tests wait with freshKey or settled before they judge any
 * state or signal count. The keyring item is shared by the whole run, so a test that stores a key
 * removes it before it ends, and the next one can expect an empty store. The case without a secret
 * store runs in a child process.
 */
#include "apikey.h"
#include "testkeyring.h"
#include "withoutsessionbus.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Set in the child run, unset in the normal one. The settings test main spells the same name out
// as its own literal, so both have to change together.
constexpr char noStoreVariable[] = "CONFABO_TEST_NO_SECRET_STORE";

// The key a fresh read gives, waiting for it.
std::optional<QString> freshKey(ApiKey &holder)
{
    // Stays nullopt until the callback runs, which keeps "no answer in time" (nullopt) apart from
    // "answered, but there is no key" (an empty string).
    std::optional<QString> answer;
    // Declared after answer and so destroyed before it. After a timeout the read loses its
    // context, and a late callback cannot write to an answer that is gone.
    QObject context;
    holder.readFresh(&context, [&answer](const QString &key) { answer = key; });
    if (!QTest::qWaitFor([&answer] { return answer.has_value(); }, 20000))
        return std::nullopt;
    return answer;
}

// Waits up to 20 seconds for queued work to finish and returns false if the holder is still busy
// then.
bool settled(ApiKey &holder)
{
    return QTest::qWaitFor([&holder] { return !holder.isBusy(); }, 20000);
}

} // namespace

// The key holder against the test session's private gnome-keyring.
class TestApiKey : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(ApiKey::serviceName(), u"com.confabo"_qs);
        if (qEnvironmentVariableIsEmpty(noStoreVariable)) {
            QVERIFY2(TestKeyring::available(),
                     "no secret store: run the tests through scripts/test");
            // Clears the item so that the first test really starts without a key. The child run
            // skips this, as it has no store to write to.
            QVERIFY(TestKeyring::write(QString()));
        }
    }

    void startsLoadingThenReady()
    {
        ApiKey holder(nullptr);
        // The spies can be attached after construction because the first load reports back through
        // the event loop, which does not run before the wait below.
        QSignalSpy changed(&holder, &ApiKey::changed);
        QSignalSpy stateChanged(&holder, &ApiKey::stateChanged);
        QSignalSpy hasKeyChanged(&holder, &ApiKey::hasKeyChanged);
        QCOMPARE(holder.state(), ApiKey::State::Loading);
        QVERIFY(!holder.hasKey());
        QVERIFY(changed.wait(20000));
        QCOMPARE(stateChanged.count(), 1);
        // There was no key while loading and there is none afterwards, so the load changes the
        // state but not hasKey.
        QCOMPARE(hasKeyChanged.count(), 0);
        QCOMPARE(holder.state(), ApiKey::State::Ready);
        QVERIFY(!holder.hasKey());
        QCOMPARE(freshKey(holder), std::optional<QString>(QString()));
    }

    void storesExactlyWhatWasTyped_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addRow("plain") << u"sk-or-v1-0123456789abcdef"_qs;
        QTest::addRow("blanks kept") << u"  sk-or-v1-x \n"_qs;
        QTest::addRow("non-ascii") << u"ключ-🔑-é"_qs;
        // Qt's fromUtf8 drops a leading U+FEFF, so a plain decode of the stored bytes would lose
        // this character.
        QTest::addRow("leading byte-order mark kept") << u"\uFEFFsk-bom"_qs;
    }
    void storesExactlyWhatWasTyped()
    {
        QFETCH(QString, key);
        ApiKey holder(nullptr);
        // Lets the first load finish before the spies exist, otherwise its signals would be added
        // to the counts below.
        QVERIFY(settled(holder));
        QSignalSpy changed(&holder, &ApiKey::changed);
        QSignalSpy hasKeyChanged(&holder, &ApiKey::hasKeyChanged);
        QSignalSpy stateChanged(&holder, &ApiKey::stateChanged);
        holder.store(key);
        // The read was asked for after the store, so its answer also means that the store is done
        // and the counts are final.
        QCOMPARE(freshKey(holder), std::optional<QString>(key));
        QVERIFY(holder.hasKey());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(hasKeyChanged.count(), 1);
        QCOMPARE(stateChanged.count(), 0); // Ready before and after
        QCOMPARE(TestKeyring::readBytes(), std::optional<QByteArray>(key.toUtf8()));

        // A second holder reads the same text back from the store.
        ApiKey other(nullptr);
        QCOMPARE(freshKey(other), std::optional<QString>(key));
        // Each row expects hasKeyChanged exactly once, which holds only if the row before it left
        // no key.
        holder.store(QString());
        QVERIFY(settled(holder));
    }

    void laterStoreReplacesAndEmptyRemoves()
    {
        ApiKey holder(nullptr);
        // Both stores are issued while the first load may still be running. Neither that load nor
        // the first store may overwrite the later value.
        holder.store(u"first"_qs);
        holder.store(u"second"_qs);
        QCOMPARE(freshKey(holder), std::optional<QString>(u"second"_qs));
        QCOMPARE(TestKeyring::read(), std::optional<QString>(u"second"_qs));

        QSignalSpy changed(&holder, &ApiKey::changed);
        holder.store(QString());
        QCOMPARE(freshKey(holder), std::optional<QString>(QString()));
        QVERIFY(!holder.hasKey());
        QCOMPARE(holder.state(), ApiKey::State::Ready);
        QCOMPARE(changed.count(), 1);
        // An empty key must delete the item, not leave one with empty content behind.
        QVERIFY(!TestKeyring::readBytes().has_value());
    }

    // A read asked for before a store answers with the old key; one asked for after
    // it never joins that earlier read.
    void readsFollowTheOrderOfStores()
    {
        ApiKey holder(nullptr);
        holder.store(u"old"_qs);
        QStringList answers;
        QObject context;
        holder.readFresh(&context, [&answers](const QString &key) { answers << u"a:"_qs + key; });
        holder.store(u"new"_qs);
        holder.readFresh(&context, [&answers](const QString &key) { answers << u"b:"_qs + key; });
        holder.readFresh(&context, [&answers](const QString &key) { answers << u"c:"_qs + key; });
        QVERIFY(answers.isEmpty()); // never inside the call
        // Comparing the whole list checks the order of the answers as well as their text.
        QTRY_COMPARE(answers, (QStringList{u"a:old"_qs, u"b:new"_qs, u"c:new"_qs}));
        holder.store(QString());
        QVERIFY(settled(holder));
    }

    void reloadFollowsChangesMadeElsewhere()
    {
        ApiKey holder(nullptr);
        QVERIFY(settled(holder));
        QSignalSpy changed(&holder, &ApiKey::changed);
        // Nothing has changed in the store, so this reload has to stay silent.
        holder.reload();
        QVERIFY(settled(holder));
        QCOMPARE(changed.count(), 0);

        QVERIFY(TestKeyring::write(u"outside"_qs));
        holder.reload();
        // wait counts only signals that arrive while it runs, so this also requires reload to
        // report after it has returned.
        QVERIFY(changed.wait(20000));
        QVERIFY(holder.hasKey());
        QCOMPARE(freshKey(holder), std::optional<QString>(u"outside"_qs));
        QVERIFY(TestKeyring::write(QString()));
    }

    void itemThatIsNotUtf8IsNoKey()
    {
        // The bytes 0xFF and 0xFE cannot occur in UTF-8. The holder has to treat such an item as
        // an empty key and still report Ready, as the store itself works.
        QVERIFY(TestKeyring::writeBytes(QByteArray("sk-\xff\xfe-x")));
        ApiKey holder(nullptr);
        QCOMPARE(freshKey(holder), std::optional<QString>(QString()));
        QCOMPARE(holder.state(), ApiKey::State::Ready);
        QVERIFY(!holder.hasKey());
        QVERIFY(TestKeyring::write(QString()));
    }

    void destroyedCallerIsNeverCalledBack()
    {
        ApiKey holder(nullptr);
        bool called = false;
        auto context = std::make_unique<QObject>();
        holder.readFresh(context.get(), [&called](const QString &) { called = true; });
        context.reset();
        // A second read with a living context runs the event loop until it is answered, which
        // gives the dropped callback its chance to show up.
        QVERIFY(freshKey(holder).has_value());
        QVERIFY(!called);
    }

    void sharedInstanceCanBeReset()
    {
        ApiKey *first = ApiKey::instance();
        QCOMPARE(ApiKey::instance(), first);
        ApiKey::resetInstance();
        // The state is compared rather than the pointer, because a new object may be given the old
        // address.
        QCOMPARE(ApiKey::instance()->state(), ApiKey::State::Loading);
        QVERIFY(settled(*ApiKey::instance()));
    }

    // Runs twice: the normal run only starts the child and checks that it passed, and the child,
    // with the variable set, goes on to the checks below.
    void noSecretStore()
    {
        if (qEnvironmentVariableIsEmpty(noStoreVariable)) {
            // Again in a child process whose session bus does not exist.
            QVERIFY(passesWithoutSessionBus(noStoreVariable, u"noSecretStore"_qs));
            return;
        }
        ApiKey holder(nullptr);
        QSignalSpy changed(&holder, &ApiKey::changed);
        QCOMPARE(freshKey(holder), std::optional<QString>(QString()));
        QCOMPARE(holder.state(), ApiKey::State::NoSecretStore);
        QCOMPARE(changed.count(), 1);
        QVERIFY(!holder.hasKey());
        // Without a store the key is not kept in memory either: the next read is still answered,
        // with an empty key.
        holder.store(u"sk-nowhere"_qs);
        QCOMPARE(freshKey(holder), std::optional<QString>(QString()));
        QCOMPARE(holder.state(), ApiKey::State::NoSecretStore);
        QVERIFY(!holder.hasKey());
    }
};

QTEST_MAIN(TestApiKey)

#include "tst_apikey.moc"
