/*
 * Checks how a MessageListModel turns a growing or edited transcript into rows. A typical test
 * puts a text into a document the model follows, starts a ChangeLog or signal spy, changes the
 * text, and then compares the signals and the rows. The expected rows mostly come from parsing the
 * final text from scratch, so an incremental update has to end where a full parse does. Recorders
 * are attached after the starting text where only the second step matters. The remaining tests
 * cover splitting long messages into pieces, formatted replies, and rows that share the
 * transcript's storage.
 */
#include "followeddocument.h"
#include "formattedmarkdown.h"
#include "livedocument.h"
#include "markdownrenderer.h"
#include "messagelistmodel.h"
#include "transcriptclipboard.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Records the model's structural signals as short texts, in order.
class ChangeLog {
public:
    // The lambdas write through this and have no context object, so the connections last as long
    // as the model. The log must therefore still exist whenever the model changes; the tests
    // declare it after the model and make no change once it is gone.
    explicit ChangeLog(MessageListModel *model)
    {
        QObject::connect(model, &QAbstractItemModel::rowsInserted,
                         [this](auto, int first, int last) {
                             // Both ends are inclusive row numbers: two rows added behind one
                             // existing row read "insert 1-2".
                             events << QStringLiteral("insert %1-%2").arg(first).arg(last);
                         });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved,
                         [this](auto, int first, int last) {
                             events << QStringLiteral("remove %1-%2").arg(first).arg(last);
                         });
        QObject::connect(model, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex &from, const QModelIndex &to) {
                             // The list of changed roles is ignored, so a row whose text grew and
                             // a row of which only a flag changed read alike.
                             events << QStringLiteral("change %1-%2").arg(from.row()).arg(to.row());
                         });
        // Only the end of a reset is recorded, so one reset gives one entry.
        QObject::connect(model, &QAbstractItemModel::modelReset,
                         [this] { events << QStringLiteral("reset"); });
    }
    // Tests compare the whole list, so a superfluous signal fails as surely as a missing one. They
    // clear it to look at a later step alone.
    QStringList events;
};

// Whether every message's text lies in the document's transcript, not in a copy
// or in storage the transcript has left.
bool inTranscript(const MessageListModel &model, const LiveDocument &document)
{
    // constData() does not detach, so the addresses compared below are those of the shared storage
    // itself and not of a copy made by looking.
    const QChar *begin = document.messages().constData();
    const QChar *end = begin + document.messages().size();
    for (int i = 0; i < model.count(); ++i) {
        const QString &text = model.message(i).content;
        // std::less gives a total order even for pointers into different allocations, where the
        // plain < operator promises nothing. A text may end exactly at the transcript's end, so
        // only an end beyond it fails.
        if (std::less<>()(text.constData(), begin) ||
            std::less<>()(end, text.constData() + text.size()))
            return false;
    }
    // A model without messages also gets here, so the result says nothing about how many messages
    // there are.
    return true;
}

} // namespace

// Qt Test runs each private slot as a test. Where a slot with the same name plus _data exists, it
// runs first and the test is then called once for each row of that table.
class MessageListModelTest : public QObject {
    Q_OBJECT
private slots:
    void updatesInPlace_data();
    void updatesInPlace();
    void unchangedRowsKeepIdAndRenderedText();
    void growingTranscriptMatchesFullParse_data();
    void growingTranscriptMatchesFullParse();
    void rolesAndCount();
    void followsDocument_data();
    void followsDocument();
    void splitsLongText_data();
    void splitsLongText();
    void longMessageBecomesSeveralRows();
    void formattedRepliesHaveARowPerSegment();
    void formattedRowsAreRenderedWhenShown();
    void messagesShareTheTranscriptsStorage();
};

