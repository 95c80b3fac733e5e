/*
 * Checks that KeychainStore saves, replaces, loads and removes secrets per account. Its calls are
 * synchronous, so each load directly follows the save it checks. The tests share one account and
 * run in the order they are declared.
 */
#include "keychainstore.h"

#include <QTest>

// Runs against the desktop's real secret store; the test scripts start a private
// gnome-keyring in their own D-Bus session.
class TestKeychainStore : public QObject {
    Q_OBJECT

    const QString account = QString::fromUtf16(KeychainStore::apiKeyAccount);

private slots:
    // When a check here fails, Qt Test skips the test functions, so nothing is tried without a
    // secret store.
    void initTestCase()
    {
        QCOMPARE(KeychainStore::serviceName(), u"com.confabo"_qs);
        QVERIFY2(KeychainStore::isAvailable(), "no secret store: run the tests through scripts/test");
        KeychainStore::save(account, QString());
    }

    // Has to stay first: it relies on initTestCase having just removed the item. A missing item is
    // no value, not an empty string.
    void loadBeforeSaveGivesNothing()
    {
        QVERIFY(!KeychainStore::load(account).has_value());
    }

    void roundTripsExactly_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addRow("plain") << u"sk-or-v1-0123456789abcdef"_qs;
        QTest::addRow("blanks kept") << u"  sk-or-v1-x \n"_qs;
        QTest::addRow("non-ascii") << u"ключ-🔑-é"_qs;
    }
    void roundTripsExactly()
    {
        QFETCH(QString, key);
        KeychainStore::save(account, key);
        QCOMPARE(KeychainStore::load(account), std::optional<QString>(key));
    }

    void secondSaveReplacesFirst()
    {
        KeychainStore::save(account, u"first"_qs);
        KeychainStore::save(account, u"second"_qs);
        QCOMPARE(KeychainStore::load(account), std::optional<QString>(u"second"_qs));
    }

    void emptyValueRemovesItem()
    {
        // Saves a value first so that there is something to remove.
        KeychainStore::save(account, u"something"_qs);
        KeychainStore::save(account, QString());
        QVERIFY(!KeychainStore::load(account).has_value());
    }

    void accountsAreSeparate()
    {
        KeychainStore::save(account, u"api"_qs);
        KeychainStore::save(u"otherAccount"_qs, u"other"_qs);
        QCOMPARE(KeychainStore::load(account), std::optional<QString>(u"api"_qs));
        // Removes the extra item and at the same time shows that a removal leaves the other
        // account alone.
        KeychainStore::save(u"otherAccount"_qs, QString());
        QCOMPARE(KeychainStore::load(account), std::optional<QString>(u"api"_qs));
    }
};

// Returns the number of failed tests from qExec, with 0 for success.
int runKeychainStoreTests(int argc, char **argv)
{
    TestKeychainStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keychainstore.moc"
