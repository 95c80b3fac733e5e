#include "streamedtext.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// The rows a streamed reply is shown in: whatever pieces the text comes in, the
// rows hold it exactly, and none but the open last one grows past its bounds.
class TestStreamedText : public QObject {
    Q_OBJECT

    static QString lines(int count, qsizetype length)
    {
        QString text;
        for (int i = 0; i < count; ++i)
            text += QString(length - 1, QChar(u'a' + i % 26)) + u'\n';
        return text;
    }

private slots:
    void rowsHoldTheTextInBoundedRows_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("piece"); // the length of each append
        QTest::addColumn<qsizetype>("longestClosed");
        const qsizetype lineRow = StreamedText::rowLength + 100;
        QTest::addRow("lines, all at once") << lines(300, 100) << qsizetype(30000) << lineRow;
        QTest::addRow("lines, a few characters at a time")
            << lines(300, 100) << qsizetype(7) << lineRow;
        QTest::addRow("one long line of words") << QStringLiteral("word ").repeated(4000)
                                                << qsizetype(5000) << StreamedText::longestRow;
        QTest::addRow("one unbroken word")
            << QString(20000, u'x') << qsizetype(20000) << StreamedText::longestRow;
        QTest::addRow("surrogate pairs") << QStringLiteral("\U0001F600").repeated(10000)
                                         << qsizetype(999) << StreamedText::longestRow;
    }
    void rowsHoldTheTextInBoundedRows()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, piece);
        QFETCH(qsizetype, longestClosed);
        StreamedText rows;
        QAbstractItemModelTester tester(&rows);
        for (qsizetype at = 0; at < text.size(); at += piece)
            rows.append(QStringView(text).sliced(at, std::min(piece, text.size() - at)));
        QCOMPARE(rows.text(), text);
        QVERIFY(rows.rowCount() > 1);
        for (int row = 0; row + 1 < rows.rowCount(); ++row) {
            const QString shown = rows.index(row).data(StreamedText::TextRole).toString();
            QVERIFY2(shown.size() <= longestClosed, qPrintable(QString::number(shown.size())));
            QVERIFY(!shown.isEmpty());
            QVERIFY(!shown.back().isHighSurrogate());
        }
        QVERIFY(!rows.index(rows.rowCount() - 1).data(StreamedText::TextRole).toString().isEmpty());
    }

    // A closed row never changes again; only the open one does.
    void onlyTheOpenRowChanges()
    {
        StreamedText rows;
        rows.append(lines(20, 100));
        QVERIFY(rows.rowCount() > 1);
        QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
        const int open = rows.rowCount() - 1;
        rows.append(u"more");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), open);
        // The break ending a closed row is drawn by the next row's place, not as an empty line.
        QVERIFY(!rows.index(0).data(StreamedText::TextRole).toString().endsWith(u'\n'));
    }

    // A view that reads rows only when told of them shows what the model holds:
    // a row that closes is told of once the row after it exists, so that the
    // line break it ended at is not drawn as an empty line of its own.
    void aViewToldOfChangesShowsTheRows_data()
    {
        QTest::addColumn<bool>("formatted");
        QTest::addRow("as written") << false;
        QTest::addRow("formatted") << true;
    }
    void aViewToldOfChangesShowsTheRows()
    {
        QFETCH(bool, formatted);
        StreamedText rows;
        rows.setFormatted(formatted);
        QStringList seen;
        const auto read = [&](int row) {
            return rows.index(row).data(StreamedText::TextRole).toString();
        };
        connect(&rows, &QAbstractItemModel::rowsInserted, this,
                [&](const QModelIndex &, int first, int last) {
                    for (int row = first; row <= last; ++row)
                        seen.insert(row, read(row));
                });
        connect(&rows, &QAbstractItemModel::rowsRemoved, this,
                [&](const QModelIndex &, int first, int last) {
                    seen.remove(first, last - first + 1);
                });
        connect(&rows, &QAbstractItemModel::dataChanged, this,
                [&](const QModelIndex &from, const QModelIndex &to) {
                    for (int row = from.row(); row <= to.row(); ++row)
                        seen[row] = read(row);
                });
        connect(&rows, &QAbstractItemModel::modelReset, this, [&] {
            seen.clear();
            for (int row = 0; row < rows.rowCount(); ++row)
                seen.append(read(row));
        });
        QString text;
        for (int i = 0; i < 12; ++i)
            text += u"Paragraph %1: "_s.arg(i) + u"lorem ipsum dolor sit amet "_s.repeated(10) +
                    u"\n\n"_s;
        for (qsizetype at = 0; at < text.size(); at += 40)
            rows.append(QStringView(text).sliced(at, std::min(qsizetype(40), text.size() - at)));
        QVERIFY(rows.rowCount() > 2);
        QStringList held;
        for (int row = 0; row < rows.rowCount(); ++row)
            held.append(read(row));
        QCOMPARE(seen, held);
    }

    // A cleared text is empty at once; its rows go a batch at a time, from the end,
    // so that no frame destroys a long reply's rows all together. A new text makes
    // the rest go at once.
    void clearedRowsGoInBatches()
    {
        StreamedText rows;
        QAbstractItemModelTester tester(&rows);
        rows.append(lines(StreamedText::rowsLetGoAtOnce * 3, StreamedText::rowLength + 1));
        const int count = rows.rowCount();
        QVERIFY(count > 2 * StreamedText::rowsLetGoAtOnce);
        QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
        QSignalSpy emptied(&rows, &StreamedText::isEmptyChanged);
        rows.clear();
        QVERIFY(rows.isEmpty());
        QVERIFY(rows.isLettingGo());
        QCOMPARE(emptied.count(), 1);
        QCOMPARE(rows.text(), QString());
        QCOMPARE(rows.rowCount(), count);
        QTRY_VERIFY(!rows.isLettingGo());
        QCOMPARE(rows.rowCount(), 0);
        QVERIFY(removed.count() >= 3);
        int left = count;
        for (const QList<QVariant> &batch : removed) {
            const int first = batch.at(1).toInt(), last = batch.at(2).toInt();
            QCOMPARE(last, left - 1);
            QVERIFY(last - first < StreamedText::rowsLetGoAtOnce);
            left = first;
        }
        QCOMPARE(left, 0);

        rows.append(lines(StreamedText::rowsLetGoAtOnce * 2, StreamedText::rowLength + 1));
        rows.clear();
        QVERIFY(rows.isLettingGo());
        rows.append(u"next reply");
        QVERIFY(!rows.isLettingGo());
        QVERIFY(!rows.isEmpty());
        QCOMPARE(rows.rowCount(), 1);
        QCOMPARE(rows.text(), u"next reply"_s);
    }

    // Formatted, rows close between whole blocks, never inside fenced code, and
    // come formatted; the block still being written is plain.
    void formattedRowsCloseBetweenBlocks_data()
    {
        QTest::addColumn<bool>("formatted");
        QTest::addColumn<qsizetype>("piece");
        QTest::addRow("formatted, all at once") << true << qsizetype(10000);
        QTest::addRow("formatted, a few characters at a time") << true << qsizetype(3);
        QTest::addRow("as written") << false << qsizetype(3);
    }
    void formattedRowsCloseBetweenBlocks()
    {
        QFETCH(bool, formatted);
        QFETCH(qsizetype, piece);
        const QString text =
            QStringLiteral("# Title\n\nSome *words*.\n\n"
                           "```cpp\nint a;\n\nint b;\n```\n\n- one\n- two\n\nStill wri");
        StreamedText rows;
        QAbstractItemModelTester tester(&rows);
        rows.setFormatted(formatted);
        for (qsizetype at = 0; at < text.size(); at += piece)
            rows.append(QStringView(text).sliced(at, std::min(piece, text.size() - at)));
        QCOMPARE(rows.text(), text);
        QStringList shown, rich;
        QList<bool> code;
        for (int row = 0; row < rows.rowCount(); ++row) {
            shown.append(rows.index(row).data(StreamedText::TextRole).toString());
            rich.append(rows.index(row).data(StreamedText::RichTextRole).toString());
            code.append(rows.index(row).data(StreamedText::IsCodeRole).toBool());
        }
        if (!formatted) {
            QCOMPARE(shown, QStringList{text});
            QCOMPARE(rich, QStringList{QString()});
            return;
        }
        QCOMPARE(shown, (QStringList{u"# Title\n"_s, u"Some *words*.\n"_s,
                                     u"```cpp\nint a;\n\nint b;\n```\n"_s, u"- one\n- two\n"_s,
                                     u"Still wri"_s}));
        QVERIFY2(rich[0].contains(u"Title"_s) && !rich[0].contains(u'#'), qPrintable(rich[0]));
        QVERIFY2(rich[1].contains(u"<i>words</i>"_s) || rich[1].contains(u"<em>words</em>"_s),
                 qPrintable(rich[1]));
        // The code block is a row of its own, as its code and language, for a code view.
        QCOMPARE(code, (QList<bool>{false, false, true, false, false}));
        QCOMPARE(rich[2], QString());
        QCOMPARE(rows.index(2).data(StreamedText::CodeRole).toString(), u"int a;\n\nint b;"_s);
        QCOMPARE(rows.index(2).data(StreamedText::LanguageRole).toString(), u"cpp"_s);
        QVERIFY2(rich[3].contains(u"<li"_s), qPrintable(rich[3]));
        QCOMPARE(rich[4], QString());
    }

    // A list stays in one row, loose or not, with the paragraphs and nested
    // lists of its items: cut between them it would be several lists. A code
    // block fenced at the margin is a row of its own even with no blank line.
    void blocksKeepTheirParts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("rows"); // as shown, the open last one included
        QTest::addRow("loose list")
            << u"- one\n\n- two\n\n- three\n\nAfter.\n\nmo"_s
            << QStringList{u"- one\n\n- two\n\n- three\n"_s, u"After.\n"_s, u"mo"_s};
        QTest::addRow("item with a continuation paragraph")
            << u"1. First\n\n   More on the first.\n\n2. Second\n\nAfter.\n\nmo"_s
            << QStringList{u"1. First\n\n   More on the first.\n\n2. Second\n"_s, u"After.\n"_s,
                           u"mo"_s};
        QTest::addRow("nested list after a blank line")
            << u"2) item with `x`\n\n   - nested\n\n3) next\n\nmo"_s
            << QStringList{u"2) item with `x`\n\n   - nested\n\n3) next\n"_s, u"mo"_s};
        QTest::addRow("list after a paragraph")
            << u"Intro.\n\n* a\n\n* b\n\n\nEnd.\n\nmo"_s
            << QStringList{u"Intro.\n"_s, u"* a\n\n* b\n\n"_s, u"End.\n"_s, u"mo"_s};
        QTest::addRow("what follows the list is not known yet")
            << u"- a\n\n- b\n\n12"_s << QStringList{u"- a\n\n- b\n\n12"_s};
        QTest::addRow("a number that starts no item")
            << u"- a\n\n2024 was a year.\n\nmo"_s
            << QStringList{u"- a\n"_s, u"2024 was a year.\n"_s, u"mo"_s};
        QTest::addRow("fence right after a paragraph")
            << u"Intro:\n```py\nx = 1\n\ny = 2\n```\nAfter.\n\nmo"_s
            << QStringList{u"Intro:"_s, u"```py\nx = 1\n\ny = 2\n```"_s, u"After.\n"_s, u"mo"_s};
        QTest::addRow("fence in a list item")
            << u"- a\n\n  ```\n  x\n\n  ```\n- b\n\nmo"_s
            << QStringList{u"- a\n\n  ```\n  x\n\n  ```\n- b\n"_s, u"mo"_s};
    }
    void blocksKeepTheirParts()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, rows);
        for (const qsizetype piece : {qsizetype(1), qsizetype(4), text.size()}) {
            StreamedText streamed;
            streamed.setFormatted(true);
            for (qsizetype at = 0; at < text.size(); at += piece)
                streamed.append(QStringView(text).sliced(at, std::min(piece, text.size() - at)));
            QStringList shown;
            for (int row = 0; row < streamed.rowCount(); ++row)
                shown.append(streamed.index(row).data(StreamedText::TextRole).toString());
            QCOMPARE(shown, rows);
            for (int row = 0; row + 1 < streamed.rowCount(); ++row) {
                const QModelIndex at = streamed.index(row);
                QVERIFY(at.data(StreamedText::IsCodeRole).toBool() ||
                        !at.data(StreamedText::RichTextRole).toString().isEmpty());
            }
        }
    }

    // A loose list too long to wait for is cut before an item, and stays formatted.
    void longListIsCutBeforeItems()
    {
        QString text;
        for (int i = 1; i <= 80; ++i)
            text +=
                u"%1. Item %1 of a long list, with a few words to it\n\n   and more.\n\n"_s.arg(i);
        text += u"After."_s;
        StreamedText rows;
        rows.setFormatted(true);
        for (qsizetype at = 0; at < text.size(); at += 40)
            rows.append(QStringView(text).sliced(at, std::min(qsizetype(40), text.size() - at)));
        QCOMPARE(rows.text(), text);
        QVERIFY(rows.rowCount() > 2);
        for (int row = 0; row + 1 < rows.rowCount(); ++row) {
            const QString shown = rows.index(row).data(StreamedText::TextRole).toString();
            QVERIFY2(shown.size() <= StreamedText::longestRow + 100, qPrintable(shown.left(40)));
            QVERIFY2(shown.front().isDigit(), qPrintable(shown.left(40)));
            QVERIFY(!rows.index(row).data(StreamedText::RichTextRole).toString().isEmpty());
        }
    }

    // A block longer than a row can wait for is cut as plain text; where blocks end
    // is then unknown, so the rest of the reply stays plain.
    void tooLongABlockStaysPlain()
    {
        StreamedText rows;
        rows.setFormatted(true);
        const QString text = u"```\n"_s + lines(60, 100) + u"```\n\nafter\n\nmore"_s;
        for (qsizetype at = 0; at < text.size(); at += 50)
            rows.append(QStringView(text).sliced(at, std::min(qsizetype(50), text.size() - at)));
        QCOMPARE(rows.text(), text);
        QVERIFY(rows.rowCount() > 2);
        for (int row = 0; row < rows.rowCount(); ++row)
            QCOMPARE(rows.index(row).data(StreamedText::RichTextRole).toString(), QString());
    }
};

QTEST_GUILESS_MAIN(TestStreamedText)
#include "tst_streamedtext.moc"