// Each row gives a text, its replacement, and the exact signals the step from one to the other may
// cause. An empty list means that the rows must not signal at all.
void MessageListModelTest::updatesInPlace_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QStringList>("events");

    const QString two = QStringLiteral("User: a\n\nAssistant: b");
    const QString three = two + QStringLiteral("\n\nUser: c");
    QTest::newRow("first message") << ""
                                   << "User: hi" << QStringList{"insert 0-0"};
    QTest::newRow("reply appended") << "User: a" << two << QStringList{"insert 1-1"};
    QTest::newRow("two appended") << "User: a" << two + "\n\nError: c" << QStringList{"insert 1-2"};
    QTest::newRow("last message grows") << two << two + "ee" << QStringList{"change 1-1"};
    // Row 1 goes from "b" to "bb" and is changed in place; only then is the new row 2 inserted, so
    // the order of the two events matters.
    QTest::newRow("grows and a message follows")
        << two << two + "b\n\nUser: c" << QStringList{"change 1-1", "insert 2-2"};
    QTest::newRow("only message grows") << "User: hi"
                                        << "User: hi there" << QStringList{"change 0-0"};
    // Blank space after the last message belongs to no row, and a block with a prefix but no text
    // makes none. Both edit the transcript without touching a row.
    QTest::newRow("blank lines appended") << two << two + "\n\n  \n" << QStringList{};
    QTest::newRow("empty block appended") << two << two + "\n\nAssistant: " << QStringList{};
    // A prefix at the start of a line opens a message even without a blank line before it. Row 1
    // keeps the text "b", so it must not signal.
    QTest::newRow("prefix inside a reply")
        << two << two + "\nUser: injected" << QStringList{"insert 2-2"};
    // Neither message survives here, so a reset is expected, unlike the cases below where equal
    // messages around the edit keep their rows.
    QTest::newRow("replaced") << two << "User: x\n\nAssistant: y" << QStringList{"reset"};
    QTest::newRow("cleared") << two << "" << QStringList{"remove 0-1"};
    QTest::newRow("truncated") << three << two << QStringList{"remove 2-2"};
    // Rows 0 and 2 are equal before and after, so only the row between them may signal.
    QTest::newRow("middle changed")
        << three << "User: a\n\nAssistant: B\n\nUser: c" << QStringList{"change 1-1"};
    // The old row 2 becomes row 1 merely by the removal, without a change of its own.
    QTest::newRow("middle removed") << three << "User: a\n\nUser: c" << QStringList{"remove 1-1"};
    QTest::newRow("text without prefix") << ""
                                         << "just text" << QStringList{};
    // While the line is unfinished it belongs to the reply, which reads "b\nUs". Once it turns out
    // to be a prefix, row 1 has to shrink back to "b" before row 2 is added.
    QTest::newRow("partial line becomes a prefix")
        << two + "\nUs" << two + "\nUser: c" << QStringList{"change 1-1", "insert 2-2"};
    QTest::newRow("empty block filled")
        << two + "\n\nAssistant: " << two + "\n\nAssistant: x" << QStringList{"insert 2-2"};
    QTest::newRow("edited and extended")
        << three << "User: a\n\nAssistant: B\n\nUser: c\n\nAssistant: d"
        << QStringList{"change 1-1", "insert 3-3"};
}

// Applies one table row and checks both the path (the signals) and the result (the rows).
void MessageListModelTest::updatesInPlace()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QStringList, events);

    FollowedDocument followed;
    MessageListModel &model = followed.model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    followed.setTranscript(before);
    // Attached after the first text, so that the signals of loading it are not counted.
    ChangeLog log(&model);
    QSignalSpy transcriptChanged(&model, &MessageListModel::transcriptChanged);
    followed.setTranscript(after);

    QCOMPARE(log.events, events);
    // Exactly one notification per edit, even when the edit changes no row, as with appended blank
    // lines.
    QCOMPARE(transcriptChanged.size(), 1);
    QCOMPARE(followed.document.messages(), after);
    const QList<ChatMessage> expected = parseMessages(after);
    // One row per message holds here because the model is not in formatted mode and the texts are
    // too short to be split.
    QCOMPARE(model.rowCount(), expected.size());
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        QCOMPARE(index.data(MessageListModel::RoleRole).toString(), expected[row].role);
        QCOMPARE(index.data(MessageListModel::ContentRole).toString(), expected[row].content);
    }
}

