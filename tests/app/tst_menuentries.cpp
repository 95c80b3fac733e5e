#include "appqmlmodules.h"
#include "bot.h"
#include "botstore.h"
#include "confaboapp.h"
#include "documentsession.h"
#include "runningapp.h"

#include <QFile>
#include <QQmlApplicationEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

// Menu entries made from the user's own names (bots, recent files): an "&" in a
// name is shown and read as itself, never taken for a mnemonic marker.
class TestMenuEntries : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    RunningApp m_app;

    // Each entry's text, with its mnemonic markers (Qt draws "&&" as "&" and takes a
    // single "&" away), and the name a screen reader reads.
    static QStringList entries(QObject *menu)
    {
        QStringList entries;
        const int count = menu->property("count").toInt();
        for (int i = 0; i < count; ++i) {
            QQuickItem *item = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, item),
                                      Q_ARG(int, i));
            if (item && !item->property("text").toString().isEmpty())
                entries << item->property("text").toString() + u" / "_qs +
                               evaluate(item, u"Accessible.name"_qs).toString();
        }
        return entries;
    }

private slots:
    void initTestCase()
    {
        useTestHome(m_home);
        QVERIFY(!BotStore::shared().open());
        QList<Bot> bots{Bot::make(u"R&D"_qs, QString::fromUtf16(Bot::defaultModel), QString())};
        QVERIFY(BotStore::shared().save(bots, {}));
        m_app.start();
    }
    void cleanupTestCase() { m_app.stop(); }

    void namesKeepTheirAmpersand_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("entry");
        QTest::addRow("a bot") << u"menuBar.menuAt(3)"_qs << u"R&&D / R&D"_qs;
        QTest::addRow("a recent file")
            << u"menuBar.menuAt(0).menuAt(2)"_qs << u"Q&&A.confabo / Q&A.confabo"_qs;
    }
    void namesKeepTheirAmpersand()
    {
        QFETCH(QString, menu);
        QFETCH(QString, entry);
        const QString path = m_home.filePath(u"Q&A.confabo"_qs);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("User: hello");
        file.close();
        m_app->openFiles({path});
        QTRY_COMPARE(m_app->sessions().size(), 1);
        QQuickWindow *window = m_app->windowOf(m_app->sessions().first());
        QVERIFY(QTest::qWaitForWindowExposed(window));

        // Opening the menu builds its entries afresh.
        auto *opened = evaluate(window, menu).value<QObject *>();
        QVERIFY(opened);
        QMetaObject::invokeMethod(opened, "open");
        const QStringList shown = entries(opened);
        QVERIFY2(shown.contains(entry), qPrintable(shown.join(u", ")));
        QMetaObject::invokeMethod(opened, "close");
    }
};

QTEST_MAIN(TestMenuEntries)
#include "tst_menuentries.moc"
