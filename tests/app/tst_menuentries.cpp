/*
 * Checks that an ampersand in a bot or file name survives into the menus, and that letters typed
 * in an open menu pick or run entries. The first test goes through the running app: the bot is
 * saved in the shared store before the app starts, then each data row opens a conversation, opens
 * one menu and reads its entries back. The second builds a small window of its own from inline
 * QML, so its letters depend only on the four entries written there.
 */
#include "appqmlmodules.h"
#include "bot.h"
#include "botstore.h"
#include "confaboapp.h"
#include "documentsession.h"
#include "runningapp.h"

#include <QFile>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Menu entries made from the user's own names (bots, recent files): an "&" in a
// name is shown and read as itself, never taken for a mnemonic marker.
class TestMenuEntries : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    // Declared after m_home, so it is destroyed first, while the temporary folder still exists.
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
            // Entries with no text, such as separators, are left out, so positions in the result
            // can differ from menu indexes.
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
        // The two calls report in opposite senses: open() gives something false on success, save()
        // something true.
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
        // The left half is the raw text with the ampersand doubled for drawing; the right half is
        // the accessible name, which must keep the single one.
        QTest::addRow("a bot") << u"menuBar.menuAt(3)"_qs << u"R&&D / R&D"_qs;
        QTest::addRow("a recent file")
            << u"menuBar.menuAt(0).menuAt(2)"_qs << u"Q&&A.confabo / Q&A.confabo"_qs;
    }
    void namesKeepTheirAmpersand()
    {
        QFETCH(QString, menu);
        QFETCH(QString, entry);
        QQuickWindow *window = m_app.openConversation(m_home.filePath(u"Q&A.confabo"_qs));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));

        // Opening the menu builds its entries afresh.
        auto *opened = evaluate(window, menu).value<QObject *>();
        QVERIFY(opened);
        QMetaObject::invokeMethod(opened, "open");
        const QStringList shown = entries(opened);
        // Looks for the one entry among whatever else the menu holds; a failure prints them all.
        QVERIFY2(shown.contains(entry), qPrintable(shown.join(u", ")));
        QMetaObject::invokeMethod(opened, "close");
    }

    // Typed alone in an open menu, a letter that one entry underlines runs it; a
    // letter that several share moves between them; a drawn "&" marks nothing.
    void lettersRunOrMoveBetweenEntries()
    {
        QQmlEngine engine;
        engine.addImportPath(u"qrc:/"_qs);
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import QtQuick.Controls
            import Confabo.App
            Window {
                property alias menu: menu
                width: 300; height: 300; visible: true
                Menu {
                    id: menu
                    MenuItem { text: "&Apple" }
                    MenuItem { text: "R&&D" }
                    MenuItem { text: "&Banana" }
                    MenuItem { text: "&Avocado" }
                    onOpened: { MenuKeyboard.attach(menu); menu.forceActiveFocus() }
                }
            })",
                          QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *menu = window->property("menu").value<QObject *>();
        QMetaObject::invokeMethod(menu, "open");
        // The letter handling is attached in onOpened, so keys sent before the menu is fully open
        // would miss it.
        QTRY_VERIFY(menu->property("opened").toBool());
        const auto item = [menu](int index) {
            QQuickItem *entry = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, entry),
                                      Q_ARG(int, index));
            return entry;
        };
        // The string form of the signal is needed because QQuickItem itself declares no
        // triggered().
        QSignalSpy apple(item(0), SIGNAL(triggered()));
        QSignalSpy banana(item(2), SIGNAL(triggered()));

        // Apple (0) and Avocado (3) share the letter: the first press lands on 0, the second on 3,
        // and the third wraps round to 0.
        for (int expected : {0, 3, 0}) {
            QTest::keyClick(window, 'a');
            QCOMPARE(menu->property("currentIndex").toInt(), expected);
        }
        // The doubled ampersand in "R&&D" underlines no D, so the current entry stays at 0 and the
        // menu stays open.
        QTest::keyClick(window, 'd');
        QCOMPARE(menu->property("currentIndex").toInt(), 0);
        QVERIFY(menu->property("visible").toBool());
        QCOMPARE(apple.size(), 0);

        // Only Banana underlines B, so one press triggers it, capital or not, and closes the menu.
        QTest::keyClick(window, 'B');
        QCOMPARE(banana.size(), 1);
        QTRY_VERIFY(!menu->property("visible").toBool());
    }
};

QTEST_MAIN(TestMenuEntries)
#include "tst_menuentries.moc"