// An id stands for one state of a row's content: it stays while the text stays and is replaced
// when the text grows. Views can thus tell which rows need work.
void MessageListModelTest::unchangedRowsKeepIdAndRenderedText()
{
    FollowedDocument followed;
    MessageListModel &model = followed.model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QString start = QStringLiteral("User: **hi**\n\nAssistant: hel");
    followed.setTranscript(start);
    auto id = [&](int row) {
        return model.index(row).data(MessageListModel::MessageIdRole).toString();
    };
    auto rich = [&](int row) {
        return model.index(row).data(MessageListModel::RichTextRole).toString();
    };
    const QString firstId = id(0);
    // Reading the role makes the model render the row now. Keeping the string also keeps its
    // storage, so that the later isSharedWith() has the first rendering to compare with.
    const QString firstRich = rich(0);
    const QString secondId = id(1);

    followed.setTranscript(start + QStringLiteral("lo *there*"));
    QCOMPARE(id(0), firstId);
    // The same string, not an equal one rendered again.
    QVERIFY(rich(0).isSharedWith(firstRich));
    QVERIFY(id(1) != secondId);
    QCOMPARE(rich(1), renderInlineMarkdown(u"hello *there*"));
    // Checks the markup itself, since the comparison above would also pass if the renderer
    // returned the text unformatted.
    QVERIFY(rich(1).contains(u"hello <i>there</i>"));

    // This time row 1 is already complete and a message follows it, so the transcript grows by a
    // row instead of within one.
    followed.setTranscript(start + QStringLiteral("lo *there*\n\nUser: next"));
    QCOMPARE(id(0), firstId);
    QVERIFY(rich(0).isSharedWith(firstRich));
    QCOMPARE(model.rowCount(), 3);
}

// Every way a transcript can grow into another gives the rows a full parse gives,
// and the rows before the growing block keep their ids.
void MessageListModelTest::growingTranscriptMatchesFullParse_data()
{
    // The table holds no expected rows; the test takes them from parseMessages(), so a text can be
    // added here without working them out.
    QTest::addColumn<QString>("transcript");
    QTest::newRow("blocks") << QStringLiteral("User: a\n\nAssistant: b\nline\n\nError: c");
    QTest::newRow("prefix lookalikes")
        << QStringLiteral("junk\nUser:x\nUser: \n\nAssistant: y\nUser: z");
    QTest::newRow("crlf and blanks")
        << QStringLiteral("User: a\r\n\r\nAssistant:  \r\nb \n\n\nUser: c\n");
}

void MessageListModelTest::growingTranscriptMatchesFullParse()
{
    QFETCH(QString, transcript);
    // Cuts the text at every position short of its end, including inside a prefix and between \r
    // and \n. With "User: a", split 3 starts from "Use". Each cut gets a fresh document, so no
    // state carries over.
    for (qsizetype split = 0; split < transcript.size(); ++split) {
        FollowedDocument followed;
        MessageListModel &model = followed.model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QString before = transcript.first(split);
        followed.setTranscript(before);
        // Parsed separately to know which rows should survive the growth. The ids read below are
        // indexed by the same row numbers.
        const QList<ChatMessage> old = parseMessages(before);
        QStringList oldIds;
        for (int row = 0; row < model.rowCount(); ++row)
            oldIds << model.index(row).data(MessageListModel::MessageIdRole).toString();

        followed.setTranscript(transcript);
        const QList<ChatMessage> expected = parseMessages(transcript);
        QCOMPARE(model.rowCount(), expected.size());
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row);
            QCOMPARE(index.data(MessageListModel::RoleRole).toString(), expected[row].role);
            QCOMPARE(index.data(MessageListModel::ContentRole).toString(), expected[row].content);
            // The size check comes first because the grown transcript may have more rows than the
            // old one. Unchanged means the same role and text at the same position; the ids of
            // other rows are not checked here.
            const bool unchanged = row < old.size() && old[row].role == expected[row].role &&
                                   old[row].content == expected[row].content;
            if (unchanged)
                QCOMPARE(index.data(MessageListModel::MessageIdRole).toString(), oldIds[row]);
        }
    }
}

