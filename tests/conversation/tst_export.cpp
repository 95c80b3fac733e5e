/*
 * Checks how a conversation is split into blocks and written out as Markdown, HTML and PDF, both
 * by direct calls and by a background job. Direct cases export to a temporary folder and read the
 * file back, with Poppler's command line tools turning a PDF into text that can be searched. Job
 * cases start an export and then wait on its signals, so they need a running event loop. Input is
 * either a sample file from the test data folder or a generated conversation long enough to be
 * cancelled midway or to fill several pages.
 */
#include "conversationexport.h"
#include "documentsession.h"
#include "transcriptblocks.h"
#include "transcriptexport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Gives an empty array both for an empty file and for one that can't be opened, so a caller
// comparing two files must rule out empty first.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Decodes the sample afresh on each call, so a test gets a copy of its own. The data path must
// come without a trailing slash, since one is added here.
ConfaboDocument fixture()
{
    return *ConfaboDocument::decode(
        contents(QStringLiteral(CONFABO_TEST_DATA) + u"/export-sample.confabo"_qs));
}

// A long conversation: turns of a few lines each, some with code.
ConfaboDocument longConversation(int messages)
{
    ConfaboDocument document;
    QString text;
    for (int i = 0; i < messages; ++i) {
        // Even numbers are user turns and odd ones assistant turns. Code appears at 3, 13, 23 and
        // so on, hence only in assistant turns; 398 and 19999, which tests below search for, are
        // plain sentences.
        text +=
            transcriptBlock(i % 2 ? MessageRole::Assistant : MessageRole::User,
                            i % 10 == 3 ? u"Here:\n```\nint x = %1;\n```\nDone."_qs.arg(i)
                                        : u"Message number %1, a line of ordinary words."_qs.arg(i),
                            i == 0);
    }
    document.messages = text;
    return document;
}

