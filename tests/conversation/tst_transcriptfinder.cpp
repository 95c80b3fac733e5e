/*
 * Tests text search in a transcript at two levels: findInRows() as a plain function over strings,
 * and TranscriptFinder working on a model. The finder answers asynchronously, so the tests set a
 * query or a transcript and then wait with the QTRY macros before reading matches. A match is a
 * row, a start and a length in the text that row shows, not in its Markdown source. To prove this,
 * the tests select the range in a QTextDocument built from the row and compare the selection with
 * the query.
 */
#include "followeddocument.h"
#include "markdownrenderer.h"
#include "messagelistmodel.h"
#include "transcriptfinder.h"
#include "transcriptsearch.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

using namespace Qt::StringLiterals;

// For failure messages.
char *toString(const TranscriptMatch &match)
{
    // QTest::toString() allocates the string and QCOMPARE frees it, so it must not point to a
    // local buffer. A match {2, 4, 3} reads (row 2, 4+3).
    return QTest::toString(u"(row %1, %2+%3)"_s.arg(match.row).arg(match.start).arg(match.length));
}

namespace {

using Matches = QList<TranscriptMatch>;

// What a view of the row selects for [start, start + length).
QString selectedInView(const MessageListModel &model, const TranscriptMatch &match)
{
    // Match offsets must equal QTextDocument positions, which count UTF-16 units. QTextCursor
    // ignores a position beyond the end, so a range that runs too far leaves nothing selected and
    // the caller's comparison fails.
    QTextDocument document;
    const QModelIndex row = model.index(match.row);
    // A code row shows its code as plain text.
    if (row.data(MessageListModel::PieceKindRole) == u"code"_s)
        document.setPlainText(row.data(MessageListModel::ContentRole).toString());
    else
        document.setHtml(styleRenderedMarkdown(row.data(MessageListModel::RichTextRole).toString(),
                                               Qt::blue, 4, QColor(0, 0, 0, 20)));
    QTextCursor cursor(&document);
    cursor.setPosition(match.start);
    cursor.setPosition(match.start + match.length, QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

// A finder over a model of transcript, with its answer for query in.
struct Fixture {
    // The query is set last, so the search it starts already has the transcript, the formatting
    // and the origin. An origin of -1 means none.
    explicit Fixture(const QString &transcript, const QString &query = {}, int origin = -1,
                     bool formatted = false)
    {
        model.setFormatted(formatted);
        followed.setTranscript(transcript);
        finder.setModel(&model);
        finder.setOrigin(origin);
        finder.setQuery(query);
    }
    bool answered() const { return !finder.isBusy(); }
    // Order matters: model refers into followed, so followed comes first. The finder comes last
    // and is therefore destroyed first, while the model it was given still exists.
    FollowedDocument followed;
    MessageListModel &model = followed.model;
    TranscriptFinder finder;
};

} // namespace

// Finding text in a transcript, the pure search and the find bar's state.
class TestTranscriptFinder : public QObject {
    Q_OBJECT

private slots:
    void findsEveryOccurrence_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("query");
        QTest::addColumn<Matches>("matches");
        QTest::addRow("across rows, in order")
            << QStringList{u"a cat"_s, u"no"_s, u"cat cat"_s} << u"cat"_s
            << Matches{{0, 2, 3}, {2, 0, 3}, {2, 4, 3}};
        // Case is ignored letter by letter: ß does not match SS, so only the first word is found.
        QTest::addRow("ignores case")
            << QStringList{u"Straße STRASSE"_s} << u"straße"_s << Matches{{0, 0, 6}};
        // The search goes on from the end of a match, giving 0 and 2 but not 1.
        QTest::addRow("no overlap")
            << QStringList{u"aaaa"_s} << u"aa"_s << Matches{{0, 0, 2}, {0, 2, 2}};
        QTest::addRow("empty query finds nothing")
            << QStringList{u"text"_s} << QString() << Matches{};
        QTest::addRow("absent") << QStringList{u"text"_s} << u"q"_s << Matches{};
    }
    void findsEveryOccurrence()
    {
        QFETCH(QStringList, texts);
        QFETCH(QString, query);
        QFETCH(Matches, matches);
        QCOMPARE(findInRows(texts, query), matches);
    }

    // The k-th match counted is the k-th one selected, in the text the row shows:
    // Markdown that is not shown is never found, and the range the view selects is
    // the query's match.
    void countsAndSelectsTheSameMatches_data()
    {
        QTest::addColumn<QString>("transcript");
        QTest::addColumn<QString>("query");
        QTest::addColumn<Matches>("matches");
        // Starts are counted from the message text, so the "User: " prefix takes no positions.
        QTest::addRow("overlapping candidates")
            << u"User: aaaa"_s << u"aa"_s << Matches{{0, 0, 2}, {0, 2, 2}};
        QTest::addRow("odd run of candidates")
            << u"User: aaaaa"_s << u"AA"_s << Matches{{0, 0, 2}, {0, 2, 2}};
        QTest::addRow("emphasis marks are not shown")
            << u"User: **bold** word"_s << u"*"_s << Matches{};
        // The row shows "bold word", so "d w" starts at 3 although the closing marks separate its
        // letters in the source.
        QTest::addRow("inside emphasis")
            << u"User: **bold** word"_s << u"d w"_s << Matches{{0, 3, 3}};
        // The row shows "see an example", where the word starts at 7. The same word in the link
        // target gives no match.
        QTest::addRow("link target is hidden") << u"User: [see](https://example.com/x) an example"_s
                                               << u"example"_s << Matches{{0, 7, 7}};
        QTest::addRow("link text")
            << u"User: [see](https://example.com/x) an example"_s << u"ee"_s << Matches{{0, 1, 2}};
        // Without the backticks the row reads "run make all and make", which puts the matches at 4
        // and 17.
        QTest::addRow("inside inline code")
            << u"User: run `make all` and make"_s << u"make"_s << Matches{{0, 4, 4}, {0, 17, 4}};
        QTest::addRow("code backticks are not shown")
            << u"User: run `make all` now"_s << u"`"_s << Matches{};
        // The first backslash escapes the star and disappears. The last one escapes nothing and is
        // shown, at 7 in "2*3 = 6\".
        QTest::addRow("escaping backslash is not shown")
            << u"User: 2\\*3 = 6\\"_s << u"\\"_s << Matches{{0, 7, 1}};
        // The emoji takes two UTF-16 units: with the blank after it, "smile" starts at 3, and the
        // match is 6 + 2 = 8 long.
        QTest::addRow("emoji before the match") << u"User: \U0001F600 smile \U0001F600"_s
                                                << u"smile \U0001F600"_s << Matches{{0, 3, 8}};
        // The break takes position 3 and is not a blank, so the query skips the first "one two"
        // and matches at 9.
        QTest::addRow("line break is one character")
            << u"User: one\ntwo, one two"_s << u"one two"_s << Matches{{0, 9, 7}};
        QTest::addRow("lower case longer than the letter")
            << u"Assistant: \u0130stanbul is big"_s << u"BIG"_s << Matches{{0, 12, 3}};
        QTest::addRow("non-ASCII letters ignore case")
            << u"User: \u00C4rger und \u00E4RGER"_s << u"\u00E4rger"_s
            << Matches{{0, 0, 5}, {0, 10, 5}};
        // The emphasised x is at 0 of row 1 and the plain one at 6, since the row shows "x and x".
        QTest::addRow("across messages") << u"User: x\n\nAssistant: *x* and x\n\nError: none"_s
                                         << u"X"_s << Matches{{0, 0, 1}, {1, 0, 1}, {1, 6, 1}};
    }
    void countsAndSelectsTheSameMatches()
    {
        QFETCH(QString, transcript);
        QFETCH(QString, query);
        QFETCH(Matches, matches);
        Fixture f(transcript, query);
        QTRY_VERIFY(f.answered());
        QCOMPARE(f.finder.count(), matches.size());
        QCOMPARE(f.finder.matches(), matches);
        // Stepping with next() must visit the matches in the order of matches(), starting at the
        // first because no origin is set.
        for (qsizetype k = 0; k < matches.size(); ++k) {
            QCOMPARE(f.finder.current(), k);
            const TranscriptMatch current{f.finder.currentRow(), f.finder.currentStart(),
                                          f.finder.currentLength()};
            QCOMPARE(current, matches[k]);
            const QString selected = selectedInView(f.model, current);
            // This ties the numbers to the display: a start that is off by one selects other text,
            // even if count and order are right.
            QVERIFY2(selected.compare(query, Qt::CaseInsensitive) == 0, qPrintable(selected));
            f.finder.next();
        }
        if (matches.isEmpty())
            QCOMPARE(f.finder.currentRow(), -1);
    }

    void stepsThroughMatchesAndWrapsAround()
    {
        Fixture f(u"User: one needle\n\nAssistant: needle, needle\n\nUser: none"_s, u"NEEDLE"_s);
        QTRY_COMPARE(f.finder.count(), 3);
        QCOMPARE(f.finder.current(), 0);
        QCOMPARE(f.finder.currentRow(), 0);
        f.finder.next();
        QCOMPARE(f.finder.currentRow(), 1);
        QCOMPARE(f.finder.currentStart(), 0);
        f.finder.next();
        // In "needle, needle" the second word follows six letters, a comma and a blank, so it
        // starts at 8.
        QCOMPARE(f.finder.currentStart(), 8);
        f.finder.next();
        QCOMPARE(f.finder.current(), 0);
        // Stepping back from the first match wraps to the last, index 2 of 3.
        f.finder.previous();
        QCOMPARE(f.finder.current(), 2);
        // Clearing the query takes effect at once; the checks below do not wait for an answer.
        f.finder.setQuery({});
        QCOMPARE(f.finder.count(), 0);
        QCOMPARE(f.finder.currentRow(), -1);
    }

    // A new search starts at the reader's place and wraps to the top past the last match.
    void firstMatchIsAtTheOrigin_data()
    {
        QTest::addColumn<int>("origin");
        QTest::addColumn<int>("row");
        QTest::addRow("no origin: the top") << -1 << 0;
        QTest::addRow("on a match") << 2 << 2;
        // The matches are in rows 0, 2 and 3, so origin 1 moves forward to row 2, and origin 4 has
        // nothing after it and wraps to row 0.
        QTest::addRow("between matches: the next") << 1 << 2;
        QTest::addRow("past the last: wraps") << 4 << 0;
    }
    void firstMatchIsAtTheOrigin()
    {
        QFETCH(int, origin);
        QFETCH(int, row);
        Fixture f(u"User: x\n\nAssistant: b\n\nUser: x\n\nAssistant: x\n\nUser: e"_s, u"x"_s,
                  origin);
        QTRY_COMPARE(f.finder.count(), 3);
        QCOMPARE(f.finder.currentRow(), row);
    }

    // A reply appended while the bar is open keeps the place on the current match,
    // and does not move it (which would scroll the view back to it).
    void newTextKeepsTheCurrentMatch()
    {
        const QString text = u"User: a x\n\nAssistant: b x\n\nUser: c x"_s;
        Fixture f(text, u"x"_s);
        QTRY_COMPARE(f.finder.count(), 3);
        f.finder.next();
        // The spy is created after next(), so that step is not counted as a move.
        QSignalSpy moved(&f.finder, &TranscriptFinder::currentChanged);
        f.followed.setTranscript(text + u"\n\nAssistant: d x"_s);
        QTRY_COMPARE(f.finder.count(), 4);
        QCOMPARE(f.finder.current(), 1);
        QCOMPARE(f.finder.currentRow(), 1);
        QCOMPARE(moved.count(), 0);
        // The current match's message changed: the place is the next match from there.
        f.followed.setTranscript(u"User: a x\n\nAssistant: b y\n\nUser: c x\n\nAssistant: d x"_s);
        // Row 1 no longer contains an x and the matches are now in rows 0, 2 and 3. The place
        // moves on to row 2 instead of back to the top, and this is the one move reported.
        QTRY_COMPARE(f.finder.count(), 3);
        QCOMPARE(f.finder.currentRow(), 2);
        QCOMPARE(moved.count(), 1);
    }

    // Only the answer for the latest query counts, however the workers finish.
    void staleAnswersAreDropped()
    {
        QString text;
        for (int i = 0; i < 2000; ++i)
            text += u"User: alpha beta %1\n\n"_s.arg(i);
        Fixture f(text);
        QSignalSpy results(&f.finder, &TranscriptFinder::resultsChanged);
        f.finder.setQuery(u"alpha"_s);
        // The event loop does not run between the two calls, so the first search is replaced
        // before its answer could be shown.
        f.finder.setQuery(u"beta 7"_s);
        QVERIFY(f.finder.isBusy());
        QTRY_VERIFY(f.answered());
        // One signal for two queries: the replaced search reports nothing.
        QCOMPARE(results.count(), 1);
        QCOMPARE(f.finder.count(), 111); // 7, 70-79, 700-799
        QCOMPARE(f.finder.query(), u"beta 7"_s);
        // A change to the transcript during a search is searched again too.
        f.finder.setQuery(u"beta 1999"_s);
        f.followed.setTranscript(text + u"User: beta 1999 again"_s);
        QTRY_VERIFY(f.answered());
        // One match is in the original last message, number 1999, and one in the message appended
        // during the search. A single match would mean the answer came from the old text.
        QCOMPARE(f.finder.count(), 2);
        QCOMPARE(results.count(), 2);
    }

    // A long message shows as several rows: each match lands in the row that holds
    // it, at the place in that row's text.
    // Formatted replies: find counts the text as shown, in the rows that show it,
    // and selects exactly what it counted.
    void formattedFindsWhatIsShown_data()
    {
        QTest::addColumn<QString>("transcript");
        QTest::addColumn<QString>("query");
        // One entry for each expected match, holding its row; an empty list means nothing may be
        // found.
        QTest::addColumn<QList<int>>("rows");
        QTest::addRow("heading marks are not shown")
            << u"Assistant: # Title\n\nText"_s << u"#"_s << QList<int>{};
        QTest::addRow("heading text")
            << u"Assistant: # Title\n\nTitle"_s << u"title"_s << QList<int>{0, 0};
        QTest::addRow("list markers are not shown")
            << u"Assistant: - one\n- two"_s << u"- "_s << QList<int>{};
        // The block splits the reply into three rows: the text before it, the code, and the text
        // after it.
        QTest::addRow("code block is a row of its own")
            << u"Assistant: make it\n\n```sh\nmake  all\n```\n\nmake done"_s << u"make"_s
            << QList<int>{0, 1, 2};
        // HTML would collapse the two blanks, which is why selectedInView() loads a code row as
        // plain text.
        QTest::addRow("code keeps its blanks")
            << u"Assistant: ```\nmake  all\n```"_s << u"make  all"_s << QList<int>{0};
        QTest::addRow("fences are not shown")
            << u"Assistant: ```\nx\n```"_s << u"`"_s << QList<int>{};
        QTest::addRow("table cells")
            << u"Assistant: | a | b |\n|---|---|\n| cat | dog |"_s << u"dog"_s << QList<int>{0};
        QTest::addRow("quote and list item")
            << u"Assistant: > a cat\n\n1. the cat"_s << u"cat"_s << QList<int>{0, 0};
        // Formatting applies to the reply only: the mark in the user's row 0 is found, the one in
        // the assistant's heading is not.
        QTest::addRow("user messages stay as written")
            << u"User: # kept\n\nAssistant: # gone"_s << u"#"_s << QList<int>{0};
    }
    void formattedFindsWhatIsShown()
    {
        QFETCH(QString, transcript);
        QFETCH(QString, query);
        QFETCH(QList<int>, rows);
        Fixture f(transcript, query, -1, true);
        QTRY_VERIFY(f.answered());
        QCOMPARE(f.finder.count(), rows.size());
        for (qsizetype k = 0; k < rows.size(); ++k) {
            const TranscriptMatch match = f.finder.matches()[k];
            QCOMPARE(match.row, rows[k]);
            const QString selected = selectedInView(f.model, match);
            QVERIFY2(selected.compare(query, Qt::CaseInsensitive) == 0, qPrintable(selected));
        }
    }

    void matchLandsInItsPiece()
    {
        QString reply;
        for (int p = 0; p < 40; ++p)
            reply += u"Paragraph %1 says Needle once. "_s.arg(p) + u"filler words "_s.repeated(30) +
                     u"\n\n"_s;
        // Trimming drops the blanks and line breaks after the last paragraph.
        Fixture f(u"User: needle?\n\nAssistant: "_s + reply.trimmed(), u"NEEDLE"_s);
        // One row is the question, so the reply must have been split into at least three;
        // otherwise the checks below would prove little.
        QVERIFY(f.model.rowCount() > 3);
        // One match in the question and one in each of the 40 paragraphs.
        QTRY_COMPARE(f.finder.count(), 41);
        QCOMPARE(f.finder.matches().first(), (TranscriptMatch{0, 0, 6}));
        for (int n = 0; n < 40; ++n) {
            // Index 0 is the question's match, so paragraph n has match n + 1.
            const TranscriptMatch match = f.finder.matches()[n + 1];
            QVERIFY2(match.row >= 1, qPrintable(QString::number(n)));
            const QString piece =
                f.model.index(match.row).data(MessageListModel::ContentRole).toString();
            QCOMPARE(piece.sliced(match.start, match.length), u"Needle"_s);
            // Searching backwards from the match must find the start of its own paragraph in the
            // same piece, but not that of the next one. The blank after the number keeps
            // "Paragraph 1 " from matching "Paragraph 10 ".
            QVERIFY2(piece.lastIndexOf(u"Paragraph %1 "_s.arg(n), match.start) >= 0 &&
                         piece.lastIndexOf(u"Paragraph %1 "_s.arg(n + 1), match.start) < 0,
                     qPrintable(QString::number(n)));
        }
    }
};

QTEST_MAIN(TestTranscriptFinder)

#include "tst_transcriptfinder.moc"