void MessageListModelTest::rolesAndCount()
{
    FollowedDocument followed;
    MessageListModel &model = followed.model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(model.isEmpty());
    QSignalSpy countChanged(&model, &MessageListModel::countChanged);

    followed.setTranscript(QStringLiteral("User: one\n\nError: API error: *boom*"));
    // Two messages arrive in one edit, so the count is announced once and not per message.
    QCOMPARE(countChanged.size(), 1);
    QCOMPARE(model.count(), 2);
    QVERIFY(!model.isEmpty());

    const QHash<int, QByteArray> names = model.roleNames();
    QCOMPARE(names.value(MessageListModel::MessageIdRole), "messageId");
    QCOMPARE(names.value(MessageListModel::RoleRole), "role");
    QCOMPARE(names.value(MessageListModel::ContentRole), "content");
    QCOMPARE(names.value(MessageListModel::RichTextRole), "richText");

    const QModelIndex error = model.index(1);
    QCOMPARE(error.data(MessageListModel::RoleRole).toString(), QStringLiteral("Error"));
    // Only the role's prefix is taken off: the second colon and the asterisks remain part of the
    // text, and the display role gives the same text as ContentRole.
    QCOMPARE(error.data(Qt::DisplayRole).toString(), QStringLiteral("API error: *boom*"));
    QCOMPARE(error.data(MessageListModel::RichTextRole).toString(),
             renderInlineMarkdown(u"API error: *boom*"));
    // fromString() returns a null id for text that is no UUID, so this rejects an empty or
    // malformed id.
    QVERIFY(!QUuid::fromString(error.data(MessageListModel::MessageIdRole).toString()).isNull());

    // The error's text changes but there are still two messages, so countChanged must stay silent;
    // clearing the transcript then raises it once.
    followed.setTranscript(QStringLiteral("User: one\n\nError: changed"));
    QCOMPARE(countChanged.size(), 1);
    followed.setTranscript(QString());
    QCOMPARE(countChanged.size(), 2);
    QVERIFY(model.isEmpty());
}

// Formatted replies: a row for each code block and for the text around it; user
// and error messages stay as written, and a change of mode lays the rows out anew.
void MessageListModelTest::formattedRepliesHaveARowPerSegment()
{
    FollowedDocument followed;
    MessageListModel &model = followed.model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ChangeLog log(&model);
    // Gives three segments: the heading, the shell block and the closing paragraph. Between the
    // user's row 0 and the error they become rows 1, 2 and 3, and the error moves to row 4.
    const QString reply = u"# Steps\n\n```sh\nmake all\n```\n\nDone."_s;
    followed.setTranscript(u"User: # how?\n\nAssistant: "_s + reply + u"\n\nError: `late`"_s);
    QCOMPARE(model.rowCount(), 3);

    QSignalSpy formattedChanged(&model, &MessageListModel::formattedChanged);
    model.setFormatted(true);
    // Setting the mode it already has must do nothing, so the spy sees one signal for two calls.
    model.setFormatted(true);
    QCOMPARE(formattedChanged.size(), 1);
    QCOMPARE(log.events.last(), u"reset"_s);
    // count() counts messages and rowCount() rows; in formatted mode the two differ, here 3
    // against 1 + 3 + 1.
    QCOMPARE(model.count(), 3);
    QCOMPARE(model.rowCount(), 5);
    auto at = [&](int row, int role) { return model.index(row).data(role).toString(); };
    const QStringList kinds{u"inline"_s, u"formatted"_s, u"code"_s, u"formatted"_s, u"inline"_s};
    for (int row = 0; row < 5; ++row)
        QCOMPARE(at(row, MessageListModel::PieceKindRole), kinds[row]);
    // The user's "#" must not become a heading: outside replies, text gets inline rendering even
    // in formatted mode.
    QCOMPARE(at(0, MessageListModel::RichTextRole), renderInlineMarkdown(u"# how?"));
    QVERIFY(at(1, MessageListModel::RichTextRole).contains(u"<h1>Steps</h1>"_s));
    // The row holds the code alone; the fences are gone and the language has a role of its own.
    QCOMPARE(at(2, MessageListModel::ContentRole), u"make all"_s);
    QCOMPARE(at(2, MessageListModel::CodeLanguageRole), u"sh"_s);
    QCOMPARE(at(2, MessageListModel::MessageIndexRole), u"1"_s);
    QCOMPARE(model.index(1).data(MessageListModel::FirstPieceRole).toBool(), true);
    QCOMPARE(model.index(2).data(MessageListModel::FirstPieceRole).toBool(), false);
    QCOMPARE(model.index(3).data(MessageListModel::LastPieceRole).toBool(), true);
    QCOMPARE(model.firstRowOfMessage(2), 4);
    // Copy Message copies the reply as written.
    QCOMPARE(model.messageText(1), reply);

    // A growing reply changes its own rows only.
    log.events.clear();
    // The appended text lands in the error, the last message, so the reply's rows 1 to 3 must not
    // signal although the model is in formatted mode.
    followed.setTranscript(followed.document.messages() + u" More."_s);
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(at(4, MessageListModel::RichTextRole), renderInlineMarkdown(u"`late` More."));
    QCOMPARE(log.events, QStringList{u"change 4-4"_s});

    model.setFormatted(false);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(at(1, MessageListModel::PieceKindRole), u"inline"_s);
    QCOMPARE(at(1, MessageListModel::RichTextRole), renderInlineMarkdown(reply));
}

