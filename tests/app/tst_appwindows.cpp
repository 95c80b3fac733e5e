/*
 * Drives the application through its real windows, mostly with key presses and clicks, and reads
 * the outcome from the session list, from QML properties reached by object name or script, and
 * from the files on disk. A fresh app is started before each test and data row and stopped after
 * it, while the home folder, the bot library and the preferences last for the whole run. A test
 * that changes those shared parts therefore puts them back or uses file names of its own. Results
 * that come through the event loop are awaited with QTRY checks; a plain QCOMPARE states what must
 * hold at once or must not have changed.
 */
#include "appqmlmodules.h"
#include "botstore.h"
#include "confaboapp.h"
#include "documentsession.h"
#include "filesizelimit.h"
#include "preferences.h"
#include "runningapp.h"
#include "scopedfontscale.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <unistd.h>

// The application's windows and commands, offscreen, with a private data folder.
class TestAppWindows : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    // Declared after m_home so that it is destroyed first, while the folder its files live in
    // still exists. It holds an app only between init() and cleanup(); outside them the arrow
    // operator gives null.
    RunningApp m_app;

    // The prompt is made after the window's first frame, so this waits for it and can be called
    // right after a window opens. Null means that it never came.
    QObject *prompt(DocumentSession *session) const
    {
        return dialogOf(m_app->windowOf(session), u"closePrompt"_qs);
    }
    // Needs a session whose window still exists. After an answer that closes the window, tests
    // look at sessions() instead. Inside a QTRY check both the lookup and the read are repeated on
    // each try.
    bool promptVisible(DocumentSession *session) const
    {
        return prompt(session)->property("visible").toBool();
    }
    // Counts only files directly in the folder, so copies set aside in its damaged subfolder are
    // not included. A folder that does not exist yet gives an empty list.
    static QStringList recoveryFiles()
    {
        return QDir(ConfaboApp::recoveryFolder()).entryList({u"*.confabo"_qs}, QDir::Files);
    }
    DocumentSession *newUntitledWithContent()
    {
        m_app->newDocument();
        DocumentSession *session = m_app->sessions().last();
        // The short delay is set before the text goes in, so a test that waits for the recovery
        // copy gets it soon after the edit. Tests where only closing may save set an hour instead.
        session->setAutosaveDelay(10);
        session->document()->appendMessages(u"User: worth keeping"_qs);
        return session;
    }

    static QQuickWindow *showActive(QQuickWindow *window)
    {
        // Shortcuts and keyboard focus need an active window with its menus made. Null is returned
        // when either never comes, so callers check the pointer before they send keys.
        window->requestActivate();
        return QTest::qWaitForWindowActive(window) && waitForMenus(window) ? window : nullptr;
    }
    QQuickWindow *showToolWindow(const QString &title)
    {
        // Any title but Bots shows the settings window. The same title then finds the window, so
        // it must match the real window title exactly.
        if (title == u"Bots")
            m_app->showBotsWindow();
        else
            m_app->showSettingsWindow();
        QQuickWindow *window = windowTitled(title);
        // Exposure comes first because the menus are made only after a first frame. A window with
        // no menuBar.menusMade property counts as ready, since waitForMenus() takes an invalid
        // value as a yes.
        return window && QTest::qWaitForWindowExposed(window) && waitForMenus(window)
                   ? showActive(window)
                   : nullptr;
    }
    // Runs a line of QML script in the window's scope.
    // Each menu item's text and the shortcut drawn beside it, over all menus of the bar.
    static QMap<QString, QString> shownShortcuts(QQuickWindow *window)
    {
        QMap<QString, QString> shown;
        const int menus = evaluate(window, u"menuBar.count"_qs).toInt();
        for (int m = 0; m < menus; ++m) {
            // Kept as script text so that more can be appended: for m = 1 and i = 0 the item is
            // read with menuBar.menuAt(1).itemAt(0).
            const QString menu = u"menuBar.menuAt(%1)"_qs.arg(m);
            const int items = evaluate(window, menu + u".count"_qs).toInt();
            for (int i = 0; i < items; ++i) {
                auto *item = evaluate(window, menu + u".itemAt(%1)"_qs.arg(i)).value<QObject *>();
                auto *label = item ? item->findChild<QQuickItem *>(u"shortcutLabel"_qs) : nullptr;
                // Closed menus draw nothing, so the label's text is what it would show.
                const QString keys = label ? label->property("text").toString() : QString();
                // Entries without a shortcut, and separators, which have no label, are left out,
                // so the expected maps list only entries with keys. The map is keyed by text: the
                // same text in two menus would take one slot.
                if (!keys.isEmpty())
                    shown.insert(item->property("text").toString(), keys);
            }
        }
        return shown;
    }

