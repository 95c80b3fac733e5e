/*
 * Checks which messages a search hits, which files it reports as problems, and how it deals with
 * open transcripts, changing files, several threads and cancelling. The tests that cover several
 * files send a request through search(), which gathers the reports and sorts them as text, so
 * plain string lists can be compared whatever order the files came in. Two tests call searchFile()
 * on a temporary file to look closely at one result. The cancel test calls run() itself, because
 * it needs a flag it can set. Expected hits depend on the exact wording of the fixture files.
 */
#include "conversationsearch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

namespace {

const QString dataFolder = QStringLiteral(CONFABO_TEST_DATA "/search");

// What one run reported. The string lists can be compared whole; results keeps the order of
// arrival, which may change from run to run when several threads search.
struct Outcome {
    QStringList hits;     // "file:message:role:matched text", sorted
    QStringList problems; // "file: why", sorted
    QList<SearchFileResult> results;
};

// Runs a request to its end. The callback each is called under the lock, after the result is
// stored, so calls to it don't overlap; it must not call search() itself, which would wait for the
// same mutex.
Outcome search(const SearchRequest &request, QThreadPool *pool = nullptr,
               const std::function<void(const SearchFileResult &)> &each = {})
{
    Outcome outcome;
    const std::atomic<bool> cancelled = false;
    // The callback writes to outcome by reference, so this relies on run() returning only after
    // the last report.
    ConversationSearch::run(
        request, cancelled,
        [&](const SearchFileResult &result) {
            // Called from the searching threads.
            static QMutex mutex;
            // Two threads appending to one list at once would corrupt it.
            const QMutexLocker lock(&mutex);
            const QString name = QFileInfo(result.path).fileName();
            if (!result.problem.isEmpty())
                outcome.problems << name + QStringLiteral(": ") + result.problem;
            // The two-string arg() fills %3 and %4 in one pass, so a "%1" in the matched text
            // stays as it is. Cutting the text out of the context makes a wrong offset show up as
            // a wrong hit.
            for (const SearchHit &hit : result.hits)
                outcome.hits << QStringLiteral("%1:%2:%3:%4")
                                    .arg(name)
                                    .arg(hit.messageIndex)
                                    .arg(hit.role,
                                         hit.context.mid(hit.matchStart, hit.matchLength));
            outcome.results << result;
            if (each)
                each(result);
        },
        pool);
    // Sorted by code unit, capitals first: ZEPPELIN, Zeppelin, zeppelin. Duplicates stay, so a
    // file searched twice would show as doubled lines.
    outcome.hits.sort();
    outcome.problems.sort();
    return outcome;
}

// Reaches alpha.confabo both by name and through the folder, so the expected lists hold only if it
// is searched once.
SearchRequest fixtureRequest(const QString &query, bool wholeWord = false)
{
    SearchRequest request;
    request.query = query;
    request.wholeWord = wholeWord;
    request.files = {dataFolder + QStringLiteral("/notes.txt"),
                     dataFolder + QStringLiteral("/alpha.confabo")}; // also in the folder
    request.folders = {dataFolder};
    return request;
}

// A failed check returns from this function only: the test is marked as failed, but its caller
// goes on. The QFile closes on return, so the bytes can be read right after.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The messages go into the JSON string as they are, so callers write the escapes themselves:
// "\\n\\n" in C++ is \n\n in the file and a blank line once read.
QByteArray conversation(const QByteArray &escapedMessages)
{
    return R"({"bots":[],"activeBotId":"6F1C2D3E-4A5B-4C6D-8E9F-0A1B2C3D4E5F","messages":")" +
           escapedMessages + "\"}";
}

} // namespace

class TestConversationSearch : public QObject {
    Q_OBJECT

private slots:
    void queries_data();
    void queries();
    void unreadableFilesAreListedOnceAndSearchGoesOn();
    void wholeWordHitsKnowTheirPlainOccurrence();
    void contextIsOneLineAroundTheMatch();
    void longFilesCountEveryHitButListTheFirst();
    void openTranscriptIsSearchedInsteadOfItsFile();
    void fileChangedWhileSearchingIsReadAsItIsThen();
    void parallelSearchFindsWhatOneThreadFinds();
    void cancelStopsBeforeTheNextFile();
};