// A long formatted reply renders a row when it is first shown, that row alone, as
// rendering the whole reply would (the finder renders the whole reply at once).
void MessageListModelTest::formattedRowsAreRenderedWhenShown()
{
    FollowedDocument followed;
    MessageListModel &model = followed.model;
    QString reply;
    // Each paragraph has over 300 characters, and a code block follows i = 9, 19, 29 and 39. Four
    // blocks with text before each and after the last give at least nine segments.
    for (int i = 0; i < 40; ++i)
        reply += u"Paragraph %1 says **something** at length. "_s.arg(i).repeated(8) + u"\n\n"_s +
                 (i % 10 == 9 ? u"```py\nprint(%1)\n```\n\n"_s.arg(i) : QString());
    reply += u"- the end"_s;
    followed.setTranscript(u"User: go\n\nAssistant: "_s + reply);
    model.setFormatted(true);
    const QList<FormattedSegment> whole = renderFormattedMarkdown(reply);
    QCOMPARE(model.rowCount(), 1 + whole.size());
    QVERIFY(whole.size() > 6);

    const int last = model.rowCount() - 1;
    // Reading the last row first shows that a row can be rendered without those before it.
    QCOMPARE(model.index(last).data(MessageListModel::RichTextRole).toString(),
             whole.last().richText);
    const QList<MessageListModel::RowSource> sources = model.rowSources();
    // A null rendering marks a row not rendered yet. The sources have to be taken before the loop
    // below, which reads the remaining rows and so renders them.
    QVERIFY(!sources[last].rendered.isNull());
    for (int row = 1; row < last; ++row)
        QVERIFY2(sources[row].rendered.isNull(), qPrintable(QString::number(row)));

    for (int row = 1; row <= last; ++row) {
        // Row 0 is the user's message, so segment n is shown in row n + 1.
        const FormattedSegment &segment = whole[row - 1];
        const QModelIndex index = model.index(row);
        if (segment.kind == FormattedSegment::Code) {
            QCOMPARE(index.data(MessageListModel::ContentRole).toString(), segment.code);
            QCOMPARE(index.data(MessageListModel::CodeLanguageRole).toString(), u"py"_s);
        } else {
            QCOMPARE(index.data(MessageListModel::RichTextRole).toString(), segment.richText);
            // Its own Markdown, for screen readers, not the whole reply's on every row.
            const QString markdown = index.data(MessageListModel::ContentRole).toString();
            // A row's text has to be a small, literal excerpt of the reply; carrying the whole
            // reply on each row would fail the size check.
            QVERIFY(markdown.size() < reply.size() / 4);
            QVERIFY(reply.contains(markdown));
        }
    }
}

