/*
 * Covers the life of a DocumentSession on its own: titles, autosave, failed saves, recovery copies
 * and the steps of closing a window. A session is built from a document, a file path, a recovery
 * path and the number of an untitled window; without a file path, changes go to the recovery copy
 * instead. Edits start delayed saves and replies start immediate ones, both finishing through the
 * event loop, so the tests poll for results. To show that nothing was written they first let
 * pending work run out, with settle() or finishWrites().
 */
#include "documentsession.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "filesizelimit.h"

namespace {

// Gives an empty array when the file cannot be opened, so a missing file looks like an empty one.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Without an argument the document has a bot but no messages, which a session does not count as
// worth recovering.
ConfaboDocument sample(const QString &messages = {})
{
    ConfaboDocument document = ConfaboDocument::createNew({BotSnapshot{
        QUuid::createUuid(), u"Minglet"_qs, u"meta-llama/llama-3.3-70b-instruct"_qs, u"p"_qs}});
    document.messages = messages;
    return document;
}

} // namespace

// The folder is shared by the test functions, so they use different file names. The witness file
// of settle() is the one name used again and again.
class TestDocumentSession : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Lets what a session's last change started run out: a second session's
    // autosave, started later with the same short delay (short timers are
    // precise, so they end in order), has written its copy, and the session's
    // own write, if any, has finished.
    void settle(DocumentSession &session)
    {
        const QString witnessPath = path(u"witness.confabo"_qs);
        // The witness has no file path, so its autosave writes to the recovery path, which the
        // loop below can watch for.
        DocumentSession witness(sample(), {}, witnessPath, 2);
        witness.setAutosaveDelay(10);
        // The text is needed: a document without messages writes no recovery copy, and the wait
        // would time out.
        witness.document()->appendMessages(u"User: witness"_qs);
        // This wait also runs the event loop, which is what lets the timer of the session under
        // test fire.
        QTRY_VERIFY(QFile::exists(witnessPath));
        // Discarding removes the witness file. If it stayed, the next call would find it at once
        // and wait for nothing.
        witness.discard();
        session.finishWrites();
    }