// Returns standard output only. A program that fails to start or runs past 60 seconds gives an
// empty string and leaves exitCode untouched.
QString run(const QString &program, const QStringList &arguments, int *exitCode = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return {};
    if (exitCode)
        *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class TestExport : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The folder is shared by the whole test object and files stay in it from one test to the
    // next, so each test needs file names of its own.
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void blocks_data()
    {
        QTest::addColumn<QString>("content");
        // Each block as kind letter, text and, for code, "|" and the info string.
        QTest::addColumn<QStringList>("blocks");
        QTest::addColumn<bool>("openAtEnd");
        // An empty line followed by one holding a single space makes one break, not an empty
        // paragraph in between.
        QTest::addRow("paragraphs split at blank lines")
            << u"one\ntwo\n\n \nthree"_qs << QStringList{u"P:one\ntwo"_qs, u"P:three"_qs} << false;
        QTest::addRow("backtick fence with info")
            << u"see:\n```cpp\nint a;\n\nint b;\n```\nafter"_qs
            << QStringList{u"P:see:"_qs, u"C:int a;\n\nint b;|cpp"_qs, u"P:after"_qs} << false;
        // Opened by four tildes: the backticks are the wrong character and three tildes are too
        // few, so both lines stay as code, and the five tildes close it.
        QTest::addRow("tilde fence closed only by tildes at least as long")
            << u"~~~~\n```\n~~~\n~~~~~"_qs << QStringList{u"C:```\n~~~|"_qs} << false;
        // The indentation must also survive in the paragraph's text.
        QTest::addRow("indented four blanks is no fence")
            << u"    ```\nstill text"_qs << QStringList{u"P:    ```\nstill text"_qs} << false;
        QTest::addRow("backtick in the info string is no fence")
            << u"``` a`b\ntext"_qs << QStringList{u"P:``` a`b\ntext"_qs} << false;
        // The only row where the text ends with a fence still open.
        QTest::addRow("unclosed fence runs to the end")
            << u"a\n```\ncode"_qs << QStringList{u"P:a"_qs, u"C:code|"_qs} << true;
        QTest::addRow("empty code block") << u"```\n```"_qs << QStringList{u"C:|"_qs} << false;
        // The closing fence must be recognised even with a carriage return after it.
        QTest::addRow("carriage returns stay out of the blocks")
            << u"a\r\n\r\n```\r\nx\r\n```\r"_qs << QStringList{u"P:a"_qs, u"C:x|"_qs} << false;
    }

    void blocks()
    {
        QFETCH(QString, content);
        QFETCH(QStringList, blocks);
        QFETCH(bool, openAtEnd);
        QStringList got;
        // Flattening each block to a string lets one list comparison cover kind, order, text and
        // info. Code without an info string ends in a bare "|".
        for (const TranscriptBlock &block : transcriptBlocks(content)) {
            got << (block.kind == TranscriptBlock::Code
                        ? u"C:"_qs + block.text.toString() + u'|' + block.info.toString()
                        : u"P:"_qs + block.text.toString());
        }
        QCOMPARE(got, blocks);
        QCOMPARE(endsInsideFence(content), openAtEnd);
    }

    // The exports of the fixture, byte for byte.
    void textExports_data()
    {
        // The enum travels as an int, a type Qt Test already knows, and is cast back in the test.
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("expected");
        QTest::addRow("markdown") << int(ExportFormat::Markdown) << u"export-sample.md"_qs;
        QTest::addRow("html") << int(ExportFormat::Html) << u"export-sample.html"_qs;
    }

    void textExports()
    {
        QFETCH(int, format);
        QFETCH(QString, expected);
        const ConfaboDocument document = fixture();
        const QString out = path(expected);
        // The result has three meanings: no value is success, an empty string is a cancelled
        // export, and any other string is an error message.
        QCOMPARE(exportToFile(document, u"export-sample.confabo"_qs, ExportFormat(format), out),
                 std::nullopt);
        const QByteArray want = contents(QStringLiteral(CONFABO_TEST_DATA) + u'/' + expected);
        // Without this check a missing reference file would read as empty and match an empty
        // export.
        QVERIFY(!want.isEmpty());
        QCOMPARE(QString::fromUtf8(contents(out)), QString::fromUtf8(want));
    }

    void htmlIsEscapedAndSelfContained()
    {
        ConfaboDocument document;
        // The message body and the title are escaped separately in the checks below, so each
        // carries markup of its own.
        document.messages = u"User: <script>alert(1)</script> <img src=\"http://x/y.png\">"_qs;
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(writeHtml(document, u"<b>&title</b>"_qs, buffer));
        const QString html = QString::fromUtf8(buffer.data());
        // These searches cover the whole page, so the page's own markup can't use a script, img or
        // plain b tag either.
        QVERIFY(!html.contains(u"<script"_qs));
        QVERIFY(!html.contains(u"<img"_qs));
        QVERIFY(!html.contains(u"<b>"_qs));
        QVERIFY(html.contains(u"&lt;script&gt;alert(1)&lt;/script&gt;"_qs));
        QVERIFY(html.contains(u"<title>&lt;b&gt;&amp;title&lt;/b&gt;</title>"_qs));
        QVERIFY(html.contains(u"prefers-color-scheme: dark"_qs));
    }

    // Text read back from the PDF, in its embedded fonts; right-to-left paragraphs
    // set from the right margin. pdftotext gives those in visual runs with
    // direction marks and Arabic in its shaped forms, so they are compared word by word.
    void pdfReadsBack()
    {
        const QString out = path(u"sample.pdf"_qs);
        QCOMPARE(exportToFile(fixture(), u"export-sample.confabo"_qs, ExportFormat::Pdf, out),
                 std::nullopt);
        QVERIFY(contents(out).startsWith("%PDF-"));
        const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_qs);
        // A missing tool fails the test here instead of showing up later as empty text.
        QVERIFY2(!pdftotext.isEmpty(), "pdftotext (poppler-utils) is needed");
        const QString text = run(pdftotext, {out, u"-"_qs});
        for (const QString &line :
             {u"export-sample.confabo"_qs, u"How do I *print* a line in C++?"_qs,
              u"#include <iostream>"_qs, u"API error: 429"_qs, u"你好，世界"_qs, u"code here"_qs,
              u"Page 1 of 1"_qs})
            QVERIFY2(text.contains(line), qPrintable(line + u" not in:\n"_qs + text));
        // Compatibility normalisation turns shaped Arabic forms back into base letters. The
        // direction marks must go before the split, or one clinging to a word would stop it
        // matching as a whole list entry.
        QString plain = text.normalized(QString::NormalizationForm_KC);
        plain.remove(QRegularExpression(u"[\u200e\u200f\u202a-\u202e\u2066-\u2069]"_qs));
        const QStringList words = plain.split(QRegularExpression(u"[\\s,?]+"_qs));
        for (const QString &word : {u"שלום"_qs, u"מה"_qs, u"שלומך"_qs, u"مرحبا"_qs, u"بالعالم"_qs})
            QVERIFY2(words.contains(word), qPrintable(word + u" not in:\n"_qs + plain));

        // Glyph boxes: a Latin paragraph starts at the left margin, the Hebrew one
        // ends at the right margin.
        const QString boxes = run(pdftotext, {u"-bbox"_qs, out, u"-"_qs});
        // Captures the left edge, the right edge and the word itself.
        const QRegularExpression word(
            uR"re(<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)"[^>]*>([^<]*)</word>)re"_qs);
        // -1 means not found and fails both checks below.
        double latinStart = -1;
        double hebrewEnd = -1;
        for (const QRegularExpressionMatch &m : word.globalMatch(boxes)) {
            if (m.captured(3) == u"How")
                latinStart = m.captured(1).toDouble();
            // Several Hebrew words can contain this letter, so the largest right edge is kept:
            // that is the word nearest the right margin.
            if (m.captured(3).contains(u'ש'))
                hebrewEnd = std::max(hebrewEnd, m.captured(2).toDouble());
        }
        const double pageWidth = 595; // A4 in points
        // On a page 595 points wide, the Latin word must start before about 89 and the Hebrew must
        // end after about 506.
        QVERIFY2(latinStart > 0 && latinStart < 0.15 * pageWidth, qPrintable(boxes));
        QVERIFY2(hebrewEnd > 0.85 * pageWidth, qPrintable(boxes));

        const QStringList fonts =
            run(QStandardPaths::findExecutable(u"pdffonts"_qs), {out}).split(u'\n');
        int listed = 0;
        // The first two lines of pdffonts output are the column titles and a rule.
        for (const QString &row : fonts.mid(2)) {
            if (row.trimmed().isEmpty())
                continue;
            ++listed;
            // name type encoding emb sub uni object ID
            const QStringList columns = row.split(u' ', Qt::SkipEmptyParts);
            // Counted from the end because a type such as "CID TrueType" contains a space. With
            // nine columns, "F CID TrueType Identity-H yes yes yes 12 0", index 9 - 5 = 4 is emb.
            QVERIFY2(columns.size() >= 7 && columns[columns.size() - 5] == u"yes", qPrintable(row));
        }
        // Latin, monospace and the CJK fallback at least.
        QVERIFY2(listed >= 3, qPrintable(fonts.join(u'\n')));
    }

    void pdfNumbersEveryPage()
    {
        const QString out = path(u"long.pdf"_qs);
        QCOMPARE(exportToFile(longConversation(400), u"long"_qs, ExportFormat::Pdf, out),
                 std::nullopt);
        const QString text = run(QStandardPaths::findExecutable(u"pdftotext"_qs), {out, u"-"_qs});
        // pdftotext ends each page with a form feed, so their count is the page count.
        const qsizetype pages = text.count(u'\f');
        QVERIFY(pages > 3);
        for (qsizetype page = 1; page <= pages; ++page)
            QVERIFY(text.contains(u"Page %1 of %2"_qs.arg(page).arg(pages)));
        // Messages run from 0 to 399, so finding 398 shows the text reaches the end of the
        // conversation.
        QVERIFY(text.contains(u"Message number 398,"_qs));
    }

    // A stopped or failed export leaves what was at the path, and no stray file.
    void cancelledOrFailedExportLeavesTheFile_data()
    {
        QTest::addColumn<int>("format");
        QTest::addRow("markdown") << int(ExportFormat::Markdown);
        QTest::addRow("html") << int(ExportFormat::Html);
        QTest::addRow("pdf") << int(ExportFormat::Pdf);
    }

    void cancelledOrFailedExportLeavesTheFile()
    {
        QFETCH(int, format);
        // A folder of its own, because the listing below must hold nothing but the one file.
        QTemporaryDir dir;
        const QString out = dir.filePath(u"out"_qs);
        QFile old(out);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();

        int asked = 0;
        ExportControl control;
        // Answers no 20 times and yes from the 21st call on, so the export is already under way
        // when it stops. Each format must therefore ask more than 20 times within 500 messages.
        control.cancelled = [&asked] { return ++asked > 20; };
        QCOMPARE(exportToFile(longConversation(500), u"t"_qs, ExportFormat(format), out, control),
                 QString());
        QVERIFY(asked > 20);
        QCOMPARE(contents(out), QByteArray("old"));
        // Hidden files are listed too, so a leftover temporary file with a leading dot would be
        // caught.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"out"_qs});

        // The folder doesn't exist, so this must give a message, not the empty string that means
        // cancelled.
        const std::optional<QString> error =
            exportToFile(fixture(), u"t"_qs, ExportFormat(format), dir.filePath(u"missing/out"_qs));
        QVERIFY(error && !error->isEmpty());
    }

    // Off the UI thread: progress moves, the window's document stays as it was,
    // and a cancel leaves no file.
    void exportsInTheBackground()
    {
        // Large enough that the job should still be running when the second start is tried below.
        const ConfaboDocument document = longConversation(20000);
        const QString file = path(u"big.confabo"_qs);
        // writeFile returns something that tests false on success. The file must exist before its
        // stamp is taken and dereferenced.
        QVERIFY(!document.writeFile(file));
        DocumentSession session(document, file, {}, 0);
        session.adoptFile(*FileStamp::of(file));

        ConversationExport job;
        QSignalSpy progress(&job, &ConversationExport::progressChanged);
        QSignalSpy done(&job, &ConversationExport::succeeded);
        const QString out = path(u"big.md"_qs);
        // The target is given as a file URL here and as a plain path further down; success reports
        // the local path in either form.
        QVERIFY(
            job.start(&session, ConversationExport::Markdown, QUrl::fromLocalFile(out).toString()));
        QVERIFY(job.isRunning());
        // One job runs one export at a time, so a second start is turned down while the first goes
        // on.
        QVERIFY(!job.start(&session, ConversationExport::Html, path(u"other.html"_qs)));
        // Skips waiting if the signal has already come; a wait of 30 seconds without it fails the
        // test.
        while (done.isEmpty())
            QVERIFY(done.wait(30000));
        QCOMPARE(done.first().first().toString(), out);
        // More than two changes means progress was reported along the way, not just at the start
        // and end.
        QVERIFY(progress.count() > 2);
        QCOMPARE(job.progress(), 1.0);
        QVERIFY(!job.isRunning());
        QCOMPARE(session.document()->value(), document);
        QVERIFY(!session.isEdited());
        QVERIFY(contents(out).contains("Message number 19999,"));

        QSignalSpy stopped(&job, &ConversationExport::cancelled);
        const QString pdf = path(u"big.pdf"_qs);
        QVERIFY(job.start(&session, ConversationExport::Pdf, pdf));
        job.cancel();
        while (stopped.isEmpty())
            QVERIFY(stopped.wait(30000));
        // Still the single success of the Markdown run, so the cancelled one didn't report success
        // as well.
        QCOMPARE(done.count(), 1);
        QVERIFY(!QFile::exists(pdf));
    }

    void refusesTheConversationsOwnFile()
    {
        const QString file = path(u"own.confabo"_qs);
        QVERIFY(!fixture().writeFile(file));
        // A link under another name leads to the same file, so comparing paths as text would not
        // be enough to refuse it.
        QVERIFY(QFile::link(file, path(u"link.md"_qs)));
        DocumentSession session(fixture(), file, {}, 0);
        session.adoptFile(*FileStamp::of(file));
        // Plays the part of the other windows. The file it names is never created, so the refusal
        // has to come from this answer and not from the disk.
        session.setOpenElsewhere(
            [this](const QString &p) { return p == path(u"other.confabo"_qs); });

        const QByteArray before = contents(file);
        QVERIFY(ConversationExport::refusal(&session, file).contains(u"own file"_qs));
        QVERIFY(
            ConversationExport::refusal(&session, path(u"link.md"_qs)).contains(u"own file"_qs));
        QVERIFY(ConversationExport::refusal(&session, path(u"other.confabo"_qs))
                    .contains(u"another window"_qs));
        // An empty refusal means the path may be written.
        QCOMPARE(ConversationExport::refusal(&session, path(u"fresh.md"_qs)), QString());

        ConversationExport job;
        QSignalSpy failed(&job, &ConversationExport::failed);
        QVERIFY(!job.start(&session, ConversationExport::Markdown, path(u"link.md"_qs)));
        // Checked without waiting: a refused target makes start return false and emit failed
        // before it returns.
        QCOMPARE(failed.count(), 1);
        QVERIFY(!job.isRunning());
        QCOMPARE(contents(file), before);
    }

    void reportsAnUnwritableFolder()
    {
        ConversationExport job;
        QSignalSpy failed(&job, &ConversationExport::failed);
        // Unlike a refused target, a missing folder doesn't stop start; the error arrives later
        // through failed and must name the file.
        QVERIFY(job.startDocument(fixture(), u"t"_qs, ConversationExport::Html,
                                  path(u"no/such/folder/x.html"_qs)));
        while (failed.isEmpty())
            QVERIFY(failed.wait(30000));
        QVERIFY2(failed.first().first().toString().contains(u"x.html"_qs),
                 qPrintable(failed.first().first().toString()));
    }
};

// Supplies the application object whose event loop the signal waits depend on. The moc include has
// to follow because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestExport)
#include "tst_export.moc"
