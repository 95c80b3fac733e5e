/*
 * Opens the settings window through the app, works it with keys and clicks, and checks what
 * reached the keyring, the preferences and the screen. The lookup helpers find their objects anew
 * at each call, because the window's content goes away after closing and is there again at the
 * next showing. The key is read and written asynchronously: showAndLoad() waits for the read and
 * storedKey() for the writes, and a comparison without them would race. init() clears the keyring
 * before the app starts, so a case that needs a stored key writes it before showing the window.
 * The case without a secret store runs its checks in a child process.
 */
#include "apikey.h"
#include "appqmlmodules.h"
#include "confaboapp.h"
#include "keystatus.h"
#include "preferences.h"
#include "runningapp.h"
#include "scopedfontscale.h"
#include "settingscontroller.h"
#include "systemappearance.h"
#include "testhttpserver.h"
#include "testkeyring.h"
#include "usageledger.h"
#include "withoutsessionbus.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
constexpr char noStoreVariable[] = "CONFABO_TEST_NO_SECRET_STORE";
} // namespace

// Takes the URLs the app hands to the desktop instead of opening a browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // Called by name through QDesktopServices::setUrlHandler(), so it has to stay a slot that
    // takes one QUrl.
    void open(const QUrl &url) { urls.append(url); }
};

// The settings window as the app opens it, offscreen, over the private keyring of
// the test session and a temporary preferences file.
class TestSettingsWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    RunningApp m_app;

    // Finds the window by its title, whether it is visible or not, and gives null before the app
    // has created it.
    static QQuickWindow *settingsWindow()
    {
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            if (window->title() == u"Settings")
                return qobject_cast<QQuickWindow *>(window);
        }
        return nullptr;
    }
    // The window must exist by now. After closing it is still there but its view becomes null, so
    // the cases wait for !view() to know that the content is gone.
    static QQuickItem *view() { return settingsWindow()->property("view").value<QQuickItem *>(); }
    // Null when the view is gone or holds nothing of that object name; text() uses the result
    // unchecked, so it is for items known to be there.
    static QQuickItem *item(const char *name)
    {
        return view() ? view()->findChild<QQuickItem *>(QLatin1StringView(name)) : nullptr;
    }
    static SettingsController *controller()
    {
        return view() ? view()->findChild<SettingsController *>() : nullptr;
    }
    static QString text(const char *name) { return item(name)->property("text").toString(); }
    // What the keyring holds once the app's writes have all been carried out.
    static std::optional<QString> storedKey()
    {
        // Allows 20 seconds for the writes. If they never end, the text returned matches no
        // expected key and names the reason in the failure, whereas an empty optional would read
        // as a store without a key.
        if (!QTest::qWaitFor([] { return !ApiKey::instance()->isBusy(); }, 20000))
            return u"(the key holder never settled)"_qs;
        return TestKeyring::read();
    }

    // Shows the window and waits until the key has been read into the field.
    static bool showAndLoad(ConfaboApp &app)
    {
        app.showSettingsWindow();
        QQuickWindow *window = settingsWindow();
        if (!window || !QTest::qWaitForWindowExposed(window))
            return false;
        // The content may not be there yet when the wait begins, so the controller is looked up
        // and checked for null at each try.
        return QTest::qWaitFor([] { return controller() && controller()->isLoaded(); });
    }
    // Quits from inside the application's own loop, as the Quit command does, and
    // checks that the loop ended only after the key had reached the store.
    static void quitInTheAppLoop(ConfaboApp &app)
    {
        QTimer guard; // a hung quit fails the test instead of the whole run
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &QCoreApplication::quit);
        guard.start(20000);
        // The zero timer fires once exec() below is running, so quit() finds a loop to end.
        QTimer::singleShot(0, &app, [&app] { app.quit(); });
        QCoreApplication::exec();
        // A guard still active means that the loop ended by itself within the 20 seconds and not
        // through the timeout.
        QVERIFY(guard.isActive());
        QVERIFY(!ApiKey::instance()->isStoring());
    }
    static void click(QQuickItem *target, QPointF at = {-1, -1})
    {
        // A negative x, as in the default argument, stands for the middle of the item.
        if (at.x() < 0)
            at = QPointF(target->width() / 2, target->height() / 2);
        QTest::mouseClick(target->window(), Qt::LeftButton, {}, target->mapToScene(at).toPoint());
    }
    static void typeIntoKeyField(const QString &typed)
    {
        QQuickItem *field = item("apiKeyField");
        field->forceActiveFocus();
        // Each character is sent as the event's text with no key code, so the leading space and
        // the "é" of typedKeyIsStoredAsTyped() arrive without depending on a keyboard layout.
        for (const QChar c : typed)
            QTest::sendKeyEvent(QTest::Click, field->window(), Qt::Key_unknown, QString(c), {});
    }

