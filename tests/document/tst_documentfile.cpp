/*
 * Checks how a DocumentSession copes when its file changes under it, using real files in a
 * temporary folder. open() writes the starting bytes, reads them back into a session and hands
 * over the stamp of that read; shell() then plays the other program. Watcher and autosave results
 * arrive through the event loop, so the tests poll for them with the QTRY macros before they check
 * what must have stayed the same. What was saved is judged by reading the file again, not by
 * asking the session.
 */
#include "documentsession.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "filesizelimit.h"

// An open document and its file when other programs (or the disk) get in the way:
// the file is changed, renamed or deleted by a second process, or cannot be written.
namespace {

// A missing or unreadable file gives the same empty array as an empty one, so only a match with
// non-empty bytes also shows that the file is there.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bot gets a fresh id on every call, so two samples with the same messages are still different
// documents. Compare their messages, or keep the bytes of a single encode() call.
ConfaboDocument sample(const QString &messages)
{
    ConfaboDocument document = ConfaboDocument::createNew({BotSnapshot{
        QUuid::createUuid(), u"Minglet"_qs, u"meta-llama/llama-3.3-70b-instruct"_qs, u"p"_qs}});
    document.messages = messages;
    return document;
}

// Goes through the real decoder, so a match with non-empty text also shows that the file is a
// readable conversation. A file that cannot be decoded gives a null string, which compares equal
// to an empty one.
QString messagesIn(const QString &path)
{
    const std::optional<ConfaboDocument> document = ConfaboDocument::decode(contents(path));
    return document ? document->messages : QString();
}

// Another program at work: a shell command, run to its end.
void shell(const QString &script, const QStringList &arguments)
{
    QProcess process;
    // The extra "sh" becomes $0, so the caller's arguments start at $1. Paths travel as arguments
    // and are quoted in the scripts, which keeps the shell from splitting or interpreting them.
    process.start(u"/bin/sh"_qs, QStringList{u"-c"_qs, script, u"sh"_qs} + arguments);
    // A failed check returns from this helper only: the failure is recorded, but the calling test
    // carries on with its next line.
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
}

} // namespace

// Qt Test runs the test functions on one object, so they share m_dir and whatever earlier ones
// left in it. That is why each test picks file names of its own.
class TestDocumentFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A conversation file, opened the way the app opens one.
    std::unique_ptr<DocumentSession> open(const QString &file, const QByteArray &bytes)
    {
        // Opening for writing truncates, so the data rows of one test can reuse a file name.
        QFile out(file);
        // A short write counts as a failure too. The caller gets a null pointer and has to check
        // it before using the session.
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            return {};
        // QFile buffers what is written; closing flushes it before readFile() opens the same path.
        out.close();
        DocumentReadResult read = ConfaboDocument::readFile(file, {});
        if (!read.document)
            return {};
        // The recovery copy sits beside the file, under its name plus ".recovery", where the tests
        // look for it. Only the document is moved out of the read result, so the stamp and
        // readAsText can still be used below.
        auto session = std::make_unique<DocumentSession>(std::move(*read.document), file,
                                                         file + u".recovery"_qs, 0);
        session->adoptFile(read.stamp);
        if (read.readAsText)
            session->openedAsText(*read.readAsText);
        // Ten milliseconds keep the polling short. Tests that need a change to stay unsaved raise
        // the delay to an hour after open().
        session->setAutosaveDelay(10);
        return session;
    }