// The document says when it appended: the model then parses only the tail, keeps
// the rows before it, and still ends with what a full parse gives.
void MessageListModelTest::followsDocument_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("appended");
    QTest::addColumn<QStringList>("events");
    const QString two = QStringLiteral("User: a\n\nAssistant: b");
    QTest::newRow("reply") << two << "\n\nAssistant: c" << QStringList{"insert 2-2"};
    QTest::newRow("into the last block") << two << "\nmore" << QStringList{"change 1-1"};
    QTest::newRow("open line becomes a prefix")
        << two + "\nUs"
        << "er: c" << QStringList{"change 1-1", "insert 2-2"};
    QTest::newRow("first turn") << ""
                                << "User: hi" << QStringList{"insert 0-0"};
    // Text before the first prefix belongs to no message, so the model starts with no rows
    // although the document is not empty.
    QTest::newRow("no prefix yet") << "prose"
                                   << "\nUser: hi" << QStringList{"insert 0-0"};
}

// Uses a LiveDocument directly, so that its own append calls drive the model instead of a whole
// text being set. The document is declared before the model and so outlives it.
void MessageListModelTest::followsDocument()
{
    QFETCH(QString, start);
    QFETCH(QString, appended);
    QFETCH(QStringList, events);

    LiveDocument document;
    document.appendMessages(start);
    MessageListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The text was appended before the model was attached, so attaching has to read what is
    // already there.
    model.setDocument(&document);
    QCOMPARE(model.rowCount(), parseMessages(start).size());
    const QString firstId =
        model.rowCount() ? model.index(0).data(MessageListModel::MessageIdRole).toString() : "";

    ChangeLog log(&model);
    QSignalSpy transcriptChanged(&model, &MessageListModel::transcriptChanged);
    document.appendResponse(appended);
    QCOMPARE(log.events, events);
    QCOMPARE(transcriptChanged.size(), 1);
    const QList<ChatMessage> expected = parseMessages(start + appended);
    QCOMPARE(model.rowCount(), expected.size());
    for (int row = 0; row < model.rowCount(); ++row) {
        QCOMPARE(model.index(row).data(MessageListModel::RoleRole).toString(), expected[row].role);
        QCOMPARE(model.index(row).data(MessageListModel::ContentRole).toString(),
                 expected[row].content);
    }
    // With a single message the append may grow row 0 itself and give it a new id. Only with two
    // or more does row 0 lie ahead of the block that can change.
    if (parseMessages(start).size() > 1)
        QCOMPARE(model.index(0).data(MessageListModel::MessageIdRole).toString(), firstId);

    // Any other change is read whole, and appends after it are followed again.
    log.events.clear();
    ConfaboDocument replaced = document.value();
    replaced.messages = QStringLiteral("User: x\n\nAssistant: y");
    document.replaceValue(std::move(replaced));
    QCOMPARE(model.rowCount(), 2);
    document.appendMessages(QStringLiteral("\n\nUser: z"));
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.index(2).data(MessageListModel::ContentRole).toString(), QStringLiteral("z"));
    // Only the last event is compared, because the log also holds those of the replacement. A lone
    // insert of row 2 shows that the append was followed from the new text.
    QCOMPARE(log.events.last(), QStringLiteral("insert 2-2"));
}

void MessageListModelTest::splitsLongText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pieces");
    // A paragraph has 30 + 5 = 35 characters, so two of them exceed the limit of 64 whether a
    // blank line (72) or a line break (71) joins them. Each becomes its own piece: 8 + 1 = 9.
    const QString paragraph = QString(u'p').repeated(30) + QStringLiteral(" end.");
    QTest::newRow("short") << QStringLiteral("one piece") << 1;
    // The limit is inclusive: 64 characters still fit in one piece.
    QTest::newRow("exactly the limit") << QString(u'x').repeated(64) << 1;
    QTest::newRow("paragraphs") << (paragraph + "\n\n").repeated(8) + paragraph << 9;
    QTest::newRow("lines") << (paragraph + "\n").repeated(8) + paragraph << 9;
    // Cuts fall after a space: twelve words of five characters make 60, and the 300 characters
    // give 5 pieces.
    QTest::newRow("words") << QStringLiteral("word ").repeated(60) << 5;
    // Without a place to break, the text is cut at the limit: 64 + 64 + 64 + 8.
    QTest::newRow("no spaces") << QString(u'x').repeated(200) << 4;
    // A cut that would fall between the halves of a pair moves before it.
    QTest::newRow("surrogate pairs") << QString(u'x') + QStringLiteral("😀").repeated(100) << 4;
}

