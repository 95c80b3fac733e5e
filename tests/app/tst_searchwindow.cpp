/*
 * Drives the running app with key presses and direct calls, and checks both the model behind the
 * search window and what QML reports of the windows themselves. A search case writes conversation
 * files, opens the search window through openSearchWindow(), takes the model out of it with
 * resultsOf() and, where the rows matter, compares rowsOf() with the expected lines. Searches and
 * windows finish in the event loop, so results are read only after a waiting check. init() and
 * cleanup() start and stop the app around each case, while the preferences, the bot store and the
 * files in m_files last for the whole run.
 */
#include "appqmlmodules.h"
#include "botstore.h"
#include "confaboapp.h"
#include "conversationsearchmodel.h"
#include "documentsession.h"
#include "preferences.h"
#include "runningapp.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

// Find in Conversations and New Conversation From Here, through the app's windows, offscreen.
class TestSearchWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    // Shared by the cases and not emptied between them, so each case uses file names of its own.
    QTemporaryDir m_files;
    // Running only between init() and cleanup(), so the calls through it belong in the test
    // bodies.
    RunningApp m_app;

    static const QString &searchTitle()
    {
        static const QString title = u"Find in Conversations"_qs;
        return title;
    }

    // The messages go into the JSON string as they are, so the caller escapes them: a line break
    // is written \\n in the C++ literal, which puts a backslash and an n into the file. Returns
    // the file's path, or an empty string when it cannot be opened for writing.
    QString writeConversation(const QString &name, const QString &escapedMessages,
                              const QDateTime &modified)
    {
        return writeConversation(m_files, name, escapedMessages, modified);
    }
    static QString writeConversation(const QTemporaryDir &folder, const QString &name,
                                     const QString &escapedMessages, const QDateTime &modified)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        // There are two bots and the second is the active one, so a copy that fell back to the
        // first bot would show up in newConversationFromHere().
        file.write(
            "{\"bots\":[{\"id\":\"6F1C2D3E-4A5B-4C6D-8E9F-0A1B2C3D4E5F\",\"name\":\"Ada\","
            "\"model\":\"m\\/a\",\"systemPrompt\":\"p\"},{\"id\":"
            "\"0E1D2C3B-4A59-4867-9564-738291A0B1C2\",\"name\":\"Bo\",\"model\":\"m\\/b\","
            "\"systemPrompt\":\"q\"}],\"activeBotId\":\"0E1D2C3B-4A59-4867-9564-738291A0B1C2\","
            "\"messages\":\"" +
            escapedMessages.toUtf8() + "\"}");
        file.flush(); // the time is set last, or the write would stamp it anew
        file.setFileTime(modified, QFileDevice::FileModificationTime);
        return path;
    }

    // Returns null when no window with the search title turns up in time or it is never exposed.
    // With the window already open the first wait ends at once, which lets a case press the
    // shortcut again and compare the pointers.
    QQuickWindow *openSearchWindow(QQuickWindow *from)
    {
        QTest::keyClick(from, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QQuickWindow *window = nullptr;
        if (!QTest::qWaitFor([&] { return (window = windowTitled(searchTitle())) != nullptr; }))
            return nullptr;
        return QTest::qWaitForWindowExposed(window) ? window : nullptr;
    }

    // The keys go to the window and from there to whatever item has the focus, so the field must
    // have it already. toLatin1() turns a character outside Latin-1 into a null one, which limits
    // this to simple text.
    static void type(QQuickWindow *window, const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(window, c.toLatin1());
    }

    // The window's QML names its model "results"; the cast gives null if that is missing or of
    // another type.
    static ConversationSearchModel *resultsOf(QQuickWindow *window)
    {
        return qobject_cast<ConversationSearchModel *>(
            evaluate(window, u"results"_qs).value<QObject *>());
    }

    // The rows as "kind text": F file, H role: context, M more, P problem.
    static QStringList rowsOf(ConversationSearchModel *model)
    {
        QStringList rows;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row);
            const auto kind = ConversationSearchModel::Kind(
                model->data(index, ConversationSearchModel::KindRole).toInt());
            const QString detail =
                model->data(index, ConversationSearchModel::DetailRole).toString();
            switch (kind) {
            case ConversationSearchModel::FileRow:
                rows << u"F "_qs +
                            model->data(index, ConversationSearchModel::FileNameRole).toString();
                break;
            case ConversationSearchModel::HitRow:
                rows
                    << u"H "_qs +
                           model->data(index, ConversationSearchModel::MessageRoleRole).toString() +
                           u": "_qs +
                           model->data(index, ConversationSearchModel::ContextRole).toString();
                break;
            case ConversationSearchModel::MoreRow:
                rows << u"M "_qs + detail;
                break;
            case ConversationSearchModel::ProblemRow:
                // The first 24 characters are enough to recognise the problem, and the rest of its
                // wording can change without breaking the expected rows.
                rows << u"P "_qs + detail.left(24);
                break;
            }
        }
        return rows;
    }