// Each row lists its hits in the order search() sorts them, spelled as in the file and not as in
// the query.
void TestConversationSearch::queries_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<QStringList>("hits");

    // Only messages count: not the text before the first block, the prefixes, the
    // bots' names or prompts, nor an empty block (alpha's fifth block is one).
    QTest::addRow("any case") << "zeppelin" << false
                              << QStringList{"alpha.confabo:0:User:Zeppelin",
                                             "alpha.confabo:1:Assistant:ZEPPELIN",
                                             "alpha.confabo:1:Assistant:Zeppelin",
                                             "alpha.confabo:1:Assistant:zeppelin",
                                             "alpha.confabo:3:Error:zeppelin",
                                             "notes.txt:0:User:zeppelin"};
    // One hit fewer than above: the Zeppelin in alpha's second message is part of a longer word.
    QTest::addRow("whole word") << "zeppelin" << true
                                << QStringList{"alpha.confabo:0:User:Zeppelin",
                                               "alpha.confabo:1:Assistant:ZEPPELIN",
                                               "alpha.confabo:1:Assistant:zeppelin",
                                               "alpha.confabo:3:Error:zeppelin",
                                               "notes.txt:0:User:zeppelin"};
    // The file writes "/" as "\/" and quotes escaped.
    QTest::addRow("slash") << "SRC/app" << false
                           << QStringList{"alpha.confabo:1:Assistant:src/app"};
    QTest::addRow("quotes") << "\"quoted\"" << false
                            << QStringList{"alpha.confabo:1:Assistant:\"quoted\""};
    // Case is ignored outside ASCII too.
    QTest::addRow("umlaut") << "ÄRGER" << false
                            << QStringList{"alpha.confabo:2:User:Ärger",
                                           "beta.confabo:0:User:ärger"};
    // "k" also folds from the Kelvin sign, three bytes long.
    QTest::addRow("kelvin sign") << "k) and" << false
                                 << QStringList{"alpha.confabo:4:Assistant:\u212a) and"};
    // A role's name counts within a message's text, while the prefixes, which alpha has as well,
    // give no hit.
    QTest::addRow("prefix inside a line")
        << "user" << false
        << QStringList{"beta.confabo:0:User:user", "beta.confabo:1:Assistant:User"};
    QTest::addRow("across messages") << "Motor? Error" << false << QStringList{};
    QTest::addRow("nowhere") << "dirigible" << false << QStringList{};
    // An empty query finds nothing, rather than matching at each position.
    QTest::addRow("empty") << "" << false << QStringList{};
}

void TestConversationSearch::queries()
{
    QFETCH(QString, query);
    QFETCH(bool, wholeWord);
    QFETCH(QStringList, hits);
    QCOMPARE(search(fixtureRequest(query, wholeWord)).hits, hits);
}

void TestConversationSearch::unreadableFilesAreListedOnceAndSearchGoesOn()
{
    SearchRequest request = fixtureRequest(QStringLiteral("zeppelin"));
    request.files << dataFolder + QStringLiteral("/gone.confabo")
                  << dataFolder + QStringLiteral("/damaged.confabo"); // and in the folder
    const Outcome outcome = search(request);
    // The folder brings binary.confabo, the list gone.confabo, and both bring damaged.confabo,
    // which counts once. The size is checked first because the lines below index the list, sorted
    // by file name.
    QCOMPARE(outcome.problems.size(), 3);
    QVERIFY2(outcome.problems[0].startsWith("binary.confabo: It isn’t a conversation"),
             qPrintable(outcome.problems[0]));
    QVERIFY2(outcome.problems[1].startsWith("damaged.confabo: It is a damaged conversation"),
             qPrintable(outcome.problems[1]));
    QVERIFY2(outcome.problems[2].startsWith("gone.confabo: It couldn’t be opened"),
             qPrintable(outcome.problems[2]));
    QCOMPARE(outcome.hits.size(), 6);
}

void TestConversationSearch::wholeWordHitsKnowTheirPlainOccurrence()
{
    // The window's own find counts "cat" in "concatenate" too: the second whole
    // word is its third match.
    const Outcome outcome = search(fixtureRequest(QStringLiteral("CAT"), true));
    QCOMPARE(outcome.hits,
             (QStringList{"alpha.confabo:4:Assistant:cat", "alpha.confabo:4:Assistant:cat"}));
    // Both hits are in one file, so the order in which files are reported can't change this list.
    QList<int> occurrences;
    for (const SearchFileResult &result : outcome.results) {
        for (const SearchHit &hit : result.hits)
            occurrences << hit.occurrence;
    }
    // Counted from 0: cat is 0, the cat in concatenate 1, the next cat 2.
    QCOMPARE(occurrences, (QList<int>{0, 2}));
}

void TestConversationSearch::contextIsOneLineAroundTheMatch()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("long.confabo"));
    // 150 characters on either side of the match, more than the context shows, so it is cut at
    // both ends.
    const QByteArray before = QByteArray("word ").repeated(30);
    // The blank line, the double space and the tab each become one space in the context. The blank
    // line doesn't end the message, as no role prefix follows it.
    writeFile(path, conversation("User: " + before + "\\n\\nthe  needle\\there " + before));
    const SearchFileResult result =
        ConversationSearch::searchFile(path, fixtureRequest(QStringLiteral("needle")));
    QCOMPARE(result.hits.size(), 1);
    const SearchHit &hit = result.hits.first();
    QVERIFY2(hit.context.startsWith(u'\u2026') && hit.context.endsWith(u'\u2026'),
             qPrintable(hit.context));
    QVERIFY2(hit.context.contains(QStringLiteral("word the needle here word")),
             qPrintable(hit.context));
    // matchStart counts within the shortened context, with its ellipsis and joined spaces.
    QCOMPARE(hit.context.mid(hit.matchStart, hit.matchLength), QStringLiteral("needle"));
}