private slots:
    void ownSavesAreNotOutsideChanges()
    {
        const QString file = path(u"own.confabo"_qs);
        auto session = open(file, sample(u"User: 1"_qs).encode());
        QVERIFY(session);
        for (int turn = 2; turn <= 4; ++turn) {
            session->document()->appendResponse(u"\n\nUser: %1"_qs.arg(turn));
            // Waiting inside the loop gives each turn a save of its own; without it the three
            // turns could end up in fewer writes.
            QTRY_VERIFY(!session->isEdited());
        }
        // Whatever the watcher saw of those saves has been looked at.
        QTRY_VERIFY(!session->diskCheckPending());
        QCOMPARE(session->fileNotice(), DocumentSession::NoNotice);
        QCOMPARE(messagesIn(file), u"User: 1\n\nUser: 2\n\nUser: 3\n\nUser: 4"_qs);
    }

    // A window with nothing unsaved takes the other program's version, however it
    // saved it: in place, or by writing a new file and renaming it over the old.
    void cleanWindowReloads_data()
    {
        QTest::addColumn<QString>("script");
        // $1 is the session's file and $2 the finished replacement. The redirection empties the
        // existing file and fills it again, so the name keeps pointing at the same file.
        QTest::addRow("in place") << u"cat \"$2\" > \"$1\""_qs;
        // Here a different file takes over the name in one step, and a watch tied to the old file
        // would see nothing of later writes.
        QTest::addRow("by rename") << u"cp \"$2\" \"$1.new\" && mv \"$1.new\" \"$1\""_qs;
    }
    void cleanWindowReloads()
    {
        QFETCH(QString, script);
        const QString file = path(u"clean.confabo"_qs);
        auto session = open(file, sample(u"User: mine"_qs).encode());
        QVERIFY(session);
        const QString theirs = path(u"theirs.confabo"_qs);
        // writeFile() is negated because its result is true-like when the write failed. The same
        // holds in the other tests that prepare a second version.
        QVERIFY(!sample(u"User: mine\n\nAssistant: from the other machine"_qs).writeFile(theirs));

        shell(script, {file, theirs});
        // The reload is set off by the watcher some time after the command has ended, so a single
        // comparison here would come too early.
        QTRY_COMPARE(session->document()->messages(),
                     u"User: mine\n\nAssistant: from the other machine"_qs);
        QCOMPARE(session->fileNotice(), DocumentSession::Reloaded);
        QVERIFY(!session->isEdited());

        // The next turn is written over the reloaded file, not over a stale copy.
        session->document()->appendResponse(u"\n\nUser: next"_qs);
        QTRY_VERIFY(!session->isEdited());
        QCOMPARE(messagesIn(file),
                 u"User: mine\n\nAssistant: from the other machine\n\nUser: next"_qs);
    }

    void unsavedChangesWaitForTheChoice()
    {
        const QString file = path(u"both.confabo"_qs);
        auto session = open(file, sample(u"User: base"_qs).encode());
        QVERIFY(session);
        session->setAutosaveDelay(60 * 60 * 1000); // the change stays unsaved
        // appendMessages() waits for the autosave delay. appendResponse() would start a save at
        // once, however long the delay is.
        session->document()->appendMessages(u"\n\nUser: mine"_qs);
        const QString theirs = path(u"theirs2.confabo"_qs);
        QVERIFY(!sample(u"User: theirs"_qs).writeFile(theirs));
        shell(u"cat \"$2\" > \"$1\""_qs, {file, theirs});
        QTRY_COMPARE(session->fileNotice(), DocumentSession::ChangedOnDisk);

        // A reply lands meanwhile: kept in the recovery copy, the file is not touched.
        session->document()->appendResponse(u"\n\nAssistant: paid for"_qs);
        QTRY_VERIFY(QFile::exists(file + u".recovery"_qs));
        // While the question is open even an explicit save() is refused, so the other program's
        // text is still in the file.
        QVERIFY(!session->save());
        QCOMPARE(messagesIn(file), u"User: theirs"_qs);
        QCOMPARE(session->closeStep(), DocumentSession::AskAboutFile);

        // Keeping this version overwrites the other one without merging: "User: theirs" is gone
        // from the file afterwards, and the recovery copy goes once the save is done.
        session->keepMine();
        QTRY_VERIFY(!session->isEdited());
        QCOMPARE(messagesIn(file), u"User: base\n\nUser: mine\n\nAssistant: paid for"_qs);
        QCOMPARE(session->fileNotice(), DocumentSession::NoNotice);
        QVERIFY(!QFile::exists(file + u".recovery"_qs));

        // The other answer: their version replaces this one.
        shell(u"cat \"$2\" > \"$1\""_qs, {file, theirs});
        // The edit is made before the event loop runs again, so the session already has an unsaved
        // change when it notices the new file. A clean window would simply reload.
        session->document()->appendMessages(u"\n\nUser: dropped"_qs);
        QTRY_COMPARE(session->fileNotice(), DocumentSession::ChangedOnDisk);
        session->reloadFromDisk();
        QCOMPARE(session->document()->messages(), u"User: theirs"_qs);
        QVERIFY(!session->isEdited());
        QCOMPARE(session->fileNotice(), DocumentSession::NoNotice);
    }

    void deletedFileIsNotWrittenUntilSave()
    {
        const QString file = path(u"gone-for-good.confabo"_qs);
        auto session = open(file, sample(u"User: one"_qs).encode());
        QVERIFY(session);
        shell(u"rm \"$1\""_qs, {file});
        QTRY_COMPARE(session->fileNotice(), DocumentSession::Deleted);
        // With the file gone, the reply goes to the recovery copy, and the deleted name must not
        // reappear through an autosave.
        session->document()->appendResponse(u"\n\nAssistant: two"_qs);
        QTRY_VERIFY(QFile::exists(file + u".recovery"_qs));
        QVERIFY(!QFile::exists(file));
        QCOMPARE(session->closeStep(), DocumentSession::AskAboutSaving);

        // An explicit save() is the person's decision, so this one may create the file again.
        QVERIFY(session->save());
        QCOMPARE(messagesIn(file), u"User: one\n\nAssistant: two"_qs);
        QCOMPARE(session->fileNotice(), DocumentSession::NoNotice);
        QCOMPARE(session->closeStep(), DocumentSession::CloseNow);
    }

    void renamedFileIsFollowed()
    {
        const QString file = path(u"gone.confabo"_qs);
        const QString renamed = path(u"renamed.confabo"_qs);
        auto session = open(file, sample(u"User: one"_qs).encode());
        QVERIFY(session);
        QSignalSpy moved(session.get(), &DocumentSession::fileMoved);
        shell(u"mv \"$1\" \"$2\""_qs, {file, renamed});
        QTRY_COMPARE(session->filePath(), renamed);
        QCOMPARE(session->windowTitle(), u"renamed.confabo"_qs);
        QCOMPARE(moved.count(), 1);
        // The signal carries the old path first, then the new one.
        QCOMPARE(moved.first(), (QVariantList{file, renamed}));

        session->document()->appendResponse(u"\n\nAssistant: two"_qs);
        QTRY_VERIFY(!session->isEdited());
        QCOMPARE(messagesIn(renamed), u"User: one\n\nAssistant: two"_qs);
        QVERIFY2(!QFile::exists(file), "the old name must not come back");
        QCOMPARE(session->fileNotice(), DocumentSession::NoNotice);
    }

    // A file that was not a conversation is never written over in another format.
    void textFileStaysText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("damage"); // what the bar names, if anything
        // An empty damage column means the notice must not speak of damage: this is an ordinary
        // text file.
        QTest::addRow("notes") << u"notes.txt"_qs << QByteArray("shopping: milk\n") << QString();
        QTest::addRow("cut-short conversation")
            << u"cut.confabo"_qs << sample(u"User: hi"_qs).encode().first(30) << u"at byte"_qs;
        // This is well-formed JSON, so the parser has no byte position to report; the notice names
        // the missing key instead.
        QTest::addRow("conversation lacking its transcript")
            << u"keyless.confabo"_qs << QByteArray(R"({"bots":[],"activeBotId":"x"})")
            << u"“messages” is missing"_qs;
    }
    void textFileStaysText()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, damage);
        const QString file = path(name);
        auto session = open(file, bytes);
        QVERIFY(session);
        QCOMPARE(session->fileNotice(), DocumentSession::OpenedAsText);
        QVERIFY(session->needsSaveAs());
        if (damage.isEmpty())
            QVERIFY(!session->fileNoticeText().contains(u"damaged"));
        else
            QVERIFY2(session->fileNoticeText().contains(damage),
                     qPrintable(session->fileNoticeText()));
        QCOMPARE(session->closeStep(), DocumentSession::CloseNow); // nothing changed yet

        session->document()->appendResponse(u"\n\nUser: a turn"_qs);
        QTRY_VERIFY(QFile::exists(file + u".recovery"_qs));
        QVERIFY(!session->save());
        QCOMPARE(contents(file), bytes);
        QCOMPARE(session->closeStep(), DocumentSession::AskAboutSaving);

        // In the two rows whose file already ends in .confabo the suffix check proves little;
        // there it is the different path that keeps the original from being overwritten.
        const QUrl suggested = session->suggestedSaveUrl();
        QCOMPARE(QFileInfo(suggested.toLocalFile()).suffix(), u"confabo"_qs);
        QVERIFY(suggested.toLocalFile() != file);
        // saveAs() is given a URL as a string here and a plain path in other tests; it has to
        // accept both.
        QVERIFY(session->saveAs(suggested.toString()));
        QCOMPARE(contents(file), bytes);
        QCOMPARE(session->fileNotice(), DocumentSession::NoNotice);
        QVERIFY(!session->needsSaveAs());
        QVERIFY(messagesIn(suggested.toLocalFile()).endsWith(u"User: a turn"_qs));
    }

    void emptyFileIsANewConversation()
    {
        const QString file = path(u"touched.confabo"_qs);
        auto session = open(file, QByteArray());
        QVERIFY(session);
        QCOMPARE(session->fileNotice(), DocumentSession::NoNotice);
        // With zero bytes there is no foreign text to protect, so this reply is saved straight
        // into the file, unlike in textFileStaysText().
        session->document()->appendResponse(u"User: first"_qs);
        QTRY_VERIFY(!session->isEdited());
        QCOMPARE(messagesIn(file), u"User: first"_qs);
    }

    // A save that fails names its cause and never keeps the window from closing.
    void failedSaveAsksInsteadOfTrapping()
    {
        const QString file = path(u"limited.confabo"_qs);
        auto session = open(file, sample(u"User: old"_qs).encode());
        QVERIFY(session);
        session->setAutosaveDelay(60 * 60 * 1000);
        // 100000 characters take at least as many bytes, far above the 4096 allowed below, so the
        // write has to fail.
        session->document()->appendMessages(u"\n\n"_qs + QString(100000, u'x'));

        QSignalSpy asked(session.get(), &DocumentSession::fileDecisionNeeded);
        QSignalSpy accepted(session.get(), &DocumentSession::closeAccepted);
        bool closed = true;
        {
            // The limit lives only inside these braces, so the checks and file reads after them
            // run without it.
            const FileSizeLimit limit(4096);
            QVERIFY(limit.isActive());
            closed = session->tryClose();
        }

        QVERIFY(!closed);
        QCOMPARE(accepted.count(), 0);
        QCOMPARE(asked.count(), 1);
        const QString reason = asked.first().first().toString();
        QVERIFY2(reason.contains(u"File too large"), qPrintable(reason));
        QVERIFY(!reason.contains(u"Unknown error"));
        QCOMPARE(messagesIn(file), u"User: old"_qs);
        // Hidden files are listed too, so a leftover temporary file or a recovery copy would show
        // up beside the old file.
        QCOMPARE(QDir(m_dir.path()).entryList({u"*limited*"_qs}, QDir::Files | QDir::Hidden),
                 QStringList{u"limited.confabo"_qs});

        QSignalSpy close(session.get(), &DocumentSession::closeRequested);
        session->closeWithoutSaving();
        QCOMPARE(close.count(), 1);
        QCOMPARE(messagesIn(file), u"User: old"_qs);
    }

    void saveAsOntoAFileOpenElsewhereIsRefused()
    {
        const QString first = path(u"a.confabo"_qs);
        const QString link = path(u"a-link.confabo"_qs);
        auto a = open(first, sample(u"User: a"_qs).encode());
        auto b = open(path(u"b.confabo"_qs), sample(u"User: b"_qs).encode());
        QVERIFY(a && b);
        QVERIFY(QFile::link(first, link));
        // The callback refers to a, which is declared before b and therefore destroyed after it.
        b->setOpenElsewhere([&](const QString &target) { return a->isFile(target); });
        QSignalSpy refused(b.get(), &DocumentSession::saveAsRefused);
        for (const QString &target : {first, link}) {
            QVERIFY(b->isOpenElsewhere(target));
            QVERIFY(!b->saveAs(target));
        }
        // One refusal for the plain path and one for the link. Asking isOpenElsewhere() emits
        // nothing.
        QCOMPARE(refused.count(), 2);
        QVERIFY(
            refused.first().first().toString().contains(u"“a.confabo” is open in another window"));
        QCOMPARE(messagesIn(first), u"User: a"_qs);
        QCOMPARE(b->filePath(), path(u"b.confabo"_qs));
    }
};

QTEST_GUILESS_MAIN(TestDocumentFile)
#include "tst_documentfile.moc"