private slots:
    void initTestCase()
    {
        // As in the app: the app decides when to end, not the last window.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        // Both folders are set before any case starts the app, which keeps preferences and data in
        // the temporary folder.
        qputenv("XDG_CONFIG_HOME", m_home.filePath(u"config"_qs).toLocal8Bit());
        qputenv("XDG_DATA_HOME", m_home.filePath(u"data"_qs).toLocal8Bit());
        if (qEnvironmentVariableIsEmpty(noStoreVariable))
            QVERIFY2(TestKeyring::available(),
                     "no secret store: run the tests through scripts/test");
        // Before any QML engine holds the shared ledger.
        UsageLedger::resetInstance(m_home.filePath(u"data/usage.sqlite"_qs));
    }

    void init()
    {
        if (qEnvironmentVariableIsEmpty(noStoreVariable)) {
            // Waits for writes still under way from the case before. One that finished after the
            // next line would put the old key back.
            QVERIFY(storedKey() != u"(the key holder never settled)"_qs);
            QVERIFY(TestKeyring::write(QString()));
        }
        m_app.start();
    }

    void cleanup()
    {
        m_app.stop();
        // Replaces the address given by keyFiguresComeFromOpenRouter(), whose server is gone when
        // that case ends.
        KeyStatusService::resetShared([] { return QString(); });
    }

    // Runs first, while no preference has been written.
    void opensWithDefaultsAndNoKey()
    {
        QVERIFY(showAndLoad(*m_app));
        QQuickWindow *window = settingsWindow();
        // A fixed size, at least the one it was designed for.
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QVERIFY(window->minimumWidth() >= 400 && window->minimumHeight() >= 360);
        QTRY_VERIFY(item("apiKeyField")->hasActiveFocus());
        QCOMPARE(window->property("dark").toBool(), SystemAppearance::instance()->dark());
        QCOMPARE(item("fontPicker")->property("currentText").toString(), u"System"_qs);
        QCOMPARE(item("themePicker")->property("currentText").toString(), u"Dark"_qs);
        QCOMPARE(text("zoomLabel"), u"Zoom: 100%"_qs);
        // The slider holds the font size and the label the percentage: 15 is the size shown as
        // 100%.
        QCOMPARE(item("zoomSlider")->property("value").toDouble(), 15.0);
        QCOMPARE(text("apiKeyField"), QString());
        QCOMPARE(item("apiKeyField")->property("placeholderText").toString(), u"sk-or-v1-..."_qs);
        QVERIFY(!item("secretStoreMessage")->isVisible());

        UrlCatcher browser;
        // Catches https links for this one click. The handler is removed before the checks, so the
        // desktop services do not keep a pointer to the local browser object.
        QDesktopServices::setUrlHandler(u"https"_qs, &browser, "open");
        click(item("keyPageLink"));
        QDesktopServices::unsetUrlHandler(u"https"_qs);
        QCOMPARE(browser.urls, QList<QUrl>{QUrl(u"https://openrouter.ai/keys"_qs)});

        window->close();
        QVERIFY(!window->isVisible());
        QTRY_VERIFY(!view());
        // Closing with the field left empty must not create an item in the store.
        QVERIFY(!storedKey().has_value());
    }

    void typedKeyIsStoredAsTyped_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addRow("Done") << u"done"_qs;
        QTest::addRow("Return") << u"return"_qs;
        QTest::addRow("close button") << u"close"_qs;
        QTest::addRow("Escape") << u"escape"_qs;
        QTest::addRow("app quit") << u"quit"_qs;
    }
    void typedKeyIsStoredAsTyped()
    {
        QFETCH(QString, how);
        QVERIFY(showAndLoad(*m_app));
        QQuickWindow *window = settingsWindow();
        // The space in front and the letter outside ASCII show that the key is neither trimmed nor
        // changed by its encoding on the way to the store.
        const QString typed = u" sk-or-v1-typed \u00e9"_qs;
        typeIntoKeyField(typed);
        QCOMPARE(controller()->apiKey(), typed);

        if (how == u"done")
            click(item("doneButton"));
        else if (how == u"return")
            QTest::keyClick(window, Qt::Key_Return);
        else if (how == u"close")
            window->close();
        else if (how == u"escape")
            QTest::keyClick(window, Qt::Key_Escape);
        else
            quitInTheAppLoop(*m_app);
        // The ways of closing must all hide the window and lead to the same stored key;
        // storedKey() then waits for the write that closing began.
        QTRY_VERIFY(!window->isVisible());
        QCOMPARE(storedKey(), std::optional<QString>(typed));
    }

    void eachShowingReadsTheStoreAfresh()
    {
        // Written straight to the store, past the app, so the window can show it only by reading.
        QVERIFY(TestKeyring::write(u"stored"_qs));
        QVERIFY(showAndLoad(*m_app));
        QCOMPARE(text("apiKeyField"), u"stored"_qs);
        QCOMPARE(item("apiKeyField")->property("echoMode").toInt(), 2); // TextInput.Password

        // Emptying the field and closing removes the item.
        item("apiKeyField")->setProperty("text", QString());
        settingsWindow()->close();
        QVERIFY(!storedKey().has_value());

        // The storedKey() above has waited for the app's own removal, so this write comes last.
        // The second showing must find it and not the value the app had before.
        QVERIFY(TestKeyring::write(u"changed elsewhere"_qs));
        QVERIFY(showAndLoad(*m_app));
        QCOMPARE(text("apiKeyField"), u"changed elsewhere"_qs);
    }

    // A window that goes away while the read is still waiting for the store must
    // not write the empty field over the stored key.
    void closingBeforeTheReadKeepsTheStoredKey()
    {
        QVERIFY(TestKeyring::write(u"keep me"_qs));
        // Starts as true so that the check below fails if the timer's function never ran.
        bool loadedAtClose = true;
        m_app->showSettingsWindow();
        QQuickWindow *window = settingsWindow();
        // Runs before the store has answered the read.
        QTimer::singleShot(0, window, [window, &loadedAtClose] {
            loadedAtClose = controller()->isLoaded();
            window->close();
        });
        QTRY_VERIFY(!window->isVisible());
        QVERIFY(!loadedAtClose);
        QTRY_VERIFY(!view());
        QCOMPARE(storedKey(), std::optional<QString>(u"keep me"_qs));

        // A controller that has not read the key has only an empty one to offer, so save() must
        // leave the store as it is.
        SettingsController unread;
        unread.save();
        QCOMPARE(storedKey(), std::optional<QString>(u"keep me"_qs));
    }

    void zoomSliderEnds_data()
    {
        QTest::addColumn<bool>("rightEnd");
        QTest::addColumn<double>("fontSize");
        QTest::addColumn<QString>("label");
        // The label is the size divided by 15: 10 / 15 is 66.67 percent and shows as 66, cut off
        // and not rounded, and 24 / 15 is exactly 160.
        QTest::addRow("left") << false << 10.0 << u"Zoom: 66%"_qs;
        QTest::addRow("right") << true << 24.0 << u"Zoom: 160%"_qs;
    }
    void zoomSliderEnds()
    {
        QFETCH(bool, rightEnd);
        QFETCH(double, fontSize);
        QFETCH(QString, label);
        QVERIFY(showAndLoad(*m_app));
        // Held down at one end: the keys step it, and stop it at that end.
        QQuickItem *slider = item("zoomSlider");
        slider->forceActiveFocus();
        // The ends lie 5 below and 9 above the usual 15. Twenty presses reach either one, and
        // those left over must not move the value further.
        for (int step = 0; step < 20; ++step)
            QTest::keyClick(slider->window(), rightEnd ? Qt::Key_Right : Qt::Key_Left);
        QCOMPARE(Preferences::instance()->fontSize(), fontSize);
        QCOMPARE(text("zoomLabel"), label);

        // The zoom command past the end leaves the value where it is.
        if (rightEnd)
            Preferences::instance()->zoomIn();
        else
            Preferences::instance()->zoomOut();
        QCOMPARE(Preferences::instance()->fontSize(), fontSize);
        QCOMPARE(text("zoomLabel"), label);
        QCOMPARE(slider->property("value").toDouble(), fontSize);
        // The preferences are shared by the whole run, so the size is put back for the cases that
        // follow.
        Preferences::instance()->setFontSize(Preferences::defaultFontSize);
    }

    void segmentsWriteTheirPreference_data()
    {
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        // "system" comes last because it is the font at first start: every row then changes the
        // value, and the last one restores it. "dark" does the same for the theme below.
        for (const auto &[value, shown] :
             {std::pair{"serif", "Serif"}, {"monospace", "Monospace"}, {"system", "System"}})
            QTest::addRow("font %s", value)
                << u"fontPicker"_qs << QString::fromLatin1(value) << QString::fromLatin1(shown);
        for (const auto &[value, shown] :
             {std::pair{"light", "Light"}, {"auto", "Auto"}, {"dark", "Dark"}})
            QTest::addRow("theme %s", value)
                << u"themePicker"_qs << QString::fromLatin1(value) << QString::fromLatin1(shown);
        for (const auto &[value, shown] :
             {std::pair{"formatted", "Formatted"}, {"asWritten", "As written"}})
            QTest::addRow("replies %s", value)
                << u"replyFormattingPicker"_qs << QString::fromLatin1(value)
                << QString::fromLatin1(shown);
    }
    void segmentsWriteTheirPreference()
    {
        QFETCH(QString, picker);
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QVERIFY(showAndLoad(*m_app));
        // Read before the click, to be compared after it.
        const bool windowDark = settingsWindow()->property("dark").toBool();
        QQuickItem *row = view()->findChild<QQuickItem *>(picker);
        const QList<QQuickItem *> segments = row->childItems();
        // A segment's object name is the value it stores, while its text is what the person reads,
        // so it is found by the one and checked by the other.
        const auto found = std::find_if(segments.begin(), segments.end(), [&](QQuickItem *segment) {
            return segment->objectName() == value;
        });
        QVERIFY(found != segments.end());
        QQuickItem *segment = *found;
        QCOMPARE(segment->property("text").toString(), shown);
        click(segment);
        // Turns the picker's name into the name of the preference it writes, which is then read as
        // a property.
        const QString key = picker == u"fontPicker"    ? u"fontChoice"_qs
                            : picker == u"themePicker" ? u"themeChoice"_qs
                                                       : u"replyFormatting"_qs;
        QCOMPARE(Preferences::instance()->property(key.toLatin1()).toString(), value);
        QCOMPARE(row->property("currentText").toString(), shown);
        QVERIFY(segment->property("checked").toBool());
        // The window keeps the desktop's scheme whatever the theme preference says.
        QCOMPARE(settingsWindow()->property("dark").toBool(), windowDark);
    }

    // Every control on screen whole, without scrolling, at the desktop's usual
    // font and at a large one.
    void everyControlShowsWhole_data()
    {
        QTest::addColumn<double>("fontScale");
        QTest::addRow("desktop font at 100 percent") << 1.0;
        QTest::addRow("desktop font at 160 percent") << 1.6;
    }
    void everyControlShowsWhole()
    {
        QFETCH(double, fontScale);
        // Comes before the window is shown, so that the layout is measured with the scaled font,
        // and stays in scope until the view is gone.
        const ScopedFontScale largerFont(fontScale);

        QVERIFY(showAndLoad(*m_app));
        QQuickWindow *window = settingsWindow();
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QTRY_COMPARE(window->size(), window->minimumSize());
        // The part of the view that lies inside the window, in scene coordinates. A control
        // reaching past either one counts as cut off.
        const QRectF visible = view()
                                   ->mapRectToScene(QRectF(0, 0, view()->width(), view()->height()))
                                   .intersected(QRectF(QPointF(), window->size()));
        QQuickItem *scroll = item("settingsScroll");
        const QRectF scrolled =
            scroll->mapRectToScene(QRectF(0, 0, scroll->width(), scroll->height()));
        for (const char *name : {"apiKeyField", "keyPageLink", "keySection", "fontPicker",
                                 "themePicker", "replyFormattingPicker", "streamRepliesSwitch",
                                 "zoomLabel", "zoomSlider", "doneButton"}) {
            QQuickItem *control = item(name);
            QVERIFY2(control && control->isVisible(), name);
            const QRectF rect =
                control->mapRectToScene(QRectF(0, 0, control->width(), control->height()));
            QVERIFY2(visible.contains(rect), name);
            // The Done button is exempt from lying inside the scroll area. The string_view makes
            // this a comparison of the text and not of two pointers.
            if (name != std::string_view("doneButton"))
                QVERIFY2(scrolled.contains(rect), name);
            // Its content fits it: nothing drawn past its edges or elided.
            QVERIFY2(control->implicitWidth() <= control->width() + 0.5, name);
            // Half a pixel is allowed for fractional sizes in the layout.
            QVERIFY2(control->implicitHeight() <= control->height() + 0.5, name);
        }
        for (const char *picker : {"fontPicker", "themePicker", "replyFormattingPicker"}) {
            for (QQuickItem *segment : item(picker)->childItems()) {
                // Only the segments have an object name; other children of the row have no text to
                // measure.
                if (segment->objectName().isEmpty())
                    continue;
                // Compares the text's natural width with the room inside the segment, since a
                // segment squeezed by its row would elide the text while still lying within the
                // window.
                QVERIFY2(segment->property("implicitContentWidth").toDouble() <=
                             segment->property("availableWidth").toDouble() + 0.5,
                         qPrintable(segment->objectName()));
            }
        }
        window->close();
        QTRY_VERIFY(!view());
    }

    // The replies recorded today and this month, local days and months.
    void spendingShowsTheLedgersTotals()
    {
        UsageLedger *ledger = UsageLedger::instance();
        const QDateTime now = QDateTime::currentDateTime();
        // Midnight local time on the first of the month, the earliest moment that still counts for
        // this month.
        const QDateTime monthStart = QDate(now.date().year(), now.date().month(), 1).startOfDay();
        ledger->record(now, {u"a/b"_qs, u"Groq"_qs, 1200, 34, 0, 0, 0.0021}, u"one"_qs);
        ledger->record(now, {u"a/b"_qs, u"Groq"_qs, 900, 34, 0, 0, 0.0011}, u"two"_qs);
        ledger->record(monthStart, {u"a/c"_qs, {}, 9000, 800, 0, 0, 0.5}, u"three"_qs);
        // One millisecond earlier belongs to the month before. Its 7 dollars would stand out at
        // once if it were counted.
        ledger->record(monthStart.addMSecs(-1), {u"a/c"_qs, {}, 9000, 800, 0, 0, 7.0}, u"old"_qs);
        QVERIFY(QTest::qWaitFor([ledger] { return !ledger->isBusy(); }));
        QVERIFY(ledger->problem().isEmpty());

        QVERIFY(showAndLoad(*m_app));
        QTRY_COMPARE(text("spentThisMonth"), u"$0.50"_qs);
        // Today's two replies add up to 0.0021 + 0.0011 = 0.0032, an amount small enough to be
        // shown with four decimals. The month adds 0.5 and shows 0.5032 as $0.50. On the first of
        // the month that reply is from today as well, so both figures are the same.
        QCOMPARE(text("spentToday"), now.date().day() == 1 ? u"$0.50"_qs : u"$0.0032"_qs);
        QVERIFY(!item("ledgerProblem")->isVisible());
    }

    void keyFiguresComeFromOpenRouter_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("used");
        QTest::addColumn<QString>("remaining");
        QTest::addColumn<QString>("message"); // a part of it

        // The amounts are rounded to cents: 4.2817 becomes $4.28 and 5.7183 becomes $5.72.
        QTest::addRow("a key with a limit")
            << u"sk-or-v1-x"_qs << 200
            << QByteArray(R"({"data":{"usage":4.2817,"limit":10,"limit_remaining":5.7183}})")
            << u"$4.28"_qs << u"$5.72 of $10.00"_qs << QString();
        QTest::addRow("a key without a limit")
            << u"sk-or-v1-x"_qs << 200
            << QByteArray(R"({"data":{"usage":0.0021,"limit":null,"limit_remaining":null}})")
            << u"$0.0021"_qs << u"no limit set"_qs << QString();
        QTest::addRow("a refused key")
            << u"sk-or-v1-x"_qs << 401
            << QByteArray(R"({"error":{"code":401,"message":"User not found."}})") << u"—"_qs
            << u"—"_qs << u"User not found."_qs;
        // Status 0 means that the server gets no answer to give, since without a key no request
        // may be sent.
        QTest::addRow("no key") << QString() << 0 << QByteArray() << u"—"_qs << u"—"_qs
                                << u"Set your API key"_qs;
    }
    void keyFiguresComeFromOpenRouter()
    {
        QFETCH(QString, key);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, used);
        QFETCH(QString, remaining);
        QFETCH(QString, message);
        // A server of this case's own: an earlier window's request never takes its answer.
        TestHttpServer server;
        // Set before the window is shown, because showing it is what sends the request. The
        // address is copied into the function, which therefore does not refer to the server
        // object.
        KeyStatusService::resetShared([base = server.baseURL()] { return base; });
        if (status != 0)
            server.enqueue(status, body);
        QVERIFY(TestKeyring::write(key));

        QVERIFY(showAndLoad(*m_app));
        QTRY_COMPARE(text("keyUsed"), used);
        QTRY_COMPARE(text("keyRemaining"), remaining);
        // Any text contains an empty string, so for the rows without a message it is the
        // visibility check below that counts.
        QTRY_VERIFY2(text("keyBalanceMessage").contains(message),
                     qPrintable(text("keyBalanceMessage")));
        QCOMPARE(item("keyBalanceMessage")->isVisible(), !message.isEmpty());
        if (key.isEmpty()) {
            QVERIFY(server.requests().isEmpty());
        } else {
            // One showing of the window asks exactly once, and the key from the keyring travels in
            // the Authorization header.
            QCOMPARE(server.requests().size(), 1);
            QCOMPARE(server.requests().first().path, QByteArray("/api/v1/key"));
            QCOMPARE(server.requests().first().header("Authorization"), "Bearer " + key.toUtf8());
        }
        settingsWindow()->close();
        QTRY_VERIFY(!view());
    }

    void noSecretStoreShowsWhyTheKeyIsNotKept()
    {
        // In the normal run the variable is empty, so the case passes if the child process does;
        // the checks further down run in that child.
        if (qEnvironmentVariableIsEmpty(noStoreVariable)) {
            // Again in a child process whose session bus does not exist.
            QVERIFY(passesWithoutSessionBus(noStoreVariable,
                                            u"noSecretStoreShowsWhyTheKeyIsNotKept"_qs));
            return;
        }
        QVERIFY(!TestKeyring::available());
        QVERIFY(showAndLoad(*m_app));
        QCOMPARE(ApiKey::instance()->state(), ApiKey::State::NoSecretStore);
        QQuickItem *message = item("secretStoreMessage");
        QVERIFY(message->isVisible());
        QVERIFY(text("secretStoreMessage").contains(u"gnome-keyring"));
        QVERIFY(text("secretStoreMessage").contains(u"KWallet"));
        // Typing does not ask the store again; the field still edits.
        typeIntoKeyField(u"sk-or-v1-x"_qs);
        // The typed key is held by the controller even though there is nowhere to store it.
        QCOMPARE(controller()->apiKey(), u"sk-or-v1-x"_qs);
        QVERIFY(message->isVisible());
        settingsWindow()->close();
        // A key that cannot be stored must not keep the window from closing.
        QVERIFY(!settingsWindow()->isVisible());
    }
};

QTEST_MAIN(TestSettingsWindow)
#include "tst_settingswindow.moc"
