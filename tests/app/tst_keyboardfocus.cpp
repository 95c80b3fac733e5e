#include "appqmlmodules.h"
#include "botstore.h"
#include "confaboapp.h"
#include "runningapp.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

// Tab through the bots and settings windows as the app opens them: the keyboard
// visits their controls in the order they are laid out, and whichever has it
// shows its ring, and only that one.
class TestKeyboardFocus : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    RunningApp m_app;

    // The named control that holds the keyboard: the focus item or its nearest named parent.
    static QQuickItem *focusedControl(QQuickWindow *window)
    {
        QQuickItem *item = window->activeFocusItem();
        while (item && item->objectName().isEmpty())
            item = item->parentItem();
        return item;
    }
    static QQuickItem *ring(QQuickItem *control)
    {
        return control ? control->findChild<QQuickItem *>(u"focusRing"_qs) : nullptr;
    }
    // The controls the key visits, from the one that has the keyboard now until
    // it comes round again; each must show its ring while it has the keyboard
    // and hide it once the key moves on.
    static QStringList cycle(QQuickWindow *window, Qt::Key key)
    {
        QList<QQuickItem *> controls;
        QStringList visited;
        for (int step = 0; step < 20; ++step) {
            QTest::keyClick(window, key);
            QQuickItem *control = focusedControl(window);
            if (!controls.isEmpty() && control == controls.first())
                break;
            visited.append(control ? control->objectName() : u"(nothing)"_qs);
            if (!ring(control) || !ring(control)->isVisible())
                visited.last() += u" (no ring)"_qs;
            if (!controls.isEmpty() && ring(controls.last()) && ring(controls.last())->isVisible())
                visited.last() += u" (the ring before still shown)"_qs;
            controls.append(control);
        }
        return visited;
    }
    // The cycle read from its entry `first`, so that it compares whatever had the keyboard at the
    // start.
    static QStringList from(const QStringList &cycle, const QString &first)
    {
        const qsizetype at = std::max<qsizetype>(0, cycle.indexOf(first));
        return cycle.mid(at) + cycle.first(at);
    }

private slots:
    void initTestCase()
    {
        useTestHome(m_home);
        QQuickStyle::setStyle(u"Fusion"_qs);

        QVERIFY(!BotStore::shared().open());
        BotStore::shared().seedIfEmpty();
        m_app.start();
    }
    void cleanupTestCase() { m_app.stop(); }

    void tabFollowsTheLayout_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("order");
        // With a second bot, Delete is enabled; the catalogue is not loaded without a key,
        // so the model picker is absent.
        QTest::addRow("bots") << u"Bots"_qs
                              << QStringList{u"addBotButton"_qs,    u"botList"_qs,
                                             u"nameField"_qs,       u"systemPromptArea"_qs,
                                             u"duplicateButton"_qs, u"exportButton"_qs,
                                             u"deleteButton"_qs};
        QTest::addRow("settings") << u"Settings"_qs
                                  << QStringList{u"apiKeyField"_qs,
                                                 u"keyPageLink"_qs,
                                                 u"system"_qs,
                                                 u"serif"_qs,
                                                 u"monospace"_qs,
                                                 u"dark"_qs,
                                                 u"light"_qs,
                                                 u"auto"_qs,
                                                 u"asWritten"_qs,
                                                 u"formatted"_qs,
                                                 u"streamRepliesSwitch"_qs,
                                                 u"zoomSlider"_qs,
                                                 u"doneButton"_qs};
    }
    void tabFollowsTheLayout()
    {
        QFETCH(QString, title);
        QFETCH(QStringList, order);
        if (title == u"Bots")
            m_app->showBotsWindow();
        else
            m_app->showSettingsWindow();
        QQuickWindow *window = windowTitled(title);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        if (title == u"Bots") {
            auto *view = window->property("view").value<QQuickItem *>();
            QVERIFY(view);
            QVERIFY(QMetaObject::invokeMethod(view->property("controller").value<QObject *>(),
                                              "addBot"));
        }
        QTRY_VERIFY(focusedControl(window));

        QCOMPARE(from(cycle(window, Qt::Key_Tab), order.first()), order);
        QStringList backwards(order.rbegin(), order.rend());
        QCOMPARE(from(cycle(window, Qt::Key_Backtab), backwards.first()), backwards);
        if (auto *prompt = window->findChild<QQuickItem *>(u"systemPromptArea"_qs))
            QVERIFY(!prompt->property("text").toString().contains(u'\t'));
        window->close();
    }
};

QTEST_MAIN(TestKeyboardFocus)
#include "tst_keyboardfocus.moc"