private slots:
    void initTestCase()
    {
        useTestHome(m_home);
        QVERIFY(!BotStore::shared().open());
        BotStore::shared().seedIfEmpty();
    }

    void init()
    {
        m_app.start();
        // The preferences object outlives the app's restart, so a folder added by one case would
        // otherwise be searched in the next as well.
        Preferences::instance()->setSearchFolders({});
    }

    void cleanup()
    {
        if (QQuickWindow *window = windowTitled(searchTitle()))
            window->close();
        m_app.stop();
        // Comes after the stop, so that the app does not write into the folder once it is emptied
        // and the next start finds nothing left by this case.
        QDir(ConfaboApp::recoveryFolder()).removeRecursively();
    }

    void everyWindowOpensTheOneSearchWindow_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addRow("conversation") << u"conversation"_qs;
        QTest::addRow("bots") << u"Bots"_qs;
        QTest::addRow("settings") << u"Settings"_qs;
    }
    void everyWindowOpensTheOneSearchWindow()
    {
        QFETCH(QString, from);
        QQuickWindow *front = nullptr;
        if (from == u"conversation") {
            m_app->newDocument();
            front = m_app->windowOf(m_app->sessions().first());
        } else {
            from == u"Bots" ? m_app->showBotsWindow() : m_app->showSettingsWindow();
            front = windowTitled(from);
        }
        QVERIFY(front && QTest::qWaitForWindowExposed(front));
        QQuickWindow *search = openSearchWindow(front);
        QVERIFY(search);
        QTRY_VERIFY(evaluate(search, u"queryField.activeFocus"_qs).toBool());
        // Asked again, the same window comes forward.
        QVERIFY(openSearchWindow(front) == search);
        // Adds one for each visible window with the title, so a second search window would make it
        // 2 while a hidden one does not count.
        int shown = 0;
        for (QWindow *window : QGuiApplication::topLevelWindows())
            shown += window->isVisible() && window->title() == searchTitle();
        QCOMPARE(shown, 1);
        if (from != u"conversation")
            front->close();
    }

    // Results come grouped by file, newest first, the unreadable file last; the
    // keyboard reaches a match and Return shows it in its conversation's find.
    void resultsOpenInTheConversationsFind()
    {
        // The times are a day apart because the order of the files follows them. The damaged file
        // is the newest and still has to come last, which shows that unreadable files are not
        // sorted in by time.
        const QDateTime now = QDateTime::currentDateTime();
        const QString older = writeConversation(
            u"older.confabo"_qs, u"User: a Kite\\n\\nAssistant: kites & <b>kite</b>"_qs,
            now.addDays(-2));
        writeConversation(u"newer.confabo"_qs,
                          u"User: nothing\\n\\nAssistant: one kite, then Kite"_qs, now.addDays(-1));
        writeConversation(u"damaged.confabo"_qs, u"User: kite"_qs, now);
        {
            QFile damaged(m_files.filePath(u"damaged.confabo"_qs));
            // The 20 bytes left end inside the first bot's id, so the file is still there but is
            // no longer complete JSON.
            QVERIFY(damaged.resize(20));
        }
        m_app->newDocument();
        QQuickWindow *search = openSearchWindow(m_app->windowOf(m_app->sessions().first()));
        QVERIFY(search);
        ConversationSearchModel *results = resultsOf(search);
        // Attached before the first folder is added, so it checks the model's signals and indexes
        // through every change that follows.
        QAbstractItemModelTester tester(results);
        results->addFolder(QUrl::fromLocalFile(m_files.path()).toString());
        // The folder was added as a URL but is kept as a plain path.
        QCOMPARE(Preferences::instance()->searchFolders(), QStringList{m_files.path()});

        type(search, u"KITE"_qs);
        // Waiting for the query as well matters: a model that has not yet taken up the typed text
        // is not busy either, and its old rows would be compared.
        QTRY_VERIFY(!results->isBusy() && results->query() == u"KITE");
        // Each match has a row of its own in which only that match is marked, so a message with
        // two matches appears twice. The markup typed in the message is escaped to &lt;b&gt;,
        // which leaves the marker as the only real tag. The damaged file adds two rows but counts
        // neither as a match nor as a matching file.
        QCOMPARE(rowsOf(results),
                 (QStringList{u"F newer.confabo"_qs, u"H Assistant: one <b>kite</b>, then Kite"_qs,
                              u"H Assistant: one kite, then <b>Kite</b>"_qs, u"F older.confabo"_qs,
                              u"H User: a <b>Kite</b>"_qs,
                              u"H Assistant: <b>kite</b>s &amp; &lt;b&gt;kite&lt;/b&gt;"_qs,
                              u"H Assistant: kites &amp; &lt;b&gt;<b>kite</b>&lt;/b&gt;"_qs,
                              u"F damaged.confabo"_qs, u"P It is a damaged conversa"_qs}));
        QCOMPARE(results->hitCount(), 5);
        QCOMPARE(results->matchingFiles(), 2);
        QCOMPARE(evaluate(search, u"status.text"_qs).toString(), u"5 matches in 2 files."_qs);

        // Whole words: "kites" goes.
        evaluate(search, u"wholeWordBox.forceActiveFocus()"_qs);
        QTest::keyClick(search, Qt::Key_Space);
        // There were nine rows: three file headings, five matches and one problem. Losing the
        // match inside "kites" leaves eight.
        QTRY_VERIFY(results->wholeWord() && !results->isBusy() && results->rowCount() == 8);

        // Down from the field goes to the first match; four more steps skip the headings.
        evaluate(search, u"queryField.forceActiveFocus()"_qs);
        QTest::keyClick(search, Qt::Key_Down);
        QTRY_VERIFY(evaluate(search, u"resultList.activeFocus"_qs).toBool());
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(search, Qt::Key_Down);
        // The matches are now in rows 1, 2, 4 and 5. From row 1 the steps reach 2, 4 and 5, and
        // the fourth finds no further match, since rows 6 and 7 are the damaged file's heading and
        // problem.
        QCOMPARE(evaluate(search, u"resultList.currentIndex"_qs).toInt(), 5);
        QTest::keyClick(search, Qt::Key_Return);

        // older.confabo's second whole "kite" is the second "kite" of its message in
        // the window's find, which counts "kites" too: the third match in all.
        DocumentSession *opened = nullptr;
        // The file opens some time after the key press, so the sessions are looked through again
        // until one has this path. The assignment inside the check keeps the session for the lines
        // below.
        QTRY_VERIFY((opened = [&]() -> DocumentSession * {
            for (DocumentSession *session : m_app->sessions()) {
                if (session->filePath() == older)
                    return session;
            }
            return nullptr;
        }()));
        QQuickWindow *window = m_app->windowOf(opened);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY(evaluate(window, u"content.findBar.visible"_qs).toBool());
        QCOMPARE(evaluate(window, u"content.finder.query"_qs).toString(), u"KITE"_qs);
        // Counted from zero: "Kite" in the first message is 0, the start of "kites" is 1 and the
        // word inside the tags is 2. That word is in row 1 and starts at 11, because "kites & <b>"
        // is 11 characters long.
        QTRY_COMPARE(evaluate(window, u"content.finder.current"_qs).toInt(), 2);
        QCOMPARE(evaluate(window, u"content.finder.currentRow"_qs).toInt(), 1);
        QCOMPARE(evaluate(window, u"content.finder.currentStart"_qs).toInt(), 11);
        QTRY_COMPARE(
            evaluate(window, u"content.messageList.itemAtIndex(1).body.selectedText"_qs).toString(),
            u"kite"_qs);
    }

    // A query replaced while its search runs leaves nothing of its answer behind.
    void newestQueryWins()
    {
        // A folder of this case's own, so the 200 files are gone before the next case runs.
        QTemporaryDir folder;
        for (int i = 0; i < 200; ++i)
            writeConversation(folder, u"many-%1.confabo"_qs.arg(i), u"User: a kite and a kite"_qs,
                              QDateTime::currentDateTime());
        m_app->newDocument();
        QQuickWindow *search = openSearchWindow(m_app->windowOf(m_app->sessions().first()));
        QVERIFY(search);
        ConversationSearchModel *results = resultsOf(search);
        results->addFolder(folder.path());
        // Both queries are set without returning to the event loop. "kite" occurs twice in each
        // file and "a kite and" once, so answers left over from the first query would push the
        // count above 200.
        results->setQuery(u"kite"_qs);
        results->setQuery(u"a kite and"_qs);
        QTRY_VERIFY(!results->isBusy());
        QCOMPARE(results->hitCount(), 200);
        QCOMPARE(results->matchingFiles(), 200);
        // One heading and one match for each of the 200 files.
        QCOMPARE(results->rowCount(), 400);
        // This time the second query matches nothing, so a single row left at the end could only
        // come from the first.
        results->setQuery(u"kite"_qs);
        results->setQuery(u"no such thing"_qs);
        QTRY_VERIFY(!results->isBusy());
        QCOMPARE(results->rowCount(), 0);
        QCOMPARE(results->hitCount(), 0);
        QVERIFY(results->searchedFiles() >= 200); // and the recent files of earlier cases
    }

    // An open conversation is searched as its window has it, unsaved text included.
    void openConversationIsSearchedAsItStands()
    {
        const QString path = writeConversation(u"open.confabo"_qs, u"User: on disk"_qs,
                                               QDateTime::currentDateTime());
        m_app->openFiles({path});
        QTRY_COMPARE(m_app->sessions().size(), 1);
        DocumentSession *session = m_app->sessions().first();
        // An hour's worth of milliseconds, far longer than the test runs, so autosave does not put
        // the added text on disk and the match has to come from the open document.
        session->setAutosaveDelay(60 * 60 * 1000);
        session->document()->appendMessages(u"\n\nUser: typed, not saved"_qs);
        QQuickWindow *search = openSearchWindow(m_app->windowOf(session));
        QVERIFY(search);
        ConversationSearchModel *results = resultsOf(search);
        type(search, u"typed"_qs);
        QTRY_VERIFY(!results->isBusy() && results->query() == u"typed");
        QCOMPARE(rowsOf(results),
                 (QStringList{u"F open.confabo"_qs, u"H User: <b>typed</b>, not saved"_qs}));
    }

    // The new window holds the bots, the active bot and the transcript through the
    // message; the original document and its file stay as they were.
    void newConversationFromHere()
    {
        const QString text = u"User: one\\n\\nAssistant: two\\n\\nUser: three"_qs;
        const QString path =
            writeConversation(u"source.confabo"_qs, text, QDateTime::currentDateTime());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        m_app->openFiles({path});
        QTRY_COMPARE(m_app->sessions().size(), 1);
        DocumentSession *source = m_app->sessions().first();
        QQuickWindow *window = m_app->windowOf(source);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));

        auto *menu = evaluate(window, u"content.messageList.ensureMenu()"_qs).value<QObject *>();
        QVERIFY(menu);
        // Counted from zero, so the menu belongs to "two" and the new conversation must leave out
        // "three".
        menu->setProperty("messageIndex", 1);
        auto *item = menu->findChild<QObject *>(u"newConversationFromHere"_qs);
        QVERIFY(item);
        // Raises the entry's signal directly, without showing the menu; the keyboard way through
        // the open menu is tried further down.
        QMetaObject::invokeMethod(item, "triggered");
        QTRY_COMPARE(m_app->sessions().size(), 2);
        DocumentSession *branch = m_app->sessions().last();
        QCOMPARE(branch->filePath(), QString());
        QCOMPARE(branch->document()->messages(), u"User: one\n\nAssistant: two"_qs);
        QCOMPARE(branch->document()->bots(), source->document()->bots());
        QCOMPARE(branch->document()->activeBotId(), source->document()->activeBotId());
        // The new document has text but no file, hence the asterisk and the name Untitled,
        // followed by the name of the file it came from.
        QCOMPARE(m_app->windowOf(branch)->title(), u"*Untitled (from source.confabo)"_qs);
        QVERIFY(!source->isEdited());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        file.close();

        // From the keyboard: the menu key opens the lowest message's menu.
        QQuickWindow *branchWindow = m_app->windowOf(branch);
        QVERIFY(QTest::qWaitForWindowExposed(branchWindow));
        branchWindow->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(branchWindow));
        // The menu key goes to the item with the focus, so it is pressed only once the message
        // field has it.
        QTRY_VERIFY(evaluate(branchWindow, u"content.messageField.activeFocus"_qs).toBool());
        QTest::keyClick(branchWindow, Qt::Key_Menu);
        QTRY_VERIFY(evaluate(branchWindow, u"content.messageList.menu.opened"_qs).toBool());
        // Its longest entry is shown whole, not elided.
        auto *branchMenu =
            evaluate(branchWindow, u"content.messageList.menu"_qs).value<QObject *>();
        QVERIFY(branchMenu);
        auto *branchItem = branchMenu->findChild<QQuickItem *>(u"newConversationFromHere"_qs);
        QVERIFY(branchItem);
        QCOMPARE_GE(branchItem->width(), branchItem->implicitWidth());
        // Retry has nothing to answer here, and its entry looks it.
        auto *retryItem = branchMenu->findChild<QQuickItem *>(u"retry"_qs);
        QVERIFY(retryItem);
        QVERIFY(!retryItem->isEnabled());
        QCOMPARE_NE(retryItem->property("contentItem").value<QQuickItem *>()->property("color"),
                    branchItem->property("contentItem").value<QQuickItem *>()->property("color"));
        // Three steps down reach New Conversation From Here, as the new session below proves. The
        // number depends on the order of the menu's entries and has to change with it.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(branchWindow, Qt::Key_Down);
        QTest::keyClick(branchWindow, Qt::Key_Return);
        QTRY_COMPARE(m_app->sessions().size(), 3);
        QCOMPARE(m_app->sessions().last()->document()->messages(),
                 u"User: one\n\nAssistant: two"_qs);
        // The conversation it came from has no file and is called Untitled, so the new one takes
        // the next free name.
        QCOMPARE(m_app->windowOf(m_app->sessions().last())->title(),
                 u"*Untitled 2 (from Untitled)"_qs);
    }
};

QTEST_MAIN(TestSearchWindow)
#include "tst_searchwindow.moc"