// Pieces stay within the limit, never split a surrogate pair, and with the blank
// lines and line breaks between them give back the text exactly.
void MessageListModelTest::splitsLongText()
{
    QFETCH(QString, text);
    QFETCH(int, pieces);
    const qsizetype limit = 64;
    const QList<MessagePiece> split = splitMessage(text, limit);
    QCOMPARE(split.size(), pieces);
    QString joined;
    qsizetype end = 0;
    for (const MessagePiece &piece : split) {
        QVERIFY(piece.length <= limit);
        QVERIFY(piece.length > 0);
        // What lies between the previous piece's end and this one's start. Pieces must be in order
        // and must not overlap, or the length would be negative.
        const QStringView gap = QStringView(text).sliced(end, piece.start - end);
        // Only line breaks may be left out of the pieces: two where the piece is marked as
        // following a blank line, otherwise one or none. Dropped spaces would show up here.
        QCOMPARE(gap.toString(), piece.afterBlankLine ? u"\n\n"_qs
                                 : gap.isEmpty()      ? u""_qs
                                                      : u"\n"_qs);
        QVERIFY(!QChar::isLowSurrogate(text[piece.start].unicode()));
        joined += gap;
        joined += QStringView(text).sliced(piece.start, piece.length);
        end = piece.start + piece.length;
    }
    // Without this, text lost after the last piece would be noticed only by the comparison of the
    // joined text.
    QCOMPARE(end, text.size());
    QCOMPARE(joined, text);
}

// A long reply is several rows of one message: the first shows the role, each
// knows its message, and the whole text is still one message's text to copy.
void MessageListModelTest::longMessageBecomesSeveralRows()
{
    // Twenty paragraphs of 1480 characters each. The end is trimmed because trailing blank space
    // is not part of a message, and the text is later compared exactly.
    const QString reply = (QStringLiteral("A paragraph of *prose* that goes on. ").repeated(40) +
                           QStringLiteral("\n\n"))
                              .repeated(20)
                              .trimmed();
    LiveDocument document;
    document.appendMessages(QStringLiteral("User: tell me everything"));
    FollowedDocument followed;
    MessageListModel &model = followed.model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Moves the model from the helper's own document to this one, which is declared earlier and so
    // outlives the model.
    model.setDocument(&document);
    ChangeLog log(&model);
    document.appendResponse(QStringLiteral("\n\nAssistant: ") + reply);

    QCOMPARE(model.count(), 2);
    const int rows = model.rowCount();
    QVERIFY2(rows > 4, qPrintable(QString::number(rows)));
    // All rows of the reply must arrive in a single insert, not one signal per piece.
    QCOMPARE(log.events, QStringList{QStringLiteral("insert 1-%1").arg(rows - 1)});
    QString joined;
    for (int row = 1; row < rows; ++row) {
        const QModelIndex index = model.index(row);
        QCOMPARE(index.data(MessageListModel::MessageIndexRole).toInt(), 1);
        QCOMPARE(index.data(MessageListModel::FirstPieceRole).toBool(), row == 1);
        QCOMPARE(index.data(MessageListModel::LastPieceRole).toBool(), row == rows - 1);
        QCOMPARE(index.data(MessageListModel::RoleRole).toString(), QStringLiteral("Assistant"));
        const QString piece = index.data(MessageListModel::ContentRole).toString();
        QVERIFY(piece.size() <= messagePieceLimit);
        QCOMPARE(index.data(MessageListModel::RichTextRole).toString(),
                 renderInlineMarkdown(piece));
        // The reply contains no single line breaks, so a blank line is the only separator that has
        // to be put back. Cuts inside a paragraph leave nothing out.
        if (index.data(MessageListModel::AfterBlankLineRole).toBool())
            joined += QStringLiteral("\n\n");
        joined += piece;
    }
    QCOMPARE(joined, reply);
    QCOMPARE(model.messageText(1), reply);
    QCOMPARE(model.firstRowOfMessage(1), 1);
    // Message 2 does not exist; an index past the last message gives an empty text.
    QCOMPARE(model.messageText(2), QString());
    TranscriptClipboard::copyMessage(&model, 1);
    QCOMPARE(QGuiApplication::clipboard()->text(), reply);

    // The reply grows by a paragraph: its rows change or are added, no others.
    log.events.clear();
    // The new paragraph fills a piece exactly, so it cannot share a row with earlier text and has
    // to appear whole as the last row.
    const QString more = QStringLiteral("\n\n") + QString(u'z').repeated(messagePieceLimit);
    document.appendMessages(more);
    QCOMPARE(model.messageText(1), reply + more);
    QVERIFY(model.rowCount() > rows);
    // Only the first event is compared, which leaves room for a change of the former last row,
    // whose LastPieceRole no longer holds.
    QCOMPARE(log.events.first(),
             QStringLiteral("insert %1-%2").arg(rows).arg(model.rowCount() - 1));
    QCOMPARE(model.index(model.rowCount() - 1).data(MessageListModel::ContentRole).toString(),
             QString(u'z').repeated(messagePieceLimit));
}