private slots:
    void initTestCase()
    {
        // Must come before the first use of the shared store and before any app starts, or they
        // would work in the user's real folders.
        useTestHome(m_home);
        // open() gives back an error, as writeFile() does further down, so the negated check is
        // the one that demands success.
        QVERIFY(!BotStore::shared().open());
        BotStore::shared().seedIfEmpty();
    }

    // Qt Test calls this before each test function and again for each data row, so no row sees the
    // windows of another.
    void init() { m_app.start(); }

    // Runs after a failed test too. The app goes first: a live session with a short autosave delay
    // could write its copy again after the folder was emptied, and a copy left behind would upset
    // the counts of the next test.
    void cleanup()
    {
        m_app.stop();
        QDir(ConfaboApp::recoveryFolder()).removeRecursively();
    }

    // The first untitled window carries no number and the second starts at 2. This holds because
    // the app is new: windows opened by earlier tests do not count.
    void untitledWindowsAreNumbered()
    {
        m_app->newDocument();
        m_app->newDocument();
        QCOMPARE(m_app->sessions().size(), 2);
        QCOMPARE(m_app->windowOf(m_app->sessions()[0])->title(), u"Untitled"_qs);
        QCOMPARE(m_app->windowOf(m_app->sessions()[1])->title(), u"Untitled 2"_qs);
        QCOMPARE(m_app->windowOf(m_app->sessions()[0])->minimumSize(), QSize(500, 400));
    }

    void closePromptCancelKeepsTheWindow()
    {
        DocumentSession *session = newUntitledWithContent();
        // The copy has to exist before the window is closed. Otherwise the count of 1 at the end
        // could come from a copy written later, and would not show that Cancel kept it.
        QTRY_COMPARE(recoveryFiles().size(), 1);
        m_app->windowOf(session)->close();
        QTRY_VERIFY(promptVisible(session));
        QVERIFY(m_app->windowOf(session)->isVisible());
        // Called by name because the prompt is a QML type. A wrong name only makes this return
        // false with a warning; the failure then shows in the wait that follows.
        QMetaObject::invokeMethod(prompt(session), "reject");
        QTRY_VERIFY(!promptVisible(session));
        QCOMPARE(m_app->sessions(), QList<DocumentSession *>{session});
        QCOMPARE(recoveryFiles().size(), 1);
    }

    // Return takes the default, Save; Escape cancels.
    void closePromptAnswersTheKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("saveDialogShown");
        QTest::addRow("Return saves") << int(Qt::Key_Return) << true;
        QTest::addRow("Escape cancels") << int(Qt::Key_Escape) << false;
    }
    void closePromptAnswersTheKeyboard()
    {
        QFETCH(int, key);
        QFETCH(bool, saveDialogShown);
        DocumentSession *session = newUntitledWithContent();
        QQuickWindow *window = m_app->windowOf(session);
        window->close();
        QTRY_VERIFY(promptVisible(session));
        // A key sent before the prompt has the focus would go to whatever in the window had it
        // before.
        QTRY_VERIFY(prompt(session)->property("activeFocus").toBool());
        QTest::keyClick(window, Qt::Key(key));
        QTRY_VERIFY(!promptVisible(session));
        QObject *dialog = dialogOf(window, u"saveDialog"_qs);
        QTRY_COMPARE(dialog->property("visible").toBool(), saveDialogShown);
        // Return only leads on to the file dialog. Until a file is chosen there, the session and
        // its window have to stay just as they do after Escape.
        QCOMPARE(m_app->sessions(), QList<DocumentSession *>{session});
        QVERIFY(window->isVisible());
    }

    // The default button has the keyboard; Tab walks the buttons in the order they
    // are shown, and Return takes the one with the keyboard.
    void closePromptTabsAlongItsButtons()
    {
        DocumentSession *session = newUntitledWithContent();
        QQuickWindow *window = m_app->windowOf(session);
        window->close();
        // opened, unlike visible, turns true only once the popup has finished appearing, so the
        // focus has settled before it is read.
        QTRY_VERIFY(prompt(session)->property("opened").toBool());
        const auto focusedText = [window] {
            QQuickItem *item = window->activeFocusItem();
            return item ? item->property("text").toString() : QString();
        };
        QTRY_COMPARE(focusedText(), u"Save"_qs);

        // The walk starts from Save, so the three items collected are those after it, and the last
        // should be Save itself.
        QList<QQuickItem *> visited;
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(window, Qt::Key_Tab);
            visited.append(window->activeFocusItem());
        }
        // Being back on Save after three presses means a cycle of three stops or of one. The
        // strictly rising positions checked below rule out one.
        QCOMPARE(focusedText(), u"Save"_qs);
        // Once round from the leftmost button, each is right of the one before.
        const auto x = [](const QQuickItem *item) { return item->mapToScene(QPointF()).x(); };
        const auto leftmost = std::min_element(visited.begin(), visited.end(),
                                               [&](auto *a, auto *b) { return x(a) < x(b); });
        // Makes the order independent of where the walk began. Positions 200, 300, 100 become 100,
        // 200, 300 and pass; 300, 200, 100 become 100, 300, 200 and fail, since that walk runs
        // from right to left.
        std::rotate(visited.begin(), leftmost, visited.end());
        for (qsizetype i = 1; i < visited.size(); ++i)
            QVERIFY2(x(visited[i - 1]) < x(visited[i]),
                     qPrintable(visited[i]->property("text").toString()));

        // Looks for Cancel by its text, so the test does not depend on where the button stands in
        // the row. The walk above has shown that Tab comes round.
        while (focusedText() != u"Cancel")
            QTest::keyClick(window, Qt::Key_Tab);
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(!promptVisible(session));
        // Return on Cancel must not fall through to the default button. Had it chosen Save, the
        // save dialog would be showing.
        QVERIFY(!dialogOf(window, u"saveDialog"_qs)->property("visible").toBool());
        QCOMPARE(m_app->sessions(), QList<DocumentSession *>{session});
    }

    // Qt's built-in dialog takes the window's colours: the path bar's folder names
    // and the selected row's text are readable in both schemes.
    void builtInDialogIsReadable_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("opening");
        // Two schemes by two dialogs give four rows, such as "dark save". The last column is the
        // script that opens the dialog in that row.
        for (const QString &scheme : {u"dark"_qs, u"light"_qs}) {
            QTest::addRow("%s save", qPrintable(scheme))
                << scheme << u"saveDialog"_qs << u"openSaveDialog()"_qs;
            QTest::addRow("%s open", qPrintable(scheme))
                << scheme << u"openDialog"_qs << u"showOpenDialog()"_qs;
        }
    }
    void builtInDialogIsReadable()
    {
        QFETCH(QString, scheme);
        QFETCH(QString, dialog);
        QFETCH(QString, opening);
        // Chosen before the window is made, so the window and its dialog are coloured for this
        // scheme from the start.
        Preferences::instance()->setThemeChoice(scheme);
        // A failed check returns from the function at once, so the choice is put back by a guard.
        // The preferences outlive this test, and later ones would otherwise run in the scheme of
        // the last row.
        const auto restore =
            qScopeGuard([] { Preferences::instance()->setThemeChoice(u"dark"_qs); });
        m_app->newDocument();
        QQuickWindow *window = m_app->windowOf(m_app->sessions().last());
        evaluate(window, opening);
        QTRY_VERIFY(dialogOf(window, dialog)->property("visible").toBool());
        QQuickItem *path = nullptr;
        // The lambda is called anew on each try of the QTRY check, because the bar exists only
        // once the dialog has been laid out. Its class is private to Qt Quick, so it is matched by
        // class name.
        QTRY_VERIFY([&] {
            for (auto *child : window->findChildren<QQuickItem *>()) {
                if (child->inherits("QQuickFolderBreadcrumbBar") && child->isVisible())
                    path = child;
            }
            return path != nullptr;
        }());
        // As drawn in the window with the focus and in one without.
        for (const char *group : {"active", "inactive"}) {
            // The palette's types have no public C++ header, so it is walked by property names:
            // palette, then its active or inactive group, then a role such as buttonText.
            auto *palette =
                path->property("palette").value<QObject *>()->property(group).value<QObject *>();
            const auto color = [palette](const char *role) {
                return palette->property(role).value<QColor>();
            };
            // Relative luminance as WCAG defines it: 0 for black, 1 for white. Each channel is
            // first turned from its sRGB value into linear light, so 0.5 counts as about 0.214,
            // and then weighted by how bright the eye sees it.
            const auto luminance = [](const QColor &c) {
                const auto channel = [](double v) {
                    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
                };
                return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
                       0.0722 * channel(c.blueF());
            };
            // The order of the two colours does not matter, as the lighter always goes on top. The
            // result runs from 1 for equal colours to 21 for black on white: (1 + 0.05) / (0 +
            // 0.05).
            const auto contrast = [&](const QColor &a, const QColor &b) {
                const double x = luminance(a), y = luminance(b);
                return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
            };
            // Folder names are flat buttons on the bar's background.
            const QColor bar =
                path->property("background").value<QObject *>()->property("color").value<QColor>();
            // 4.5 is the WCAG minimum for text of normal size. On failure the message names both
            // colours, which tells which pair of the scheme to change.
            QVERIFY2(contrast(color("buttonText"), bar) >= 4.5,
                     qPrintable(color("buttonText").name() + u" on "_qs + bar.name()));
            QVERIFY2(contrast(color("highlightedText"), color("highlight")) >= 4.5,
                     qPrintable(color("highlightedText").name() + u" on "_qs +
                                color("highlight").name()));
            QVERIFY(contrast(color("text"), color("base")) >= 4.5);
        }
    }

    // The built-in save dialog does not ask before replacing a file, so the window
    // does: Replace is the default, Escape keeps the file.
    void replacePromptAnswersTheKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("kept");
        QTest::addRow("Return replaces") << int(Qt::Key_Return) << u"User: worth keeping"_qs;
        QTest::addRow("Escape keeps the file") << int(Qt::Key_Escape) << u"User: older"_qs;
    }
    void replacePromptAnswersTheKeyboard()
    {
        QFETCH(int, key);
        QFETCH(QString, kept);
        const QString path = m_home.filePath(u"taken.confabo"_qs);
        // Written straight to disk, without a window. If a window had this file open, the save
        // would be refused instead of leading to the question about replacing it.
        ConfaboDocument older = ConfaboDocument::createNew({});
        older.messages = u"User: older"_qs;
        QVERIFY(!older.writeFile(path));
        DocumentSession *session = newUntitledWithContent();
        QQuickWindow *window = m_app->windowOf(session);
        evaluate(window, u"openSaveDialog()"_qs);
        QObject *dialog = dialogOf(window, u"saveDialog"_qs);
        QTRY_VERIFY(dialog->property("visible").toBool());
        // The name typed below is a bare one, so the dialog must stand in this folder for the
        // result to be the file made above.
        dialog->setProperty("currentFolder", QUrl::fromLocalFile(m_home.path()));
        // As a person answers it: a name typed over the selected one, and Return.
        QTRY_VERIFY(window->activeFocusItem() &&
                    window->activeFocusItem()->objectName() == u"fileNameTextField");
        // Looping over a string literal also visits its closing zero, which is skipped. The name
        // has no suffix, yet the prompt must show the path ending in .confabo: the suffix has to
        // be added before looking for an existing file.
        for (const char letter : "taken")
            if (letter)
                QTest::keyClick(window, letter);
        QTest::keyClick(window, Qt::Key_Return);

        auto *replace = dialogOf(window, u"replacePrompt"_qs);
        QTRY_VERIFY(replace->property("opened").toBool());
        QVERIFY(replace->property("text").toString().contains(path));
        // Only with Replace focused does Return test the default button. Sent earlier, the key
        // could still reach the file dialog.
        QTRY_COMPARE(window->activeFocusItem()->property("text").toString(), u"Replace"_qs);
        QTest::keyClick(window, Qt::Key(key));
        QTRY_VERIFY(!replace->property("visible").toBool());
        // Opens the file anew on each call, so the wait below sees a save that finishes late. A
        // file that cannot be opened gives an empty text, which matches neither row.
        const auto saved = [&path] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly)
                       ? ConfaboDocument::fromContents(file.readAll(), {})->messages
                       : QString();
        };
        QTRY_COMPARE(saved(), kept);
        // Both sides are truth values: the session takes over the path exactly when the file was
        // replaced. After Escape it must not point at a file it never wrote.
        QCOMPARE(session->filePath() == path, key == Qt::Key_Return);
    }

    void closePromptDontSaveDropsTheDocument()
    {
        DocumentSession *session = newUntitledWithContent();
        // Without this wait the empty list at the end would also pass if no copy had ever been
        // written.
        QTRY_COMPARE(recoveryFiles().size(), 1);
        m_app->windowOf(session)->close();
        QTRY_VERIFY(promptVisible(session));
        QMetaObject::invokeMethod(prompt(session), "dontSaveChosen");
        QTRY_VERIFY(m_app->sessions().isEmpty());
        QCOMPARE(recoveryFiles(), QStringList());
    }

    void closePromptSaveWritesTheFileThenCloses()
    {
        DocumentSession *session = newUntitledWithContent();
        QQuickWindow *window = m_app->windowOf(session);
        window->close();
        QTRY_VERIFY(promptVisible(session));
        QMetaObject::invokeMethod(prompt(session), "saveChosen");
        QObject *dialog = dialogOf(window, u"saveDialog"_qs);
        QTRY_VERIFY(dialog->property("visible").toBool());
        const QString path = m_home.filePath(u"kept.confabo"_qs);
        // What the dialog hands over once a file is chosen.
        QMetaObject::invokeMethod(window, "saveToChosenFile",
                                  Q_ARG(QVariant, QUrl::fromLocalFile(path)));
        // The session goes away only after a successful save, so its end is also the sign that the
        // file can be read.
        QTRY_VERIFY(m_app->sessions().isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(ConfaboDocument::fromContents(file.readAll(), {})->messages,
                 u"User: worth keeping"_qs);
        QCOMPARE(recoveryFiles(), QStringList());
        // A saved file becomes the latest recent one. value(0) gives an empty string for an empty
        // list, so that case fails the comparison instead of stopping the program.
        QCOMPARE(m_app->recentFiles().value(0), path);
    }

    // File > Export from the keyboard: the dialog, a format by Tab and Space, Return for
    // the file; the conversation's own file is refused with the reason shown.
    void exportDialogExportsTheChosenFormat()
    {
        const QString path = m_home.filePath(u"export.confabo"_qs);
        ConfaboDocument document = ConfaboDocument::createNew({});
        // The reply is in Hebrew, so the export has right-to-left text to handle as well.
        document.messages = u"User: hello\n\nAssistant: שלום"_qs;
        QVERIFY(!document.writeFile(path));
        m_app->openFiles({path});
        DocumentSession *session = m_app->sessions().last();
        // The shortcut below works only in an active window, and the dialog is made after the
        // first frame; showActive() waits for both.
        QQuickWindow *window = showActive(m_app->windowOf(session));
        QVERIFY(window);
        QObject *dialog = dialogOf(window, u"exportDialog"_qs);
        QTest::keyClick(window, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(dialog->property("opened").toBool());
        QObject *markdown = window->findChild<QObject *>(u"markdownChoice"_qs);
        QTRY_VERIFY(markdown->property("activeFocus").toBool());
        // The focus starts on the Markdown choice; two presses of Tab pass one stop in between and
        // land on PDF. Space then checks the focused choice, which moving there alone need not do.
        QTest::keyClick(window, Qt::Key_Tab);
        QTest::keyClick(window, Qt::Key_Tab);
        QTest::keyClick(window, Qt::Key_Space);
        QTRY_VERIFY(window->findChild<QObject *>(u"pdfChoice"_qs)->property("checked").toBool());
        QTest::keyClick(window, Qt::Key_Return);
        QObject *files = window->findChild<QObject *>(u"exportFileDialog"_qs);
        QTRY_VERIFY(files->property("visible").toBool());
        // The suggested name is that of the conversation with the suffix of the chosen format:
        // export.confabo becomes export.pdf.
        QCOMPARE(files->property("selectedFile").toUrl().fileName(), u"export.pdf"_qs);
        QMetaObject::invokeMethod(files, "close");

        // The bytes before either attempt. Compared at the end, they show that neither the refused
        // export nor the real one touched the conversation's file.
        const QByteArray before = [&] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        // The refusal is decided within the call, so its text can be read straight after it. The
        // focus returns to the chosen format a little later and is waited for.
        QMetaObject::invokeMethod(dialog, "confirm", Q_ARG(QVariant, path));
        QVERIFY(dialog->property("errorText").toString().contains(u"own file"_qs));
        QTRY_VERIFY(
            window->findChild<QObject *>(u"pdfChoice"_qs)->property("activeFocus").toBool());
        QVERIFY(!dialog->property("exporting").toBool());

        const QString out = m_home.filePath(u"export.pdf"_qs);
        // The dialog is a QML type with no C++ class to name here, so the signal is given as text.
        // The spy must exist before the export starts, or a quick export could finish unseen.
        QSignalSpy exported(dialog, SIGNAL(exported(QString)));
        QMetaObject::invokeMethod(dialog, "confirm", Q_ARG(QVariant, out));
        // wait() returns only on a new signal or after 30 seconds. Checking the spy first covers a
        // signal that came before the wait began.
        while (exported.isEmpty())
            QVERIFY(exported.wait(30000));
        QCOMPARE(exported.first().first().toString(), out);
        QTRY_VERIFY(!dialog->property("opened").toBool());
        QFile pdf(out);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        // Exporting is not an edit: the session must not ask to be saved because of it.
        QVERIFY(!session->isEdited());
    }

    // Escape while a long export runs stops it: the dialog goes, no file is left.
    void escapeStopsAnExport()
    {
        const QString path = m_home.filePath(u"long.confabo"_qs);
        ConfaboDocument document = ConfaboDocument::createNew({});
        // Long enough that the export is still running when Escape is pressed. Even turns are the
        // user's and odd ones the assistant's.
        for (int i = 0; i < 20000; ++i)
            document.messages +=
                transcriptBlock(i % 2 ? MessageRole::Assistant : MessageRole::User,
                                u"Turn %1 of a long conversation."_qs.arg(i), i == 0);
        QVERIFY(!document.writeFile(path));
        m_app->openFiles({path});
        QQuickWindow *window = showActive(m_app->windowOf(m_app->sessions().last()));
        QVERIFY(window);
        QObject *dialog = dialogOf(window, u"exportDialog"_qs);
        QMetaObject::invokeMethod(dialog, "open");
        QTRY_VERIFY(dialog->property("opened").toBool());
        window->findChild<QObject *>(u"pdfChoice"_qs)->setProperty("checked", true);
        // Watches the job itself and not the dialog, which disappears before the work has really
        // stopped.
        QSignalSpy stopped(window->findChild<QObject *>(u"exportJob"_qs), SIGNAL(cancelled()));
        const QString out = m_home.filePath(u"long.pdf"_qs);
        QMetaObject::invokeMethod(dialog, "exportTo", Q_ARG(QVariant, out));
        // Guards the meaning of the test: if nothing were running, Escape would just close an idle
        // dialog and the checks below would pass for the wrong reason.
        QVERIFY(dialog->property("exporting").toBool());
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!dialog->property("visible").toBool());
        // The files may be looked at only after this signal, since until then the job can still be
        // working on its output.
        while (stopped.isEmpty())
            QVERIFY(stopped.wait(30000));
        QVERIFY(!QFile::exists(out));
        // The pattern and the Hidden filter also find a temporary file named after the target,
        // with a leading dot or something added at the end.
        QCOMPARE(QDir(m_home.path()).entryList({u"*long.pdf*"_qs}, QDir::Files | QDir::Hidden),
                 QStringList());
    }

    void quitSavesFilesAndAsksAboutUntitled()
    {
        const QString path = m_home.filePath(u"quit.confabo"_qs);
        QVERIFY(!ConfaboDocument::createNew({}).writeFile(path));
        m_app->openFiles({path});
        DocumentSession *named = m_app->sessions().last();
        // One hour in milliseconds, so that autosave cannot write the file during the test. If the
        // text is on disk later, the quit put it there.
        named->setAutosaveDelay(60 * 60 * 1000);
        named->document()->appendMessages(u"User: saved on quit"_qs);
        DocumentSession *untitled = newUntitledWithContent();

        // Every question comes before any window closes; the file is saved meanwhile.
        QTRY_COMPARE(recoveryFiles().size(), 1);
        m_app->quit();
        QTRY_VERIFY(promptVisible(untitled));
        QCOMPARE(m_app->sessions(), (QList<DocumentSession *>{named, untitled}));
        // Read without waiting: by the time the question shows, the named file must already be
        // saved.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(ConfaboDocument::fromContents(file.readAll(), {})->messages,
                 u"User: saved on quit"_qs);

        // Cancel stops the quit and leaves every window as it was.
        QMetaObject::invokeMethod(prompt(untitled), "reject");
        QTRY_VERIFY(!promptVisible(untitled));
        // Lets a close that was queued before the Cancel run now, so that it would be noticed by
        // the comparison below.
        QCoreApplication::processEvents();
        QCOMPARE(m_app->sessions(), (QList<DocumentSession *>{named, untitled}));
        QVERIFY(m_app->windowOf(named)->isVisible());
        QCOMPARE(recoveryFiles().size(), 1);

        // Answered, the quit closes them all.
        m_app->quit();
        QTRY_VERIFY(promptVisible(untitled));
        QMetaObject::invokeMethod(prompt(untitled), "dontSaveChosen");
        QTRY_VERIFY(m_app->sessions().isEmpty());
        QCOMPARE(recoveryFiles().size(), 0);
    }

    // One window per file: Save As onto a file another window has open is refused
    // before any question, and opening it again by another name raises its window.
    void oneWindowPerFile()
    {
        const QString a = m_home.filePath(u"a.confabo"_qs);
        const QString b = m_home.filePath(u"b.confabo"_qs);
        const QString hardLink = m_home.filePath(u"a-hard.confabo"_qs);
        ConfaboDocument document = ConfaboDocument::createNew({});
        document.messages = u"User: a"_qs;
        QVERIFY(!document.writeFile(a));
        // Both files are written from one document object and differ only in their messages, so
        // nothing else in them can serve to tell the two windows apart.
        document.messages = u"User: b"_qs;
        QVERIFY(!document.writeFile(b));
        // link() fails when the new name is already taken, so a leftover from an earlier run in
        // this folder is removed first.
        QFile::remove(hardLink);
        QCOMPARE(::link(QFile::encodeName(a).constData(), QFile::encodeName(hardLink).constData()),
                 0);
        m_app->openFiles({a, b, hardLink});
        // Three paths give two windows. The hard link is the same file under a second name, which
        // comparing path texts would not reveal.
        QCOMPARE(m_app->sessions().size(), 2);
        DocumentSession *second = m_app->sessions().last();
        QQuickWindow *window = m_app->windowOf(second);

        // The path is pasted into a JavaScript string, so it must hold no double quote or
        // backslash.
        evaluate(window, u"confirmSaveTarget(\"%1\")"_qs.arg(a));
        auto *refused = dialogOf(window, u"saveRefusedDialog"_qs);
        QTRY_VERIFY(refused->property("visible").toBool());
        QVERIFY(refused->property("text").toString().contains(
            u"“a.confabo” is open in another window"));
        QVERIFY(!dialogOf(window, u"replacePrompt"_qs)->property("visible").toBool());
        QCOMPARE(window->title(), u"b.confabo"_qs);
        QFile file(a);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(ConfaboDocument::fromContents(file.readAll(), {})->messages, u"User: a"_qs);
    }

    // A file opens in the window it was closed in; an untitled window takes the
    // size of the window closed last.
    void windowsComeBackAsTheyWere()
    {
        const QString path = m_home.filePath(u"placed.confabo"_qs);
        QVERIFY(!ConfaboDocument::createNew({}).writeFile(path));
        m_app->openFiles({path});
        QQuickWindow *window = m_app->windowOf(m_app->sessions().last());
        // A window that is not yet on screen may still be placed or sized by the window system,
        // which would undo the values set below.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QSize size(760, 520);
        const QPoint place(40, 30);
        window->resize(size);
        window->setFramePosition(place);
        // The size must have arrived before the window is closed, as the closing size is the one
        // expected back.
        QTRY_COMPARE(window->size(), size);
        window->close();
        QTRY_VERIFY(m_app->sessions().isEmpty());

        m_app->newDocument();
        window = m_app->windowOf(m_app->sessions().last());
        // Compared without waiting: a new window is made at this size, 760 by 520, and not resized
        // to it later.
        QCOMPARE(window->size(), size);
        // Gives the open window a different size. The file's window must then come back at 760 by
        // 520 from its own record, and not copy the untitled window beside it.
        window->resize(600, 450);
        QTRY_COMPARE(window->size(), QSize(600, 450));
        m_app->openFiles({path});
        window = m_app->windowOf(m_app->sessions().last());
        QCOMPARE(window->size(), size);
        QCOMPARE(window->framePosition(), place);
    }

    // A save that fails at closing asks; it never keeps the window open for good.
    void failedSaveAtCloseAsks()
    {
        const QString path = m_home.filePath(u"limited.confabo"_qs);
        QVERIFY(!ConfaboDocument::createNew({}).writeFile(path));
        m_app->openFiles({path});
        DocumentSession *session = m_app->sessions().last();
        QQuickWindow *window = m_app->windowOf(session);
        session->setAutosaveDelay(60 * 60 * 1000);
        // About 100 kB of text, far over the 4096 bytes allowed below. With autosave an hour away,
        // the save at closing is the first to meet the limit.
        session->document()->appendMessages(u"User: "_qs + QString(100000, u'x'));

        {
            // The block keeps the limit alive just for the close. Beyond it other writes of the
            // test process must work again.
            const FileSizeLimit limit(4096);
            // If the limit could not be set, the save would succeed and the prompt would never
            // come; this stops the test at the true cause.
            QVERIFY(limit.isActive());
            window->close();
        }
        auto *filePrompt = dialogOf(window, u"filePrompt"_qs);
        QTRY_VERIFY(filePrompt->property("visible").toBool());
        QVERIFY(window->isVisible());
        // The prompt must give a reason the person can act on, so the general text for an unknown
        // error counts as a failure.
        QVERIFY2(!filePrompt->property("reason").toString().contains(u"Unknown error"),
                 qPrintable(filePrompt->property("reason").toString()));
        // The file can still not be saved in the person's eyes, so the prompt offers a way out;
        // taking it ends the session with no further question.
        QMetaObject::invokeMethod(filePrompt, "closeWithoutSavingChosen");
        QTRY_VERIFY(m_app->sessions().isEmpty());
    }

    // Don't Save answered for one document and Cancel for the next: the first one
    // is still there, its recovery copy too.
    void quitCancelledLaterKeepsAnEarlierDontSave()
    {
        DocumentSession *first = newUntitledWithContent();
        DocumentSession *second = newUntitledWithContent();
        // Both copies must be there first, since the last count is to show that neither was
        // removed.
        QTRY_COMPARE(recoveryFiles().size(), 2);
        m_app->quit();
        QTRY_VERIFY(promptVisible(first));
        QMetaObject::invokeMethod(prompt(first), "dontSaveChosen");
        QTRY_VERIFY(promptVisible(second));
        // The first answer is only noted. Nothing may be dropped until every document has been
        // answered for, as a later Cancel has to be able to undo it.
        QCOMPARE(m_app->sessions(), (QList<DocumentSession *>{first, second}));
        QMetaObject::invokeMethod(prompt(second), "reject");
        QTRY_VERIFY(!m_app->isQuitting());
        QCoreApplication::processEvents();
        QCOMPARE(m_app->sessions(), (QList<DocumentSession *>{first, second}));
        QCOMPARE(recoveryFiles().size(), 2);
        // After a further edit the session has to ask about saving again: the Don't Save from the
        // cancelled quit must not be remembered.
        first->document()->appendResponse(u"\n\nUser: still kept"_qs);
        QCOMPARE(first->closeStep(), DocumentSession::AskAboutSaving);
    }

    void openingRaisesOpenFilesAndReportsBadOnes()
    {
        const QString path = m_home.filePath(u"twice.confabo"_qs);
        QVERIFY(!ConfaboDocument::createNew(libraryBotSnapshots()).writeFile(path));
        // One file given as a path and as a file URL. Both must come down to the same window.
        m_app->openFiles({path, QUrl::fromLocalFile(path).toString()});
        QCOMPARE(m_app->sessions().size(), 1);
        QCOMPARE(m_app->windowOf(m_app->sessions().first())->title(), u"twice.confabo"_qs);

        const QString bad = m_home.filePath(u"bad.confabo"_qs);
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The bytes 0xff and 0xfe are never valid in UTF-8. The space after the second escape also
        // ends it; a hexadecimal digit there would be read as part of the number.
        file.write("\xff\xfe not text");
        file.close();
        QSignalSpy failed(m_app.get(), &ConfaboApp::openFailed);
        m_app->openFiles({bad, m_home.path()});
        // A damaged file and a folder each send one signal. They are counted without waiting, so
        // both must be reported before openFiles() returns.
        QCOMPARE(failed.count(), 2);
        QVERIFY(failed.at(0).at(0).toString().contains(u"bad.confabo"));
        QCOMPARE(m_app->sessions().size(), 1);

        // The front window tells both at once, in one dialog.
        QObject *dialog =
            dialogOf(m_app->windowOf(m_app->sessions().first()), u"openFailedDialog"_qs);
        QTRY_VERIFY(dialog->property("visible").toBool());
        // Each failure takes one line, so the number of lines is the number of failures. A message
        // must not contain a line break of its own.
        const QStringList lines = dialog->property("text").toString().split(u'\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.first().contains(u"bad.confabo"));

        // A later hand-off fails while that is shown: its line joins them. A web
        // address is refused, not read as a relative path.
        m_app->openFiles({u"https://example.com/chat.confabo"_qs});
        // The dialog is already open, so the new line has to be added to its text: two lines
        // become three, with the newest last.
        QTRY_COMPARE(dialog->property("text").toString().split(u'\n').size(), 3);
        const QString refused = dialog->property("text").toString().split(u'\n').last();
        QVERIFY2(refused.contains(u"https://example.com/chat.confabo"_qs) &&
                     refused.contains(u"local"_qs),
                 qPrintable(refused));
        // The failures opened nothing: the one window is still that of the good file.
        QCOMPARE(m_app->sessions().size(), 1);
    }

    // Qt's own Open dialog (no platform theme offers one here) with the Location
    // field: a typed folder is entered, a name typed after it opens that file, a
    // missing one is said in words, and a row picked with the mouse still opens.
    void openDialogTakesATypedPath()
    {
        const QDir home(QDir::homePath()); // private to the test, as is everything here
        // Makes both levels at once, typed and typed/inner, so files can be put into each.
        QVERIFY(home.mkpath(u"typed/inner"_qs));
        for (const QString &name : {u"typed/inner/chat.confabo"_qs, u"typed/picked.confabo"_qs,
                                    u"typed/button.confabo"_qs})
            QVERIFY(!ConfaboDocument::createNew({}).writeFile(home.filePath(name)));
        m_app->newDocument();
        QQuickWindow *window = showActive(m_app->windowOf(m_app->sessions().first()));
        QVERIFY(window);
        auto *dialog = window->findChild<QObject *>(u"openDialog"_qs);
        QVERIFY(dialog);
        QQuickItem *field = nullptr;
        // Looks the field up afresh at each opening and stores it in the outer variable. A failed
        // check inside a lambda leaves only the lambda, so the caller has to test for failure
        // itself.
        const auto openWithField = [&] {
            QMetaObject::invokeMethod(dialog, "open");
            QTRY_VERIFY_WITH_TIMEOUT(
                (field = window->findChild<QQuickItem *>(u"openPathField"_qs)) &&
                    field->isVisible() && field->hasActiveFocus(),
                10000);
        };
        // Sends one key press per character and then Return. The characters must exist in Latin-1,
        // as toLatin1() gives zero for others.
        const auto type = [&](const QString &text) {
            for (const QChar c : text)
                QTest::keyClick(window, c.toLatin1());
            QTest::keyClick(window, Qt::Key_Return);
        };

        openWithField();
        QVERIFY(field);
        // The tilde stands for the home folder. The message is expected to show the full path, so
        // the person sees where the file was looked for.
        type(u"~/typed/nowhere.confabo"_qs);
        auto *problem = window->findChild<QQuickItem *>(u"openPathProblem"_qs);
        QTRY_VERIFY(problem->isVisible());
        QVERIFY2(problem->property("text").toString().contains(
                     home.filePath(u"typed/nowhere.confabo"_qs)),
                 qPrintable(problem->property("text").toString()));
        QCOMPARE(m_app->sessions().size(), 1);

        // The field selected what was typed, so the next text replaces it.
        type(u"~/typed/inner"_qs);
        QTRY_COMPARE(dialog->property("currentFolder").toUrl(),
                     QUrl::fromLocalFile(home.filePath(u"typed/inner"_qs)));
        QVERIFY(!problem->isVisible());
        // Entering a folder empties the field, ready for a name inside it.
        QCOMPARE(field->property("text").toString(), QString());
        // A bare name is taken from the folder the dialog is in now, which makes this
        // typed/inner/chat.confabo.
        type(u"chat.confabo"_qs);
        QTRY_COMPARE(m_app->sessions().size(), 2);
        QCOMPARE(m_app->sessions().last()->filePath(),
                 home.filePath(u"typed/inner/chat.confabo"_qs));
        QTRY_VERIFY(!dialog->property("visible").toBool());

        // The mouse path, from the first window again: a double click on a row.
        QVERIFY(showActive(window));
        openWithField();
        // The full path this time, where the earlier steps used the tilde.
        type(home.filePath(u"typed"_qs));
        QTRY_COMPARE(dialog->property("currentFolder").toUrl(),
                     QUrl::fromLocalFile(home.filePath(u"typed"_qs)));
        auto *list = window->findChild<QQuickItem *>(u"fileDialogListView"_qs);
        QVERIFY(list);
        QQuickItem *row = nullptr;
        // Clears the result first, so that a row from an earlier folder cannot be taken for the
        // one sought. Hidden rows are passed over, since a list view may keep some for later use.
        const auto findRow = [&](const QString &name) {
            row = nullptr;
            // The rows hang off the list's content item, with no object parent.
            const auto rows = list->property("contentItem").value<QQuickItem *>()->childItems();
            for (QQuickItem *item : rows) {
                if (item->isVisible() && item->property("file").toUrl().fileName() == name)
                    row = item;
            }
            // A row of no height has not been laid out yet, and a click on its centre would miss
            // it.
            return row != nullptr && row->height() > 0;
        };
        // The mouse functions take window coordinates, and an item's scene coordinates are just
        // that.
        const auto centre = [](QQuickItem *item) {
            return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        };
        QTRY_VERIFY(findRow(u"picked.confabo"_qs));
        // Something typed and left there gives way to the row picked after it.
        for (const QChar c : u"junk"_qs)
            QTest::keyClick(window, c.toLatin1());
        QTest::mouseDClick(window, Qt::LeftButton, {}, centre(row));
        QTRY_COMPARE(m_app->sessions().size(), 3);
        QCOMPARE(m_app->sessions().last()->filePath(), home.filePath(u"typed/picked.confabo"_qs));

        // In the inner folder, a row picked, then text typed into the field after it.
        const auto pickThenType = [&](const QString &typed) {
            QVERIFY(showActive(window));
            openWithField();
            type(u"~/typed/inner"_qs);
            QTRY_VERIFY(findRow(u"chat.confabo"_qs));
            // The order matters: the row is picked first and the field clicked after it, so the
            // text typed next is the latest choice and has to win over the row.
            QTest::mouseClick(window, Qt::LeftButton, {}, centre(row));
            QTest::mouseClick(window, Qt::LeftButton, {}, centre(field));
            QTRY_VERIFY(field->hasActiveFocus());
            for (const QChar c : typed)
                QTest::keyClick(window, c.toLatin1());
        };

        // A path typed after a row was picked is what the Open button opens.
        pickThenType(home.filePath(u"typed/button.confabo"_qs));
        // The checks in the lambda cannot end this function. Without this test it would go on with
        // a dialog in an unknown state.
        if (QTest::currentTestFailed())
            return;
        QQuickItem *open = nullptr;
        // The button is found by its visible text, compared whole, so a menu entry such as
        // "&Open..." does not match.
        const auto buttons = window->findChildren<QQuickItem *>();
        for (QQuickItem *button : buttons) {
            if (button->inherits("QQuickAbstractButton") && button->isVisible() &&
                button->property("text").toString() == u"Open")
                open = button;
        }
        QVERIFY(open);
        QTRY_VERIFY(open->isEnabled());
        QTest::mouseClick(window, Qt::LeftButton, {}, centre(open));
        QTRY_COMPARE(m_app->sessions().size(), 4);
        QCOMPARE(m_app->sessions().last()->filePath(), home.filePath(u"typed/button.confabo"_qs));

        // Open on a missing typed name brings the dialog back, saying so.
        pickThenType(u"gone.confabo"_qs);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(open->isVisible() && open->isEnabled());
        QTest::mouseClick(window, Qt::LeftButton, {}, centre(open));
        // Waits for both, because the click first closes the dialog and the failed lookup then
        // brings it back.
        QTRY_VERIFY(problem->isVisible() && dialog->property("visible").toBool());
        QVERIFY(problem->property("text").toString().contains(u"gone.confabo"_qs));
        // The text stays in the field so that it can be corrected, unlike a folder name, which is
        // cleared once entered.
        QCOMPARE(field->property("text").toString(), u"gone.confabo"_qs);
        // Still four: the untitled window and the files chat, picked and button. The failed name
        // added none.
        QCOMPARE(m_app->sessions().size(), 4);
    }

    void openFailuresBeforeAnyWindowShowInTheFirstOne()
    {
        // Opened before its window first shows, the prompt's width once chased
        // itself; a long name makes the text wrap.
        QTest::failOnWarning(QRegularExpression(u"[Bb]inding loop"_qs));
        // Six times 26 characters give 156 before the file name, enough to make the text wrap. The
        // failure is reported while there is no window to show it in.
        m_app->openFiles({m_home.filePath(u"a rather long folder name/"_qs.repeated(6) +
                                          u"missing.confabo"_qs)});
        // A failed opening must not leave an empty window behind. The message is kept until
        // newDocument() brings a window that can show it.
        QVERIFY(m_app->sessions().isEmpty());
        m_app->newDocument();
        QObject *dialog =
            dialogOf(m_app->windowOf(m_app->sessions().first()), u"openFailedDialog"_qs);
        QTRY_VERIFY(dialog->property("visible").toBool());
        QVERIFY(dialog->property("text").toString().contains(u"missing.confabo"));
        // OK is the default: Return closes it.
        QTRY_VERIFY(dialog->property("opened").toBool());
        QTest::keyClick(m_app->windowOf(m_app->sessions().first()), Qt::Key_Return);
        QTRY_VERIFY(!dialog->property("visible").toBool());
    }

    void recoveryReportsADamagedCopyOnceAndDropsAnEmptyOne()
    {
        // cleanup() removes the folder after each test, so it has to be made again before files
        // are put into it.
        QVERIFY(QDir().mkpath(ConfaboApp::recoveryFolder()));
        auto put = [](const QString &name, const QByteArray &bytes) {
            QFile file(QDir(ConfaboApp::recoveryFolder()).filePath(name));
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        };
        QVERIFY(put(u"a.confabo"_qs,
                    ConfaboDocument{{}, QUuid::createUuid(), u"User: back"_qs}.encode()));
        // An empty copy has nothing to restore. It is expected to vanish without a word, in
        // contrast to the damaged one below.
        QVERIFY(put(u"b.confabo"_qs, QByteArray()));
        QVERIFY(put(u"c.confabo"_qs, "\xff\xfe not text"));

        QSignalSpy failed(m_app.get(), &ConfaboApp::openFailed);
        // The result is the number of documents brought back: one of three.
        QCOMPARE(m_app->restoreRecoveredDocuments(), 1);
        QCOMPARE(m_app->sessions().size(), 1);
        QCOMPARE(m_app->sessions().first()->document()->messages(), u"User: back"_qs);
        // Only the damaged copy is reported.
        QCOMPARE(failed.count(), 1);
        // Only the restored copy stays here: the empty one was deleted and the damaged one moved
        // to the subfolder.
        QCOMPARE(recoveryFiles(), QStringList{u"a.confabo"_qs});

        // The next start neither shows the damaged copy again nor loses it.
        m_app->sessions().first()->discard();
        // The second call stands for the next start. The restored document was discarded just
        // before, so nothing is left to bring back, and the failure count stays at one.
        QCOMPARE(m_app->restoreRecoveredDocuments(), 0);
        QCOMPARE(failed.count(), 1);
        QVERIFY(QFile::exists(ConfaboApp::recoveryFolder() + u"/damaged/c.confabo"_qs));
    }

    void botsAndSettingsWindowsAreSingle()
    {
        m_app->showBotsWindow();
        m_app->showBotsWindow();
        m_app->showSettingsWindow();
        QStringList titles;
        // Hidden windows are in this list too, so only visible ones are counted.
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            if (window->isVisible())
                titles.append(window->title());
        }
        QCOMPARE(titles.count(u"Bots"_qs), 1);
        QCOMPARE(titles.count(u"Settings"_qs), 1);
    }

    // The app's commands reach it from the bots and settings windows too, with no
    // conversation window open.
    void commandsWorkFromEveryWindow_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QKeyCombination>("keys");
        QTest::addColumn<QString>("effect");
        // The effect tells the test what to check, and some effects carry a value: the font size
        // after "zoom" or the window title after "shows". Starting at 15, one step in gives 16 and
        // one step out gives 14.
        for (const QString window : {u"Bots"_qs, u"Settings"_qs}) {
            const QByteArray name = window.toLatin1();
            QTest::addRow("%s: new", name.data()) << window << (Qt::CTRL | Qt::Key_N) << u"new"_qs;
            QTest::addRow("%s: open", name.data())
                << window << (Qt::CTRL | Qt::Key_O) << u"open"_qs;
            QTest::addRow("%s: zoom in", name.data())
                << window << (Qt::CTRL | Qt::Key_Equal) << u"zoom 16"_qs;
            QTest::addRow("%s: zoom out", name.data())
                << window << (Qt::CTRL | Qt::Key_Minus) << u"zoom 14"_qs;
            QTest::addRow("%s: reset zoom", name.data())
                << window << (Qt::CTRL | Qt::Key_0) << u"zoom 15"_qs;
            QTest::addRow("%s: close", name.data())
                << window << (Qt::CTRL | Qt::Key_W) << u"closed"_qs;
        }
        QTest::addRow("Bots: settings")
            << u"Bots"_qs << (Qt::CTRL | Qt::Key_Comma) << u"shows Settings"_qs;
        QTest::addRow("Settings: manage bots")
            << u"Settings"_qs << (Qt::CTRL | Qt::Key_B) << u"shows Bots"_qs;
    }
    void commandsWorkFromEveryWindow()
    {
        QFETCH(QString, window);
        QFETCH(QKeyCombination, keys);
        QFETCH(QString, effect);
        Preferences *preferences = Preferences::instance();
        // Reset Zoom has something to reset.
        preferences->setFontSize(effect == u"zoom 15" ? 18 : 15);
        // The font size lives in the shared preferences, so it must be put back even after a
        // failed check. The windows are closed as well, because a visible one would be found by
        // its title in a later row.
        const auto restore = qScopeGuard([&] {
            preferences->setFontSize(Preferences::defaultFontSize);
            for (const QString title : {u"Bots"_qs, u"Settings"_qs}) {
                if (QQuickWindow *shown = windowTitled(title))
                    shown->close();
            }
        });
        QQuickWindow *front = showToolWindow(window);
        QVERIFY(front);

        QTest::keyClick(front, keys.key(), keys.keyboardModifiers());
        if (effect == u"new") {
            // No conversation was open before, so one session is exactly what the key made, and it
            // is there by the time the key press returns.
            QCOMPARE(m_app->sessions().size(), 1);
        } else if (effect == u"open") {
            auto *dialog = dialogOf(front, u"openDialog"_qs);
            QVERIFY(dialog);
            QTRY_VERIFY(dialog->property("visible").toBool());
            QMetaObject::invokeMethod(dialog, "reject");
        } else if (effect.startsWith(u"zoom ")) {
            // Drops the five characters of "zoom ", which turns "zoom 16" into 16. The last branch
            // does the same with the six characters of "shows ".
            QCOMPARE(preferences->fontSize(), effect.mid(5).toDouble());
        } else if (effect == u"closed") {
            QTRY_VERIFY(!front->isVisible());
        } else {
            QTRY_VERIFY(windowTitled(effect.mid(6)));
        }
    }

    // Edit ▸ Find... and Copy Conversation reach the window's find bar and clipboard.
    void editMenuFindsAndCopies()
    {
        m_app->newDocument();
        QQuickWindow *window = m_app->windowOf(m_app->sessions().first());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(waitForMenus(window));
        // Searches the second menu, Edit, for an action with exactly this text, ampersand
        // included, and runs it. The result is false when there is none, so a renamed entry fails
        // here and not in a later wait.
        const auto trigger = [window](const QString &text) {
            return evaluate(window, uR"((function() {
                const menu = menuBar.menuAt(1)
                for (let i = 0; i < menu.count; ++i) {
                    const action = menu.actionAt(i)
                    if (action && action.text === "%1") { action.trigger(); return true }
                }
                return false
            })())"_qs.arg(text))
                .toBool();
        };
        QVERIFY(trigger(u"&Find..."_qs));
        QTRY_VERIFY(evaluate(window, u"content.findBar.visible"_qs).toBool());
        QTRY_VERIFY(evaluate(window, u"content.findBar.field.activeFocus"_qs).toBool());
        m_app->sessions().first()->document()->appendResponse(u"User: hello"_qs);
        // A known text goes in first, so that the check cannot pass on something copied earlier.
        QGuiApplication::clipboard()->setText(u"before"_qs);
        QVERIFY(trigger(u"Copy Co&nversation"_qs));
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), u"User: hello"_qs);
        // Both copies say so, as the bots window does, and the notice goes again.
        const auto notice = [window] {
            return evaluate(window,
                            u"content.copiedToast.shown ? content.copiedToast.message : ''"_qs)
                .toString();
        };
        QTRY_COMPARE(notice(), u"Copied to clipboard"_qs);
        // Waits for the notice to disappear before the second copy, or the old notice would be
        // taken for the new one.
        QTRY_COMPARE(notice(), QString());
        QGuiApplication::clipboard()->setText(u"before"_qs);
        evaluate(window, u"content.messageList.copyMessageRequested(0)"_qs);
        // Copying one message gives its text alone, while copying the conversation gave "User:
        // hello" with the speaker's label.
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), u"hello"_qs);
        QTRY_COMPARE(notice(), u"Copied to clipboard"_qs);
    }

    // F10 opens the first menu with its first entry highlighted, in every window
    // with a menu bar.
    void f10OpensTheMenuBar_data()
    {
        // An empty name stands for a conversation window, which has no fixed title to look it up
        // by.
        QTest::addColumn<QString>("window");
        QTest::addRow("conversation") << QString();
        QTest::addRow("bots") << u"Bots"_qs;
    }
    void f10OpensTheMenuBar()
    {
        QFETCH(QString, window);
        m_app->newDocument();
        QQuickWindow *shown = window.isEmpty()
                                  ? showActive(m_app->windowOf(m_app->sessions().first()))
                                  : showToolWindow(window);
        QVERIFY(shown);
        QTest::keyClick(shown, Qt::Key_F10);
        QTRY_VERIFY(evaluate(shown, u"menuBar.menuAt(0).opened"_qs).toBool());
        // Index 0 is the first entry; a menu with nothing highlighted has -1.
        QTRY_COMPARE(evaluate(shown, u"menuBar.menuAt(0).currentIndex"_qs).toInt(), 0);
        QTest::keyClick(shown, Qt::Key_Escape);
        QTRY_VERIFY(!evaluate(shown, u"menuBar.menuAt(0).visible"_qs).toBool());
    }

    void menusShowTheirShortcuts()
    {
        // Standard keys differ between desktops, so the expected text is computed in the same way
        // for the platform at hand. Shortcuts fixed by the app are written out.
        const auto text = [](QKeySequence::StandardKey key) {
            return QKeySequence(key).toString(QKeySequence::NativeText);
        };
        // What both windows share. Each window's own entries are added to a copy of it.
        QMap<QString, QString> common{{u"&New"_qs, text(QKeySequence::New)},
                                      {u"&Open..."_qs, text(QKeySequence::Open)},
                                      {u"&Close"_qs, u"Ctrl+W"_qs},
                                      {u"Se&ttings..."_qs, u"Ctrl+,"_qs},
                                      {u"&Quit"_qs, u"Ctrl+Q"_qs},
                                      {u"Zoom &In"_qs, u"Ctrl++"_qs},
                                      {u"Zoom &Out"_qs, u"Ctrl+-"_qs},
                                      {u"&Reset Zoom"_qs, u"Ctrl+0"_qs},
                                      {u"Manage Bots..."_qs, u"Ctrl+B"_qs},
                                      {u"F&ind in Conversations..."_qs, u"Ctrl+Shift+F"_qs}};

        QMap<QString, QString> bots = common;
        bots.insert(u"&Undo Delete"_qs, text(QKeySequence::Undo));
        bots.insert(u"Cu&t"_qs, text(QKeySequence::Cut));
        bots.insert(u"&Copy"_qs, text(QKeySequence::Copy));
        bots.insert(u"&Paste"_qs, text(QKeySequence::Paste));
        bots.insert(u"Select &All"_qs, text(QKeySequence::SelectAll));
        QQuickWindow *botsWindow = showToolWindow(u"Bots"_qs);
        QVERIFY(botsWindow);
        // Whole maps are compared, so an entry that gains or loses a shortcut fails as well as one
        // whose shortcut is wrong.
        QCOMPARE(shownShortcuts(botsWindow), bots);
        botsWindow->close();

        m_app->newDocument();
        QMap<QString, QString> conversation = common;
        conversation.insert(u"&Save"_qs, text(QKeySequence::Save));
        conversation.insert(u"Save &As..."_qs, u"Ctrl+Shift+S"_qs);
        conversation.insert(u"&Export..."_qs, u"Ctrl+Shift+E"_qs);
        conversation.insert(u"&Find..."_qs, text(QKeySequence::Find));
        const QList<std::pair<QString, QKeySequence::StandardKey>> edit{
            {u"&Undo"_qs, QKeySequence::Undo},   {u"&Redo"_qs, QKeySequence::Redo},
            {u"Cu&t"_qs, QKeySequence::Cut},     {u"&Copy"_qs, QKeySequence::Copy},
            {u"&Paste"_qs, QKeySequence::Paste}, {u"Select &All"_qs, QKeySequence::SelectAll}};
        for (const auto &[entry, key] : edit)
            conversation.insert(entry, text(key));
        QQuickWindow *window = m_app->windowOf(m_app->sessions().first());
        QVERIFY(waitForMenus(window));
        QCOMPARE(shownShortcuts(window), conversation);
    }

    // Ctrl+Z in the bots window brings a deleted bot back.
    void undoDeleteInTheBotsWindow()
    {
        QQuickWindow *window = showToolWindow(u"Bots"_qs);
        QVERIFY(window);
        auto *view = window->property("view").value<QQuickItem *>();
        auto *controller = view->property("controller").value<QObject *>();
        // A new bot becomes the selected one, which is how its id is learned. Deleting this one
        // leaves the seeded bot alone.
        QVERIFY(QMetaObject::invokeMethod(controller, "addBot"));
        const QString added = controller->property("selectedBotId").toString();
        QVERIFY(QMetaObject::invokeMethod(controller, "deleteBot", Q_ARG(QString, added)));
        QVERIFY(controller->property("selectedBotId").toString() != added);
        QVERIFY(controller->property("canUndoDelete").toBool());

        // The list takes the focus so that Ctrl+Z reaches the window's command; a text field would
        // use the key to undo typing.
        view->property("list").value<QQuickItem *>()->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(controller->property("selectedBotId").toString(), added);
        QVERIFY(!controller->property("canUndoDelete").toBool());
        // Deletes the restored bot again. The library is shared by the whole run, and another test
        // expects it to hold a single bot.
        QVERIFY(QMetaObject::invokeMethod(controller, "deleteBot", Q_ARG(QString, added)));
        window->close();
    }

    // A menu opened with the mouse and closed with Escape leaves its title plain
    // and the keyboard where it was.
    void escapeLetsGoOfTheMenuBar()
    {
        QQuickWindow *window = showToolWindow(u"Bots"_qs);
        QVERIFY(window);
        auto *list =
            window->property("view").value<QQuickItem *>()->property("list").value<QQuickItem *>();
        // A known place for the focus, which is checked again after the menu has closed.
        list->forceActiveFocus();
        auto *title = evaluate(window, u"menuBar.itemAt(0)"_qs).value<QQuickItem *>();
        QVERIFY(title);
        const QPoint centre =
            title->mapToScene(QPointF(title->width() / 2, title->height() / 2)).toPoint();
        // Over the title first, as a pointer gets there.
        QTest::mouseMove(window, centre - QPoint(0, 2));
        QTest::mouseMove(window, centre);
        QTest::mouseClick(window, Qt::LeftButton, {}, centre);
        QTRY_VERIFY(evaluate(window, u"menuBar.menuAt(0).visible"_qs).toBool());
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!evaluate(window, u"menuBar.menuAt(0).visible"_qs).toBool());
        // The pointer leaves the title first, as hovering alone would highlight it.
        QTest::mouseMove(window, QPoint(window->width() / 2, window->height() / 2));
        QTRY_VERIFY(!title->property("highlighted").toBool());
        QTRY_VERIFY(list->hasActiveFocus());
        window->close();
    }

    // The first frame makes none of the menu entries, questions or dialogs, which
    // cost it much and show on it nowhere; they come right after it.
    void firstFrameLeavesMenusAndDialogsForLater()
    {
        m_app->newDocument();
        QQuickWindow *window = m_app->windowOf(m_app->sessions().first());
        // A direct lookup, because dialogOf() would wait until the prompt is made. Nothing that
        // runs the event loop may come between newDocument() and this line.
        QVERIFY(!window->findChild<QObject *>(u"closePrompt"_qs));
        // The menu itself is already in the bar, but with no entries in it.
        QCOMPARE(evaluate(window, u"menuBar.menuAt(0).count"_qs).toInt(), 0);
        QVERIFY(dialogOf(window, u"closePrompt"_qs));
        QTRY_VERIFY(evaluate(window, u"menuBar.menuAt(0).count"_qs).toInt() > 0);
    }

    // Keys pressed as the window appears, before its first frame and its menus: the
    // text reaches the field, a command's key runs, a menu's letter opens it full.
    void keysAsTheWindowAppearsAreKept()
    {
        Preferences *preferences = Preferences::instance();
        preferences->setFontSize(15);
        const auto restore =
            qScopeGuard([preferences] { preferences->setFontSize(Preferences::defaultFontSize); });
        m_app->newDocument();
        QQuickWindow *window = m_app->windowOf(m_app->sessions().first());
        // Makes sure the keys below really come early. Once the menus exist, the test would no
        // longer cover what it is about.
        QVERIFY(!evaluate(window, u"menuBar.menusMade"_qs).toBool());
        QTest::keyClick(window, 'h');
        QTest::keyClick(window, 'i');
        QTest::keyClick(window, Qt::Key_Equal, Qt::ControlModifier);
        // The menu cannot open yet, so this press has to be remembered until its entries are made.
        QTest::keyClick(window, Qt::Key_E, Qt::AltModifier);
        // Exactly "hi": the letter pressed with Alt and the key of the zoom command must not end
        // up in the text.
        QCOMPARE(evaluate(window, u"content.messageField.textArea.text"_qs).toString(), u"hi"_qs);
        QVERIFY(preferences->fontSize() > 15);
        QTRY_VERIFY(evaluate(window, u"menuBar.menusMade"_qs).toBool());
        QTRY_VERIFY(evaluate(window, u"menuBar.menuAt(1).opened"_qs).toBool());
        // The menu opened late must still have its first entry highlighted, as when it is opened
        // in a window that has long been ready.
        QCOMPARE(
            evaluate(window, u"menuBar.menuAt(1).itemAt(menuBar.menuAt(1).currentIndex).text"_qs)
                .toString(),
            u"&Undo"_qs);
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!evaluate(window, u"menuBar.menuAt(1).visible"_qs).toBool());
    }

    // Alt and a title's letter open its menu with the keyboard in it: Down moves
    // through the entries instead of closing the menu, Return runs one.
    void menuOpenedFromTheKeyboardTakesIt()
    {
        m_app->newDocument();
        QQuickWindow *window = m_app->windowOf(m_app->sessions().first());
        QVERIFY(QTest::qWaitForWindowActive(window));
        qWarning() << "DBG made" << evaluate(window, u"menuBar.menusMade"_qs);
        QTest::keyClick(window, Qt::Key_E, Qt::AltModifier);
        qWarning() << "DBG made" << evaluate(window, u"menuBar.menusMade"_qs)
                   << evaluate(window, u"menuBar.menuAt(1).visible"_qs);
        QTRY_VERIFY(evaluate(window, u"menuBar.menuAt(1).opened"_qs).toBool());
        // The text of the highlighted entry, or an empty string when there is none. The function
        // in the script lets the menu be named once.
        const auto current = [window] {
            return evaluate(window,
                            u"(function(menu) { const item = menu.itemAt(menu.currentIndex); "
                            u"return item ? item.text : '' })(menuBar.menuAt(1))"_qs)
                .toString();
        };
        // The limit of 12 presses ends the search if Find... is never reached, and the comparison
        // below then fails instead of the loop running forever.
        for (int down = 0; down < 12 && current() != u"&Find..."_qs; ++down) {
            QTest::keyClick(window, Qt::Key_Down);
            QVERIFY2(evaluate(window, u"menuBar.menuAt(1).visible"_qs).toBool(),
                     "Down closed the menu");
        }
        QCOMPARE(current(), u"&Find..."_qs);
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(!evaluate(window, u"menuBar.menuAt(1).visible"_qs).toBool());
        QTRY_VERIFY(evaluate(window, u"content.findBar.field.activeFocus"_qs).toBool());
    }

    // The keys of a menu opened with Alt and E: which menu is open after them and
    // which of its entries is highlighted.
    void menuKeysMoveAsOnTheDesktop_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("current");
        const QString edit = u"menuBar.menuAt(1)"_qs;
        // Each row starts in Edit with its first entry, Undo, highlighted, so one press of Up has
        // to wrap round.
        QTest::addRow("Up wraps to the last")
            << QList<int>{Qt::Key_Up} << edit << u"Copy Co&nversation"_qs;
        QTest::addRow("Down wraps to the first")
            << QList<int>{Qt::Key_Up, Qt::Key_Down} << edit << u"&Undo"_qs;
        // From Undo, Down goes to Redo and Down again to Cut beyond the separator. Up must then
        // land on Redo and not stop on the separator.
        QTest::addRow("Up steps over a separator")
            << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up} << edit << u"&Redo"_qs;
        QTest::addRow("End") << QList<int>{Qt::Key_End} << edit << u"Copy Co&nversation"_qs;
        QTest::addRow("Home") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Home} << edit
                              << u"&Undo"_qs;
        QTest::addRow("Right to the next menu")
            << QList<int>{Qt::Key_Right} << u"menuBar.menuAt(2)"_qs << u"Zoom &In"_qs;
        QTest::addRow("Left to the previous menu")
            << QList<int>{Qt::Key_Left} << u"menuBar.menuAt(0)"_qs << u"&New"_qs;
        // Left goes to the File menu and R opens its submenu. menuAt() counts all entries, so 2 is
        // the third one, after New and Open.
        QTest::addRow("a letter opens its submenu")
            << QList<int>{Qt::Key_Left, Qt::Key_R} << u"menuBar.menuAt(0).menuAt(2)"_qs
            << u"keys.confabo"_qs;
    }
    void menuKeysMoveAsOnTheDesktop()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QString, menu);
        QFETCH(QString, current);
        // A file of its own, so that Open Recent has an entry.
        QQuickWindow *window = m_app.openConversation(m_home.filePath(u"keys.confabo"_qs));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowActive(window));

        QTest::keyClick(window, Qt::Key_E, Qt::AltModifier);
        QTRY_VERIFY(evaluate(window, u"menuBar.menuAt(1).opened"_qs).toBool());
        for (int key : keys)
            QTest::keyClick(window, Qt::Key(key));
        // Waits on the menu in which the keys should end up, because a submenu or neighbouring
        // menu finishes opening after the last key press.
        QTRY_VERIFY(evaluate(window, menu + u".opened"_qs).toBool());
        const QString shown =
            evaluate(window, u"(function(menu) { const item = menu.itemAt(menu.currentIndex); "
                             u"return item ? item.text : '' })(%1)"_qs.arg(menu))
                .toString();
        QCOMPARE(shown, current);
    }

    // A menu opened with a click and closed with Escape, the pointer still on its
    // title, leaves the bar ready: one click on another title opens that menu.
    // (Without hover events here the bar never went wrong; this guards the path.)
    void clickAfterEscapeOpensTheNextMenu()
    {
        m_app->newDocument();
        QQuickWindow *window = m_app->windowOf(m_app->sessions().last());
        QVERIFY(QTest::qWaitForWindowActive(window));
        // The centre of a title in window coordinates. A missing title gives the point 0, 0.
        const auto title = [window](int index) {
            auto *item =
                evaluate(window, u"menuBar.itemAt(%1)"_qs.arg(index)).value<QQuickItem *>();
            return item ? item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint()
                        : QPoint();
        };
        QTest::mouseMove(window, title(0));
        QTest::mouseClick(window, Qt::LeftButton, {}, title(0));
        QTRY_VERIFY(evaluate(window, u"menuBar.menuAt(0).opened"_qs).toBool());
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!evaluate(window, u"menuBar.menuAt(0).visible"_qs).toBool());
        // The pointer goes straight from the first title to the third while no menu is open, and a
        // single click must be enough there.
        QTest::mouseMove(window, title(2));
        QTest::mouseClick(window, Qt::LeftButton, {}, title(2));
        QTRY_VERIFY(evaluate(window, u"menuBar.menuAt(2).opened"_qs).toBool());
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!evaluate(window, u"menuBar.menuAt(2).visible"_qs).toBool());
        for (DocumentSession *session : m_app->sessions())
            session->discard();
    }

    // Opened with Alt, a menu highlights its first entry that can be chosen: the bots
    // window's Edit menu starts with Undo Delete, disabled until a bot is deleted.
    void menuFromTheKeyboardHighlightsAnEnabledEntry()
    {
        QQuickWindow *window = showToolWindow(u"Bots"_qs);
        QVERIFY(window);
        // The case needs a disabled first entry. A bot deleted in an earlier test does not matter
        // here, since the app and its undo state are new.
        QVERIFY(!evaluate(window, u"menuBar.menuAt(1).itemAt(0).enabled"_qs).toBool());
        QTest::keyClick(window, Qt::Key_E, Qt::AltModifier);
        QTRY_VERIFY(evaluate(window, u"menuBar.menuAt(1).opened"_qs).toBool());
        const QString current = u"menuBar.menuAt(1).itemAt(menuBar.menuAt(1).currentIndex)"_qs;
        QVERIFY(evaluate(window, current + u".enabled"_qs).toBool());
        QCOMPARE(evaluate(window, current + u".text"_qs).toString(), u"Cu&t"_qs);
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!evaluate(window, u"menuBar.menuAt(1).visible"_qs).toBool());
        window->close();
    }

    // Edit's entries, run by their letters while the menu holds the keyboard, act
    // on the message field that had it before.
    void editEntriesActOnTheMessageField()
    {
        m_app->newDocument();
        QQuickWindow *window = m_app->windowOf(m_app->sessions().first());
        QVERIFY(QTest::qWaitForWindowActive(window));
        auto *field = evaluate(window, u"content.messageField.textArea"_qs).value<QQuickItem *>();
        QVERIFY(field);
        field->forceActiveFocus();
        // The string view leaves out the closing zero of the literal, so only the letters are
        // typed.
        for (const char letter : std::string_view("hello world"))
            QTest::keyClick(window, letter);
        QCOMPARE(field->property("text").toString(), u"hello world"_qs);
        // Opens Edit with Alt+E and presses the letter underlined in the entry: a for Select All,
        // t for Cut, p for Paste, u for Undo, r for Redo. It returns only once the menu has
        // closed, so the result can be read at once.
        const auto run = [window](char letter) {
            QTest::keyClick(window, Qt::Key_E, Qt::AltModifier);
            QTRY_VERIFY(evaluate(window, u"menuBar.menuAt(1).opened"_qs).toBool());
            QTest::keyClick(window, letter);
            QTRY_VERIFY(!evaluate(window, u"menuBar.menuAt(1).visible"_qs).toBool());
        };
        // The steps build on each other: Cut needs this selection, Paste needs what Cut put on the
        // clipboard, Undo takes back the paste and Redo repeats it. They cannot be reordered.
        run('a');
        QCOMPARE(field->property("selectedText").toString(), u"hello world"_qs);
        QGuiApplication::clipboard()->setText(u"before"_qs);
        run('t');
        QCOMPARE(field->property("text").toString(), QString());
        QCOMPARE(QGuiApplication::clipboard()->text(), u"hello world"_qs);
        run('p');
        QCOMPARE(field->property("text").toString(), u"hello world"_qs);
        run('u');
        QCOMPARE(field->property("text").toString(), QString());
        run('r');
        QCOMPARE(field->property("text").toString(), u"hello world"_qs);
        QTRY_VERIFY(field->hasActiveFocus());
    }

    // Choosing in Open Recent closes the submenu and the menu it was chosen from,
    // though the entries are rebuilt from the list the choice changes.
    void recentEntryClosesItsMenus_data()
    {
        QTest::addColumn<int>("key");
        QTest::addRow("a file") << int(Qt::Key_Down);
        QTest::addRow("Clear Menu") << int(Qt::Key_End);
    }
    void recentEntryClosesItsMenus()
    {
        QFETCH(int, key);
        QStringList paths;
        // Plain text is enough for a file that only has to open as a conversation.
        for (const QString &name : {u"earlier.confabo"_qs, u"later.confabo"_qs}) {
            paths << m_home.filePath(name);
            QFile file(paths.last());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("User: hello");
        }
        m_app->openFiles({paths[0]});
        QTRY_COMPARE(m_app->sessions().size(), 1);
        // The first file is closed again, so it is in the recent list but has no window. Choosing
        // it then has to add a session instead of raising a window.
        m_app->windowOf(m_app->sessions().first())->close();
        QTRY_COMPARE(m_app->sessions().size(), 0);
        m_app->openFiles({paths[1]});
        QTRY_COMPARE(m_app->sessions().size(), 1);
        QQuickWindow *window = m_app->windowOf(m_app->sessions().first());
        QVERIFY(QTest::qWaitForWindowActive(window));

        // As a person does it: Alt+F, down to Open Recent, into it, then the entry.
        QTest::keyClick(window, Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(evaluate(window, u"menuBar.menuAt(0).opened"_qs).toBool());
        QTest::keyClick(window, Qt::Key_Down);
        QTest::keyClick(window, Qt::Key_Down);
        QTest::keyClick(window, Qt::Key_Right);
        QTRY_VERIFY(evaluate(window, u"menuBar.menuAt(0).menuAt(2).opened"_qs).toBool());
        // The submenu opens on its newest entry, later.confabo. Down moves to earlier.confabo, and
        // End moves to the last entry, Clear Menu.
        QTest::keyClick(window, Qt::Key(key));
        QTest::keyClick(window, Qt::Key_Return);
        if (key == Qt::Key_Down) {
            QTRY_COMPARE(m_app->sessions().size(), 2);
            QCOMPARE(m_app->sessions().last()->filePath(), paths[0]);
        } else {
            QTRY_VERIFY(m_app->recentFiles().isEmpty());
        }
        QTRY_VERIFY(!evaluate(window, u"menuBar.menuAt(0).menuAt(2).visible"_qs).toBool());
        QTRY_VERIFY(!evaluate(window, u"menuBar.menuAt(0).visible"_qs).toBool());
    }

    // The bots window at its default size and at a large desktop font: the
    // editor's buttons on screen whole, without scrolling.
    void botsWindowShowsTheEditorWhole_data()
    {
        QTest::addColumn<double>("fontScale");
        QTest::addRow("desktop font at 100 percent") << 1.0;
        QTest::addRow("desktop font at 160 percent") << 1.6;
    }
    void botsWindowShowsTheEditorWhole()
    {
        QFETCH(double, fontScale);
        // Set before the window is made, so that it is laid out with the larger font, and held
        // until the test ends.
        const ScopedFontScale largerFont(fontScale);

        QQuickWindow *window = showToolWindow(u"Bots"_qs);
        QVERIFY(window);
        // The default size is the same at both scales, so at 160 percent the larger controls have
        // to fit into the same space.
        QCOMPARE(window->size(), QSize(760, 520));
        auto *view = window->property("view").value<QQuickItem *>();
        QVERIFY(view);
        // The editor comes after the window itself. Once its delete button exists, the other
        // controls can be looked up without waiting.
        QTRY_VERIFY(view->findChild<QQuickItem *>(u"deleteButton"_qs));
        const QRectF shown(QPointF(), window->size());
        for (const QString &name :
             {u"addBotButton"_qs, u"nameField"_qs, u"modelRow"_qs, u"systemPromptArea"_qs,
              u"duplicateButton"_qs, u"exportButton"_qs, u"deleteButton"_qs}) {
            auto *control = view->findChild<QQuickItem *>(name);
            QVERIFY2(control, qPrintable(name));
            QRectF rect =
                control->mapRectToScene(QRectF(0, 0, control->width(), control->height()));
            // Clipped by every ancestor that clips, as the scroll area's viewport does.
            QRectF visible = shown;
            for (QQuickItem *up = control->parentItem(); up; up = up->parentItem()) {
                // Cuts the visible area down to each clipping ancestor. A button scrolled below
                // the edge of its viewport fails the check below, even if it lies within the
                // window's own bounds.
                if (up->clip())
                    visible &= up->mapRectToScene(QRectF(0, 0, up->width(), up->height()));
            }
            QVERIFY2(visible.contains(rect), qPrintable(name));
            // A control narrower than its content would cut its text short. Half a pixel is
            // allowed for rounding: 80.4 wanted in a width of 80 passes, 81 does not.
            QVERIFY2(control->implicitWidth() <= control->width() + 0.5, qPrintable(name));
        }
        window->close();
    }

    void botsMenuListsTheSavedLibrary()
    {
        const QVariantList items = m_app->libraryBotsForMenu();
        // The library was seeded with one bot, and the tests that add bots delete them again.
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().toMap().value(u"name"_qs).toString(), u"Minglet"_qs);
    }

    void replyOnItsWayAsksBeforeClosing_data()
    {
        // The answer is the name of the prompt's method to call, except for Return, which is
        // pressed as a key.
        QTest::addColumn<bool>("quitting");
        QTest::addColumn<QString>("answer");
        QTest::addRow("quit, wait for the reply") << true << u"accept"_qs;
        QTest::addRow("quit now") << true << u"closeNowChosen"_qs;
        QTest::addRow("quit, cancel") << true << u"reject"_qs;
        QTest::addRow("last window, wait for the reply") << false << u"accept"_qs;
        QTest::addRow("last window, close now") << false << u"closeNowChosen"_qs;
        // Waiting is the default button.
        QTest::addRow("last window, Return") << false << u"Return"_qs;
    }
    void replyOnItsWayAsksBeforeClosing()
    {
        QFETCH(bool, quitting);
        QFETCH(QString, answer);
        QTest::failOnWarning(QRegularExpression(u"Binding loop"_qs));
        const QString path = m_home.filePath(u"waiting.confabo"_qs);
        QVERIFY(!ConfaboDocument::createNew({}).writeFile(path));
        m_app->openFiles({path});
        DocumentSession *session = m_app->sessions().last();
        QQuickWindow *window = m_app->windowOf(session);
        session->document()->appendMessages(u"User: hello?"_qs);
        // Marks a reply as on its way without any network. The test itself ends the request later,
        // so the reply comes exactly when it is wanted.
        session->document()->beginRequest();

        if (quitting)
            m_app->quit();
        else
            window->close();
        // Closing now deletes the window, and the prompt with it.
        QPointer<QObject> replyPrompt = dialogOf(window, u"replyPrompt"_qs);
        QTRY_VERIFY(replyPrompt->property("visible").toBool());
        QVERIFY(window->isVisible());
        // Quitting and closing the last window share one prompt, and this property tells it which
        // of the two it is asking about.
        QCOMPARE(replyPrompt->property("quitting").toBool(), quitting);
        if (answer == u"Return") {
            QTRY_VERIFY(replyPrompt->property("opened").toBool());
            QTest::keyClick(window, Qt::Key_Return);
            // From here on Return counts as accept, so the checks below treat the two rows alike.
            answer = u"accept"_qs;
        } else {
            QMetaObject::invokeMethod(replyPrompt, answer.toUtf8());
        }
        // The pointer turns null by itself if the window has been deleted, so both a prompt that
        // is gone and one that is hidden count as answered.
        QTRY_VERIFY(!replyPrompt || !replyPrompt->property("visible").toBool());

        QFile file(path);
        // Closes the file after reading, so that the next call opens it again and sees what was
        // written in between.
        auto saved = [&file] {
            file.open(QIODevice::ReadOnly);
            const QString messages = ConfaboDocument::fromContents(file.readAll(), {})->messages;
            file.close();
            return messages;
        };
        if (answer == u"closeNowChosen") {
            // Nothing stays behind the closed window; the words sent so far are kept.
            QVERIFY(m_app->sessions().isEmpty());
            QCOMPARE(saved(), u"User: hello?"_qs);
            return;
        }
        QCOMPARE(m_app->sessions(), QList<DocumentSession *>{session});
        // Only an accepted quit is still going on while it waits for the reply. Reject ends it,
        // and closing the last window never was a quit, so both give false.
        QCOMPARE(m_app->isQuitting(), quitting && answer == u"accept");
        session->document()->appendResponse(u"\n\nAssistant: here"_qs);
        // The end of the request is what a waiting close is held up by. After accept it now goes
        // through, and after reject it must change nothing.
        session->document()->endRequest();
        if (answer == u"reject") {
            // A queued close and the deletions it leaves would run now.
            QCoreApplication::processEvents();
            // processEvents() does not carry out deferred deletions, so they are sent separately.
            // A session wrongly marked for deletion would disappear here.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCOMPARE(m_app->sessions(), QList<DocumentSession *>{session});
            return;
        }
        // With accept the close goes on by itself once the reply is in, with no second question.
        QTRY_VERIFY(m_app->sessions().isEmpty());
        QCOMPARE(saved(), u"User: hello?\n\nAssistant: here"_qs);
    }
};

// Makes the GUI application object and runs the private slots as tests. The class is declared in
// this source file, so its generated moc code has to be included after it.
QTEST_MAIN(TestAppWindows)
#include "tst_appwindows.moc"