void TestConversationSearch::longFilesCountEveryHitButListTheFirst()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("many.confabo"));
    writeFile(path, conversation("User: " + QByteArray("ab ").repeated(120) +
                                 "\\n\\nAssistant: " + QByteArray("AB ").repeated(5)));
    SearchRequest request = fixtureRequest(QStringLiteral("ab"));
    // The limit holds for the list alone. Counting goes on into the second message, so hitCount is
    // 120 + 5, while the listed hits are occurrences 0 to 49.
    request.hitLimit = 50;
    const SearchFileResult result = ConversationSearch::searchFile(path, request);
    QCOMPARE(result.hitCount, 125);
    QCOMPARE(result.hits.size(), 50);
    QCOMPARE(result.hits.last().occurrence, 49);
    QVERIFY(result.problem.isEmpty());
    QVERIFY(result.modified.isValid());
}

void TestConversationSearch::openTranscriptIsSearchedInsteadOfItsFile()
{
    SearchRequest request = fixtureRequest(QStringLiteral("zeppelin"));
    // The key is the canonical path, the form result.path is compared with below.
    const QString alpha =
        QFileInfo(dataFolder + QStringLiteral("/alpha.confabo")).canonicalFilePath();
    // Decoded text with real line feeds, unlike a file's. Its first message lacks the word, so a
    // hit at message 0 would have come from the file on disk.
    request.openTranscripts.insert(
        alpha, QStringLiteral("User: edited, no airship\n\nAssistant: one Zeppelin"));
    const Outcome outcome = search(request);
    QCOMPARE(outcome.hits,
             (QStringList{"alpha.confabo:1:Assistant:Zeppelin", "notes.txt:0:User:zeppelin"}));
    for (const SearchFileResult &result : outcome.results)
        QCOMPARE(result.open, result.path == alpha);
}

void TestConversationSearch::fileChangedWhileSearchingIsReadAsItIsThen()
{
    QTemporaryDir folder;
    const QString first = folder.filePath(QStringLiteral("first.confabo"));
    const QString second = folder.filePath(QStringLiteral("second.confabo"));
    const QString third = folder.filePath(QStringLiteral("third.confabo"));
    writeFile(first, conversation("User: needle one"));
    writeFile(second, conversation("User: needle two"));
    writeFile(third, conversation("User: needle three"));
    SearchRequest request;
    request.query = QStringLiteral("needle");
    request.files = {first, second, third};
    // One thread, files in order: once the first is searched, the second is
    // rewritten and the third is cut off as by a write that went wrong.
    const Outcome outcome = search(request, nullptr, [&](const SearchFileResult &result) {
        if (result.path.endsWith(QStringLiteral("first.confabo"))) {
            // The match moves from message 0 to message 1, so the index in the expected hit tells
            // the new text from the old.
            writeFile(second, conversation("User: hay\\n\\nAssistant: a needle, changed"));
            // The first 20 bytes are {"bots":[],"activeBo, which begins like a conversation but
            // stops inside a key.
            writeFile(third, conversation("User: needle three").left(20));
        }
    });
    QCOMPARE(outcome.hits,
             (QStringList{"first.confabo:0:User:needle", "second.confabo:1:Assistant:needle"}));
    QCOMPARE(outcome.problems.size(), 1);
    QVERIFY2(outcome.problems[0].startsWith("third.confabo: It is a damaged conversation"),
             qPrintable(outcome.problems[0]));
}

void TestConversationSearch::parallelSearchFindsWhatOneThreadFinds()
{
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    const SearchRequest request = fixtureRequest(QStringLiteral("zeppelin"));
    // Four threads may report in another order, so the sorted lists are compared and results is
    // left out.
    const Outcome alone = search(request);
    const Outcome together = search(request, &pool);
    QCOMPARE(together.hits, alone.hits);
    QCOMPARE(together.problems, alone.problems);
}

// The flag is set during the first report, so a second report would mean it wasn't looked at
// between files. There is no pool, because other threads could already be busy with further files.
void TestConversationSearch::cancelStopsBeforeTheNextFile()
{
    std::atomic<bool> cancelled = false;
    int reported = 0;
    ConversationSearch::run(
        fixtureRequest(QStringLiteral("zeppelin")), cancelled,
        [&](const SearchFileResult &) {
            ++reported;
            cancelled = true;
        },
        nullptr);
    QCOMPARE(reported, 1);
}

QTEST_GUILESS_MAIN(TestConversationSearch)
#include "tst_conversationsearch.moc"