private slots:
    void titlesAndEditedMarker()
    {
        DocumentSession first(sample(), {}, path(u"r1.confabo"_qs), 1);
        DocumentSession third(sample(), {}, path(u"r3.confabo"_qs), 3);
        DocumentSession named(sample(), path(u"Chat.confabo"_qs), {}, 0);
        // The first untitled window shows no number; the third shows its own. A window with a file
        // takes its title from the file name.
        QCOMPARE(first.windowTitle(), u"Untitled"_qs);
        QCOMPARE(third.windowTitle(), u"Untitled 3"_qs);
        QCOMPARE(named.windowTitle(), u"Chat.confabo"_qs);
        QSignalSpy titleSpy(&named, &DocumentSession::windowTitleChanged);
        QSignalSpy editedSpy(&named, &DocumentSession::editedChanged);
        QSignalSpy nameSpy(&named, &DocumentSession::displayNameChanged);
        QSignalSpy pathSpy(&named, &DocumentSession::filePathChanged);
        named.document()->appendMessages(u"User: x"_qs);
        QCOMPARE(named.windowTitle(), u"*Chat.confabo"_qs);
        QCOMPARE(titleSpy.count(), 1);
        QCOMPARE(editedSpy.count(), 1);
        // An edit leaves the file's name and path as they were.
        QCOMPARE(nameSpy.count(), 0);
        QCOMPARE(pathSpy.count(), 0);
        named.document()->appendMessages(u"\n\nUser: y"_qs);
        // The count is still 1 because the title already had its asterisk; a further edit changes
        // neither the marker nor the title.
        QCOMPARE(titleSpy.count(), 1);

        // Saved under another name: the path, name and title change; Save As is no longer needed.
        QSignalSpy saveAsSpy(&first, &DocumentSession::needsSaveAsChanged);
        QSignalSpy firstPathSpy(&first, &DocumentSession::filePathChanged);
        first.document()->appendMessages(u"User: z"_qs);
        QVERIFY(first.saveAs(path(u"Named.confabo"_qs)));
        QCOMPARE(first.windowTitle(), u"Named.confabo"_qs);
        QCOMPARE(firstPathSpy.count(), 1);
        QCOMPARE(saveAsSpy.count(), 1);
        QVERIFY(!first.needsSaveAs());
    }

    void savesByItselfSoonAfterAChange()
    {
        const QString file = path(u"auto.confabo"_qs);
        DocumentSession session(sample(), file, {}, 0);
        session.document()->appendMessages(u"User: hello"_qs);
        QVERIFY(session.isEdited());
        // The delay is left at its default here, so this timeout also sets a bound: the default
        // delay and the write together have to stay below three seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!session.isEdited(), 3000);
        QCOMPARE(contents(file), session.document()->value().encode());
    }

    void replyIsSavedAtOnce()
    {
        const QString file = path(u"reply.confabo"_qs);
        DocumentSession session(sample(u"User: q"_qs), file, {}, 0);
        session.setAutosaveDelay(60 * 60 * 1000); // only the reply can cause the save
        // Text is appended as it stands, with no separator: "User: q" and "2" become "User: q2" in
        // the saved file.
        session.document()->appendMessages(u"2"_qs);
        session.document()->appendResponse(u"\n\nAssistant: a"_qs);
        QTRY_VERIFY(!session.isEdited());
        QCOMPARE(ConfaboDocument::fromContents(contents(file), {})->messages,
                 u"User: q2\n\nAssistant: a"_qs);
    }

    void changeDuringABackgroundWriteIsSavedToo()
    {
        const QString file = path(u"twice.confabo"_qs);
        DocumentSession session(sample(), file, {}, 0);
        session.document()->appendResponse(u"User: 1"_qs);
        // This comes before the event loop has run, so the first reply's write cannot have been
        // reported as finished yet. The edited marker may clear only when the second reply is in
        // the file as well.
        session.document()->appendResponse(u"\n\nAssistant: 2"_qs);
        QTRY_VERIFY(!session.isEdited());
        QCOMPARE(ConfaboDocument::fromContents(contents(file), {})->messages,
                 u"User: 1\n\nAssistant: 2"_qs);
    }

    void failedSaveShowsReasonAndStaysEdited()
    {
        // The folder is never created, so the write cannot succeed.
        const QString file = path(u"missing-folder/x.confabo"_qs);
        DocumentSession session(sample(), file, {}, 0);
        session.document()->appendMessages(u"User: keep me"_qs);
        QVERIFY(!session.save());
        QVERIFY(session.isEdited());
        // The reason names the file, and the title keeps its asterisk, so the person can see that
        // the text is not on disk.
        QVERIFY(session.saveError().contains(u"x.confabo"));
        QVERIFY(session.windowTitle().startsWith(u'*'));

        // Saving elsewhere succeeds and clears the reason.
        QVERIFY(session.saveAs(QUrl::fromLocalFile(path(u"x.confabo"_qs)).toString()));
        QVERIFY(!session.isEdited());
        QCOMPARE(session.saveError(), QString());
        QCOMPARE(session.windowTitle(), u"x.confabo"_qs);
    }

    void fullDiskLeavesTheOldFileWhole()
    {
        const QString file = path(u"atomic.confabo"_qs);
        const QByteArray old = sample(u"User: old"_qs).encode();
        QFile previous(file);
        QVERIFY(previous.open(QIODevice::WriteOnly));
        previous.write(old);
        previous.close();

        // The new document is far larger than the old file, so a write straight into the file
        // would destroy the old text before it reached the limit.
        DocumentSession session(sample(QString(100000, u'x')), file, {}, 0);
        // A session starts unedited. Marking the change by hand lets isEdited() show below that a
        // failed save leaves the marker in place.
        session.document()->markEdited();
        bool ok = true;
        {
            // Writing stops at 4096 bytes, well short of the 100000 characters in the document.
            // The limit ends with the braces, before the files are read back.
            const FileSizeLimit limit(4096);
            QVERIFY(limit.isActive());
            ok = session.save();
        }

        QVERIFY(!ok);
        QVERIFY(session.isEdited());
        QVERIFY(!session.saveError().isEmpty());
        QCOMPARE(contents(file), old);
        // The listing includes hidden files, so a half-written temporary file left behind would
        // fail the test.
        QCOMPARE(QDir(m_dir.path()).entryList({u"*atomic*"_qs}, QDir::Files | QDir::Hidden),
                 QStringList{u"atomic.confabo"_qs});
    }

    void untitledDocumentKeepsARecoveryCopy()
    {
        const QString recovery = path(u"recovery-a.confabo"_qs);
        DocumentSession session(sample(), {}, recovery, 1);
        session.setAutosaveDelay(10);
        // Choosing another bot changes the document but adds no message, so neither a recovery
        // copy nor a question on closing is due.
        session.document()->setActiveBotId(QUuid::createUuid());
        // A copy that must not appear cannot be polled for. Letting the autosave time pass first
        // gives the check below its meaning.
        settle(session);
        QVERIFY2(!QFile::exists(recovery), "nothing worth recovering yet");
        QVERIFY(!session.needsClosePrompt());

        session.document()->appendMessages(u"User: precious"_qs);
        QTRY_VERIFY(QFile::exists(recovery));
        QCOMPARE(ConfaboDocument::fromContents(contents(recovery), {})->messages,
                 u"User: precious"_qs);
        QVERIFY(session.isEdited()); // a recovery copy is not a save
        QVERIFY(session.needsClosePrompt());

        const QString saved = path(u"Saved.confabo"_qs);
        QVERIFY(session.saveAs(saved));
        // Once the text is in a file of its own the recovery copy is removed, so that a later
        // start does not offer it again.
        QVERIFY(!QFile::exists(recovery));
        QVERIFY(!session.needsClosePrompt());
        QCOMPARE(session.filePath(), saved);
    }

    void discardDropsTheRecoveryCopy()
    {
        const QString recovery = path(u"recovery-b.confabo"_qs);
        DocumentSession session(sample(), {}, recovery, 1);
        session.setAutosaveDelay(10);
        session.document()->appendMessages(u"User: gone"_qs);
        QTRY_VERIFY(QFile::exists(recovery));
        session.discard();
        QVERIFY(!QFile::exists(recovery));
        // A reply is normally written at once, which makes it the hardest case for a discarded
        // session: the copy must not come back.
        session.document()->appendResponse(u"\n\nAssistant: late"_qs);
        settle(session);
        QVERIFY(!QFile::exists(recovery));
    }

    void closeStepAsksFirstAboutAReplyOnItsWay_data()
    {
        QTest::addColumn<bool>("untitled");
        QTest::addColumn<QString>("messages");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<DocumentSession::CloseStep>("step");
        // An untitled window without messages has nothing to lose, so it closes without a
        // question.
        QTest::addRow("empty untitled")
            << true << QString() << false << false << DocumentSession::CloseNow;
        QTest::addRow("untitled with content")
            << true << u"User: hi"_qs << false << false << DocumentSession::AskAboutSaving;
        QTest::addRow("untitled, reply on its way")
            << true << u"User: hi"_qs << true << false << DocumentSession::AskAboutReply;
        QTest::addRow("untitled, reply dropped: the save question follows")
            << true << u"User: hi"_qs << true << true << DocumentSession::AskAboutSaving;
        // A file path is known, so the change can be saved without asking; the untitled rows need
        // a question because there is no place to save to yet.
        QTest::addRow("edited file")
            << false << u"User: hi"_qs << false << false << DocumentSession::SaveFirst;
        QTest::addRow("file, reply on its way")
            << false << u"User: hi"_qs << true << false << DocumentSession::AskAboutReply;
        QTest::addRow("file, reply dropped")
            << false << u"User: hi"_qs << true << true << DocumentSession::SaveFirst;
    }
    void closeStepAsksFirstAboutAReplyOnItsWay()
    {
        QFETCH(bool, untitled);
        QFETCH(QString, messages);
        QFETCH(bool, pending);
        QFETCH(bool, dropped);
        QFETCH(DocumentSession::CloseStep, step);
        DocumentSession session(sample(), untitled ? QString() : path(u"step.confabo"_qs),
                                path(u"step-recovery.confabo"_qs), 1);
        if (!messages.isEmpty())
            session.document()->appendMessages(messages);
        // The order matters: the request has to be running before dropReply() can give up its
        // reply. A reply still on its way is asked about before any saving.
        if (pending)
            session.document()->beginRequest();
        if (dropped)
            session.dropReply();
        QCOMPARE(session.closeStep(), step);
        // The rows share a recovery path, so a copy written by one must not be left for the next.
        session.discard();
    }

    void waitingClosesOnceTheReplyIsSaved()
    {
        const QString file = path(u"wait.confabo"_qs);
        DocumentSession session(sample(u"User: hi"_qs), file, {}, 0);
        QVERIFY(session.save());
        session.document()->beginRequest();
        // From here on the session closes by itself, but only after the running request has ended.
        session.closeWhenReplied();
        QSignalSpy close(&session, &DocumentSession::closeRequested);
        QCoreApplication::processEvents(); // a queued close would arrive now
        QCOMPARE(close.count(), 0);

        session.document()->appendResponse(u"\n\nAssistant: hello"_qs);
        session.document()->endRequest();
        QCOMPARE(close.count(), 0); // not on the completion's own stack
        QVERIFY(close.wait());
        // The signal only asks for the window to close. The reply may still be unsaved, so whoever
        // handles the signal has to follow closeStep() and save first.
        QCOMPARE(session.closeStep(), DocumentSession::SaveFirst);
        QVERIFY(session.save());
        QCOMPARE(ConfaboDocument::fromContents(contents(file), {})->messages,
                 u"User: hi\n\nAssistant: hello"_qs);

        // A reply that ends the request resets the choice: the next one asks again.
        session.document()->beginRequest();
        QCOMPARE(session.closeStep(), DocumentSession::AskAboutReply);
        session.document()->endRequest();
    }

    void droppedReplyAsksAgainForTheNextRequest()
    {
        DocumentSession session(sample(u"User: hi"_qs), path(u"drop.confabo"_qs), {}, 0);
        session.document()->beginRequest();
        session.dropReply();
        // The text was not edited and the reply no longer counts, so nothing is left to ask or
        // save.
        QCOMPARE(session.closeStep(), DocumentSession::CloseNow);
        session.document()->endRequest();
        session.document()->beginRequest();
        // Dropping holds for one request only: ending it clears the choice, and the new request
        // brings the question back.
        QCOMPARE(session.closeStep(), DocumentSession::AskAboutReply);
        session.document()->endRequest();
    }

    void detachedSessionWritesNoLateReply()
    {
        const QString file = path(u"late.confabo"_qs);
        DocumentSession session(sample(u"User: hi"_qs), file, {}, 0);
        session.setAutosaveDelay(0);
        QVERIFY(session.save());
        session.document()->beginRequest();
        session.detach();
        session.document()->appendResponse(u"\n\nAssistant: too late"_qs);
        session.document()->endRequest();
        // Waits for a write that the late reply might have started, so the file is not compared
        // too early.
        session.finishWrites();
        QCOMPARE(ConfaboDocument::fromContents(contents(file), {})->messages, u"User: hi"_qs);
    }

    // A copy comes back as a window only when it holds something; one that cannot
    // be read is set aside once, with a word for the person, and never deleted.
    void recoveryCopiesFromAnEarlierRun_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("messages"); // of the window it gives, if any
        QTest::addColumn<bool>("kept");        // the copy stays where it was
        QTest::addColumn<bool>("damaged");     // reported and moved aside
        QTest::addRow("conversation")
            << sample(u"User: kept"_qs).encode() << u"User: kept"_qs << true << false;
        // A copy that is not in the conversation format but is readable text still comes back,
        // with the text as its transcript.
        QTest::addRow("plain text")
            << QByteArray("User: typed") << u"User: typed"_qs << true << false;
        // With nothing in it the copy is removed without a report; the same goes for a well-formed
        // conversation with an empty transcript.
        QTest::addRow("zero bytes") << QByteArray() << QString() << false << false;
        QTest::addRow("empty transcript") << sample().encode() << QString() << false << false;
        // A lone 0xE9 at the end is the start of a longer UTF-8 sequence that never follows, so
        // the bytes cannot be decoded.
        QTest::addRow("not utf-8") << QByteArray("User: caf\xe9") << QString() << false << true;
    }
    void recoveryCopiesFromAnEarlierRun()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, messages);
        QFETCH(bool, kept);
        QFETCH(bool, damaged);
        // Every row gets a new folder, so a damaged copy set aside by one row cannot satisfy the
        // check of another.
        QTemporaryDir folder;
        const QString copy = folder.filePath(u"3F2504E0-4F89-41D3-9A0C-0305E82C3301.confabo"_qs);
        QFile file(copy);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();

        const DocumentSession::Recovered recovered = DocumentSession::recover(copy, {});
        // A document comes back exactly when the row expects messages; for the other rows the
        // optional is empty.
        QCOMPARE(recovered.document.has_value(), !messages.isEmpty());
        if (recovered.document)
            QCOMPARE(recovered.document->messages, messages);
        QCOMPARE(QFile::exists(copy), kept);
        const QString setAside =
            folder.filePath(u"damaged/3F2504E0-4F89-41D3-9A0C-0305E82C3301.confabo"_qs);
        QCOMPARE(QFile::exists(setAside), damaged);
        QCOMPARE(!recovered.error.isEmpty(), damaged);
        if (damaged) {
            QVERIFY2(recovered.error.contains(setAside), qPrintable(recovered.error));
            // Setting aside moves the bytes unchanged, so the person can still try to rescue
            // something from them.
            QCOMPARE(contents(setAside), bytes);
        }
    }
};

QTEST_GUILESS_MAIN(TestDocumentSession)
#include "tst_documentsession.moc"
