/*
 * Checks a BotsViewController on its own, without a window, against a real model and a real SQLite
 * store. The tests start from openLibrary(), which writes the bots to a new file, loads a model
 * from it and attaches the view. A test then acts through the view, through the model, or through
 * a second store on the same file, and reads names and selection back from the model. Writes to
 * the store may come later than the action that caused them, so store counts are awaited with
 * QTRY_COMPARE instead of being read once.
 */
#include "botlibrarymodel.h"
#include "botlookup.h"
#include "botstore.h"
#include "botsviewcontroller.h"
#include "uuidtext.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <memory>

// The bots window's actions and selection rules, on a real library over a
// temporary store.
class TestBotsView : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Raised before it goes into the file name, so the first library is bots-1.sqlite. The tests
    // share m_dir, and without the number a test would open the database left by the one before
    // it.
    int m_counter = 0;
    // Members are destroyed in reverse order of declaration: view, tester, library, store, and
    // m_dir with its files last. Keep this order, since each of these is built on one declared
    // before it.
    std::unique_ptr<BotStore> m_store;
    std::unique_ptr<BotLibraryModel> m_library;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    std::unique_ptr<BotsViewController> m_view;

    // A library holding bots of these names (model "m/<name>"), and a view on it.
    void openLibrary(const QStringList &names)
    {
        // The old view, tester and library must go first. Assigning m_store below destroys the old
        // store, and the old library was built on it.
        m_view.reset();
        m_tester.reset();
        m_library.reset();
        m_store = std::make_unique<BotStore>(
            m_dir.filePath(QStringLiteral("bots-%1.sqlite").arg(++m_counter)));
        QVERIFY(!m_store->open());
        QList<Bot> bots;
        for (const QString &name : names)
            bots.append(Bot::make(name, u"m/"_qs + name, u"prompt of "_qs + name));
        // Saved before the model exists, so the model gets its bots by reading the store. The
        // second argument lists bots to delete, none here.
        QVERIFY(m_store->save(bots, {}));
        m_library = std::make_unique<BotLibraryModel>(*m_store);
        // The tester checks the model's structure and row signals as it changes. In this mode a
        // breach counts as a failure of the test that is running.
        m_tester = std::make_unique<QAbstractItemModelTester>(
            m_library.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        m_view = std::make_unique<BotsViewController>();
        m_view->setLibrary(m_library.get());
    }

    // Names come in row order, so comparing them with a list checks the sorting as well as the
    // contents.
    QStringList names() const { return BotLookup::names(m_library->bots()); }
    QString idOf(const QString &name) const { return BotLookup::idOf(m_library->bots(), name); }

    QString selectedName() const
    {
        // A negative row means no selection. It gives a null string, so a comparison with a name
        // fails plainly instead of indexing the list at -1.
        const int row = m_view->selectedRow();
        return row < 0 ? QString() : m_library->bots().at(row).name;
    }

private slots:
    void shownWithNothingSelectedSelectsTheFirstInNameOrder()
    {
        // Saved out of name order on purpose: a view that took the first bot as saved would pick
        // "beta", not "Alpha".
        openLibrary({u"beta"_qs, u"Zed"_qs, u"Alpha"_qs});
        QVERIFY(!m_view->hasSelection());
        m_view->viewShown();
        QCOMPARE(selectedName(), u"Alpha"_qs);
        QCOMPARE(m_view->selectedRow(), 0);

        // A selection already made is kept.
        m_view->setSelectedBotId(idOf(u"beta"_qs));
        m_view->viewShown();
        QCOMPARE(selectedName(), u"beta"_qs);
    }

    void emptyLibraryShowsNothingSelected()
    {
        openLibrary({});
        m_view->viewShown();
        QVERIFY(!m_view->hasSelection());
        QVERIFY(m_view->selectedBotId().isEmpty());
        // canDelete() is false for zero bots as well as for one; deleteFromTheEditor covers the
        // case of one.
        QVERIFY(!m_view->canDelete());
    }

    void addingTwiceGivesTwoNewBotsAndSelectsTheLast()
    {
        openLibrary({u"Alpha"_qs, u"Zed"_qs});
        m_view->viewShown();
        m_view->addBot();
        // The id is read after each call because addBot() moves the selection to the new bot. Both
        // bots are called "New Bot", so only the id tells them apart.
        const QString first = m_view->selectedBotId();
        m_view->addBot();
        const QString second = m_view->selectedBotId();

        QCOMPARE(names(), (QStringList{u"Alpha"_qs, u"New Bot"_qs, u"New Bot"_qs, u"Zed"_qs}));
        QVERIFY(first != second);
        QCOMPARE(selectedName(), u"New Bot"_qs);
        // The view gives ids as text while the model looks bots up by parsed id. Both dereferences
        // rely on the bot having just been added and selected.
        const Bot added = *m_library->botWithId(*UuidText::parse(second));
        QCOMPARE(added.model, u"meta-llama/llama-3.3-70b-instruct"_qs);
        QCOMPARE(added.systemPrompt, u"You are a helpful assistant."_qs);

        // Both reach the store without an explicit save from the view.
        QTRY_COMPARE(m_store->count().value_or(-1), 4);
    }

    void duplicatingCopiesFieldsUnderANewId()
    {
        openLibrary({u"Tutor"_qs});
        m_view->viewShown();
        const QString original = m_view->selectedBotId();

        m_view->duplicateBot(original);
        const QString copy = m_view->selectedBotId();
        QVERIFY(copy != original);
        const Bot copied = *m_library->botWithId(*UuidText::parse(copy));
        QCOMPARE(copied.name, u"Tutor Copy"_qs);
        // openLibrary() derived the model and prompt from the name "Tutor". They keep that text
        // under the new name, which shows they were copied and not made afresh.
        QCOMPARE(copied.model, u"m/Tutor"_qs);
        QCOMPARE(copied.systemPrompt, u"prompt of Tutor"_qs);

        // Copying a copy adds the suffix again; it is not replaced by a number.
        m_view->duplicateBot(copy);
        QCOMPARE(selectedName(), u"Tutor Copy Copy"_qs);
        QCOMPARE(names(), (QStringList{u"Tutor"_qs, u"Tutor Copy"_qs, u"Tutor Copy Copy"_qs}));
    }

    void deleteFromTheEditor_data()
    {
        QTest::addColumn<QStringList>("library");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("remaining");
        QTest::addColumn<QString>("selectedAfter");

        QTest::addRow("last bot stays")
            << QStringList{u"Solo"_qs} << u"Solo"_qs << QStringList{u"Solo"_qs} << u"Solo"_qs;
        QTest::addRow("first of two") << QStringList{u"Alpha"_qs, u"Beta"_qs} << u"Alpha"_qs
                                      << QStringList{u"Beta"_qs} << u"Beta"_qs;
        // The selection falls back to the first bot, not to a neighbour: with C deleted from A, B,
        // C it is A, not B.
        QTest::addRow("last of three") << QStringList{u"A"_qs, u"B"_qs, u"C"_qs} << u"C"_qs
                                       << QStringList{u"A"_qs, u"B"_qs} << u"A"_qs;
    }

    void deleteFromTheEditor()
    {
        QFETCH(QStringList, library);
        QFETCH(QString, selected);
        openLibrary(library);
        m_view->setSelectedBotId(idOf(selected));
        QCOMPARE(m_view->canDelete(), library.size() > 1);

        // Called even where canDelete() is false, so the "last bot stays" row shows that
        // deleteBot() itself refuses, whatever a button may allow.
        m_view->deleteBot(m_view->selectedBotId());
        QTEST(names(), "remaining");
        QTEST(selectedName(), "selectedAfter");
    }

    void deleteThroughTheList_data()
    {
        QTest::addColumn<QStringList>("library");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("deleted");
        QTest::addColumn<QStringList>("remaining");
        QTest::addColumn<QString>("selectedAfter");

        QTest::addRow("selected of three")
            << QStringList{u"A"_qs, u"B"_qs, u"C"_qs} << u"B"_qs << QStringList{u"B"_qs}
            << QStringList{u"A"_qs, u"C"_qs} << u"A"_qs;
        QTest::addRow("another than the selected")
            << QStringList{u"A"_qs, u"B"_qs, u"C"_qs} << u"C"_qs << QStringList{u"A"_qs}
            << QStringList{u"B"_qs, u"C"_qs} << u"C"_qs;
        QTest::addRow("only bot") << QStringList{u"A"_qs} << u"A"_qs << QStringList{u"A"_qs}
                                  << QStringList{u"A"_qs} << u"A"_qs;
        // The ids are given as C, then A, against the row order. Once both are gone D has moved
        // from row 3 to row 1 and must still be selected.
        QTest::addRow("two at once")
            << QStringList{u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs} << u"D"_qs
            << QStringList{u"C"_qs, u"A"_qs} << QStringList{u"B"_qs, u"D"_qs} << u"D"_qs;
        // There are as many ids as bots here, but only B matches one. So B is deleted and A stays,
        // although the list looks long enough to empty the library.
        QTest::addRow("unknown bot skipped")
            << QStringList{u"A"_qs, u"B"_qs} << u"B"_qs << QStringList{u"B"_qs, u"gone"_qs}
            << QStringList{u"A"_qs} << u"A"_qs;
    }

    void deleteThroughTheList()
    {
        QFETCH(QStringList, library);
        QFETCH(QString, selected);
        QFETCH(QStringList, deleted);
        openLibrary(library);
        m_view->setSelectedBotId(idOf(selected));

        QStringList ids;
        // A name outside the library becomes a random UUID, which is well formed but belongs to no
        // bot.
        for (const QString &name : deleted)
            ids.append(library.contains(name) ? idOf(name) : QUuid::createUuid().toString());
        m_view->deleteListedBots(ids);
        QTEST(names(), "remaining");
        QTEST(selectedName(), "selectedAfter");
        // A failed count turns into -1, which no library size can equal. The cast is there because
        // QCOMPARE wants both sides of the same type.
        QTRY_COMPARE(m_store->count().value_or(-1), qint64(names().size()));
    }

    void canDeleteFollowsTheCount()
    {
        openLibrary({u"Alpha"_qs, u"Beta"_qs});
        m_view->viewShown();
        // Created after viewShown(), so it counts just the two changes below: from two bots to
        // one, and from one back to two.
        QSignalSpy spy(m_view.get(), &BotsViewController::canDeleteChanged);
        QVERIFY(m_view->canDelete());
        m_view->deleteBot(m_view->selectedBotId());
        QVERIFY(!m_view->canDelete());
        QCOMPARE(spy.count(), 1);
        m_view->addBot();
        QVERIFY(m_view->canDelete());
        QCOMPARE(spy.count(), 2);
    }

    void renamingKeepsTheSelectionOnTheBot()
    {
        openLibrary({u"Alpha"_qs, u"Beta"_qs, u"Gamma"_qs});
        m_view->setSelectedBotId(idOf(u"Alpha"_qs));
        const QString id = m_view->selectedBotId();
        QSignalSpy rowSpy(m_view.get(), &BotsViewController::selectedRowChanged);

        // The new name re-sorts the rows to Beta, Gamma, Zed. The bot goes from row 0 to row 2,
        // and its id stays the same.
        QVERIFY(m_library->setName(m_view->selectedRow(), u"Zed"_qs));
        QCOMPARE(m_view->selectedBotId(), id);
        QCOMPARE(m_view->selectedRow(), 2);
        QCOMPARE(selectedName(), u"Zed"_qs);
        QVERIFY(rowSpy.count() > 0);
    }

    void aSelectionThatVanishesMovesToTheFirstBot()
    {
        openLibrary({u"Alpha"_qs, u"Beta"_qs, u"Gamma"_qs});
        m_view->setSelectedBotId(idOf(u"Gamma"_qs));
        // Removed behind the view's back, e.g. by another window of the library.
        m_library->removeRow(2);
        QCOMPARE(selectedName(), u"Alpha"_qs);

        // Nothing selected stays nothing selected.
        m_view->setSelectedBotId(QString());
        // An empty id has cleared the selection, so losing Alpha does not make the view pick Beta.
        // The fallback to the first bot is for a selected bot that vanishes.
        m_library->removeRow(0);
        QVERIFY(!m_view->hasSelection());
    }

    // Another process writes the same store: the view follows, and the selection
    // stays on its bot while that bot exists.
    void followsTheStoreWhenAnotherProcessWritesIt()
    {
        openLibrary({u"Alpha"_qs, u"Beta"_qs, u"Gamma"_qs});
        m_view->setSelectedBotId(idOf(u"Beta"_qs));
        const QString betaId = m_view->selectedBotId();

        // A second process's view of the same file.
        BotStore other(m_store->path());
        QList<Bot> stored = other.fetchAll().value();
        // The bots were saved as Alpha, Beta, Gamma, which is also name order, so index 1 is Beta
        // either way.
        Bot &beta = stored[1];
        beta.name = u"Zulu"_qs;
        // The changed copy still carries Beta's ids, so saving it renames that bot, while Aaron is
        // added as a new one.
        QList<Bot> changed{beta, Bot::make(u"Aaron"_qs, u"m"_qs, QString())};
        QVERIFY(other.save(changed, {}));
        // The write was made through another store object, so the library can learn of it only
        // while the event loop runs, which QTRY_COMPARE lets happen.
        QTRY_COMPARE(names(), (QStringList{u"Aaron"_qs, u"Alpha"_qs, u"Gamma"_qs, u"Zulu"_qs}));
        QCOMPARE(m_view->selectedBotId(), betaId);
        QCOMPARE(m_view->selectedRow(), 3);

        // The selected bot deleted there, another added: same count, new selection.
        QList<Bot> added{Bot::make(u"Bob"_qs, u"m"_qs, QString())};
        // Entry 0 of the changed list is the former Beta, now Zulu. One save removes it and adds
        // Bob, so the number of bots stays at four and cannot by itself reveal the loss.
        QVERIFY(other.save(added, {changed.at(0).storeId}));
        QTRY_COMPARE(names(), (QStringList{u"Aaron"_qs, u"Alpha"_qs, u"Bob"_qs, u"Gamma"_qs}));
        QCOMPARE(selectedName(), u"Aaron"_qs);
    }

    // Deleting has no confirmation, so it can be taken back: the bots return
    // whole, under their own ids, and are selected again.
    void undoBringsBackTheLastDeletion()
    {
        openLibrary({u"Alpha"_qs, u"Beta"_qs, u"Gamma"_qs, u"Delta"_qs});
        // A copy, so the deletions below do not alter what the restored bots are compared with.
        const QList<Bot> before = m_library->bots();
        QSignalSpy undoable(m_view.get(), &BotsViewController::canUndoDeleteChanged);
        QVERIFY(!m_view->canUndoDelete());

        m_view->deleteBot(idOf(u"Beta"_qs));
        m_view->deleteListedBots({idOf(u"Gamma"_qs), idOf(u"Alpha"_qs)});
        QCOMPARE(names(), QStringList{u"Delta"_qs});
        QVERIFY(m_view->canUndoDelete());
        // Two deletions give one signal: the value turns true with the first and is still true
        // after the second.
        QCOMPARE(undoable.count(), 1);

        // One undo takes back one call, the latest first. Gamma and Alpha were deleted together
        // and return together, with Gamma, the first id of that call, selected; Beta waits for the
        // second undo.
        m_view->undoDelete();
        QCOMPARE(names(), (QStringList{u"Alpha"_qs, u"Delta"_qs, u"Gamma"_qs}));
        QCOMPARE(selectedName(), u"Gamma"_qs);
        m_view->undoDelete();
        QCOMPARE(selectedName(), u"Beta"_qs);
        QVERIFY(!m_view->canUndoDelete());
        QCOMPARE(undoable.count(), 2);
        m_view->undoDelete(); // nothing left: no change
        QCOMPARE(m_library->bots().size(), before.size());

        // Every field back, and stored so: another process sees them too.
        QVERIFY(m_library->saveNow());
        const QList<Bot> stored = m_store->fetchAll().value();
        for (const Bot &bot : before) {
            const auto back = std::find_if(stored.begin(), stored.end(),
                                           [&](const Bot &s) { return s.id == bot.id; });
            QVERIFY(back != stored.end());
            QCOMPARE(back->snapshot(), bot.snapshot());
        }
        // Each earlier bot was found above; equal sizes also rule out extra ones, such as a bot
        // restored twice.
        QCOMPARE(stored.size(), before.size());
    }
};

// Runs on a QCoreApplication: there is an event loop for the QTRY macros, but no display is
// needed.
QTEST_GUILESS_MAIN(TestBotsView)
#include "tst_botsview.moc"