// The rows hold no copy of the transcript's text: a turn appends without copying
// the transcript, and when it outgrows its storage, or is replaced by a reload,
// the rows follow it instead of keeping the old storage alive.
void MessageListModelTest::messagesShareTheTranscriptsStorage()
{
    FollowedDocument followed;
    MessageListModel &model = followed.model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    followed.setTranscript(u"User: first\n\nAssistant: reply"_s);
    QVERIFY(inTranscript(model, followed.document));
    // Each growth is announced first, so that the rows can let go of the storage.
    QSignalSpy moving(&followed.document, &LiveDocument::messagesAboutToMove);
    int grown = 0, inPlace = 0;
    for (int turn = 0; turn < 40; ++turn) {
        // Address and capacity before the turn tell afterwards whether the storage was replaced or
        // merely filled further.
        const QChar *before = followed.document.messages().constData();
        const qsizetype capacity = followed.document.messages().capacity();
        followed.document.appendMessages(u"\n\nUser: question %1"_s.arg(turn));
        followed.document.appendResponse(MessageRole::Assistant, u"answer "_s.repeated(turn));
        // A new capacity counts as growth, an unchanged one at the same address as an append in
        // place. A copy with equal capacity counts as neither, and so weighs against the check
        // after the loop.
        if (followed.document.messages().capacity() != capacity)
            ++grown;
        else if (followed.document.messages().constData() == before)
            ++inPlace;
        QVERIFY(inTranscript(model, followed.document));
    }
    QVERIFY(grown > 0);
    // QString copies its text when it is appended to while shared. Rows that still held the
    // storage would force such a copy on each turn, and the address would not stay the same.
    QVERIFY(inPlace > grown);
    QVERIFY(moving.size() >= grown); // a turn appends twice, and may grow twice
    const QString text = followed.document.messages();
    // Cuts off the last question with its answer and puts another in its place, so this is an edit
    // and not an append.
    followed.setTranscript(text.first(text.lastIndexOf(u"\n\nUser: ")) + u"\n\nUser: edited"_s);
    QVERIFY(inTranscript(model, followed.document));
    const QList<ChatMessage> expected = parseMessages(followed.document.messages());
    // inTranscript() accepts any position within the transcript, so the count and the texts are
    // compared as well.
    QCOMPARE(model.count(), expected.size());
    for (int i = 0; i < model.count(); ++i)
        QCOMPARE(model.message(i).content, expected[i].content);
}

// Creates a GUI application object, which the clipboard check needs. The moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(MessageListModelTest)

#include "tst_messagelistmodel.moc"
