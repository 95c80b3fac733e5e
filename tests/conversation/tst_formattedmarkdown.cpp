/*
 * Feeds Markdown samples to renderFormattedMarkdown and checks the list of text and code segments
 * that comes back. One group of tests compares the split with expected shapes and holds
 * formattedSegmentKinds to the same split. Another joins the rich text of the segments and looks
 * for HTML that must or must not be there. The layout tests pass that HTML through
 * styleRenderedMarkdown into a QTextDocument and measure its blocks, so the text width is set
 * before geometry is read. The tests share no state: each builds its own input and document.
 */
#include "formattedmarkdown.h"
#include "markdownrenderer.h"

#include <QAbstractTextDocumentLayout>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

// A segment list as a short text: "text", or "code:<language>:<code>".
QStringList shape(const QList<FormattedSegment> &segments)
{
    // The content of a Text segment is left out, so rows written with this shape check where the
    // split falls and what the code holds, not the prose. The two-argument arg() fills both places
    // in one pass, so a "%2" inside the language would not be replaced again.
    QStringList out;
    for (const FormattedSegment &segment : segments)
        out << (segment.kind == FormattedSegment::Code
                    ? u"code:%1:%2"_s.arg(segment.language, segment.code)
                    : u"text"_s);
    return out;
}

QString allRichText(const QList<FormattedSegment> &segments)
{
    // Segments are joined with nothing between them, so a searched string may match across the
    // edge of two.
    QString html;
    for (const FormattedSegment &segment : segments)
        html += segment.richText;
    return html;
}

} // namespace

// QtTest runs a slot once for each row its _data partner adds, and QFETCH finds a value by its
// column's name, so the name given to addColumn and the variable must match.
class TestFormattedMarkdown : public QObject {
    Q_OBJECT

private slots:
    void segments_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QStringList>("segments");
        // Empty input still gives one Text segment, not an empty list.
        QTest::addRow("empty") << QString() << QStringList{u"text"_s};
        // The line break before the closing fence is no part of the code: "x = 1\n" comes back as
        // "x = 1".
        QTest::addRow("code between text")
            << u"Intro\n\n```python\nx = 1\n```\n\nAfter"_s
            << QStringList{u"text"_s, u"code:python:x = 1"_s, u"text"_s};
        QTest::addRow("language is the first word of the info")
            << u"~~~ c++ linenums\nint x;\n~~~"_s << QStringList{u"code:c++:int x;"_s};
        // A Makefile copied from a reply must keep its tabs.
        QTest::addRow("lines, blanks and tabs kept")
            << u"```\na\n\n\tb  \n \t c\n```"_s << QStringList{u"code::a\n\n\tb  \n \t c"_s};
        // Only a fence at the margin is sure to be no list's: others stay in the text.
        QTest::addRow("indented fence stays in the text")
            << u"  ```\n    x\n  ```"_s << QStringList{u"text"_s};
        // Language and code are both empty here, yet the segment is still made.
        QTest::addRow("empty fence") << u"```\n```"_s << QStringList{u"code::"_s};
        QTest::addRow("unclosed fence runs to the end")
            << u"```js\nlet a\n\nlet b"_s << QStringList{u"code:js:let a\n\nlet b"_s};
        QTest::addRow("indented code stays in the text")
            << u"Text\n\n    four spaces\n"_s << QStringList{u"text"_s};
        // The second list item and the table share one text segment, since no fence lies between
        // them. Neither fence needs a blank line before it.
        QTest::addRow("a fence ends a list and a table")
            << u"1. a\n```\nx\n```\n2. b\n\n| a |\n|---|\n```\ny\n```"_s
            << QStringList{u"text"_s, u"code::x"_s, u"text"_s, u"code::y"_s};
        // Both "\r\n" and a lone "\r" end a line, and the code comes back with "\n" alone:
        // "ls\r\npwd\r" gives "ls\npwd".
        QTest::addRow("CRLF and CR line ends")
            << u"a\r\n```sh\r\nls\r\npwd\r```\rb"_s
            << QStringList{u"text"_s, u"code:sh:ls\npwd"_s, u"text"_s};
        // Backslash escapes are undone in the language, and the x after the blank is dropped.
        QTest::addRow("escaped language")
            << u"``` c\\+\\+ x\ny\n```"_s << QStringList{u"code:c++:y"_s};
        QTest::addRow("code in a list stays in its item")
            << u"- item\n\n  ```\n  nested\n  ```"_s << QStringList{u"text"_s};
        // No empty text segment appears between neighbouring fences.
        QTest::addRow("two blocks in a row")
            << u"```\na\n```\n```\nb\n```"_s << QStringList{u"code::a"_s, u"code::b"_s};
        // Code is handed over as plain text, neither escaped nor decoded: "&amp;" keeps its five
        // characters.
        QTest::addRow("markup inside code stays")
            << u"```html\n<b>*x*</b> &amp;\n```"_s << QStringList{u"code:html:<b>*x*</b> &amp;"_s};
    }
    void segments()
    {
        QFETCH(QString, markdown);
        QFETCH(QStringList, segments);
        const QList<FormattedSegment> rendered = renderFormattedMarkdown(markdown);
        QCOMPARE(shape(rendered), segments);
        QList<FormattedSegment::Kind> kinds;
        for (const FormattedSegment &segment : rendered)
            kinds << segment.kind;
        // The cheaper-looking list of kinds must match the full rendering in length and order, so
        // each row checks both.
        QCOMPARE(formattedSegmentKinds(markdown), kinds);
    }

    // The inline view's safety contract holds for blocks too.
    void richText_data()
    {
        QTest::addColumn<QString>("markdown");
        // A row passes when every string in "present" occurs in the joined HTML and none in
        // "absent" does. The rest of the HTML is not compared.
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::addRow("raw HTML block is text")
            << u"<script>alert(1)</script>"_s << QStringList{u"&lt;script&gt;"_s}
            << QStringList{u"<script"_s};
        QTest::addRow("raw inline HTML is text")
            << u"a <b onclick=\"x\">b</b>"_s << QStringList{u"&lt;b onclick=&quot;x&quot;&gt;"_s}
            << QStringList{u"<b "_s};
        // A refused target loses its anchor but not its words, so "<a" must be missing for both
        // the javascript and the file link.
        QTest::addRow("disallowed link keeps its text")
            << u"[run](javascript:alert(1)) [f](file:///etc/passwd)"_s
            << QStringList{u"run"_s, u"f"_s} << QStringList{u"<a"_s};
        // The picture becomes a link labelled with its alt text. An img tag would make the
        // document ask for the resource.
        QTest::addRow("image loads nothing")
            << u"![a cat](https://example.com/cat.png)"_s
            << QStringList{u"<a href=\"https://example.com/cat.png\">a cat</a>"_s}
            << QStringList{u"<img"_s};
        // The quote in the target turns into %22. Left as it is, it would end the href value and
        // start a new attribute.
        QTest::addRow("link target cannot leave its attribute")
            << u"[x](<https://example.com/\"onmouseover=y>)"_s
            << QStringList{u"href=\"https://example.com/%22onmouseover=y\""_s}
            << QStringList{u"\"onmouseover"_s};
        // Anchors cannot nest, so the outer link wins and the image leaves just its alt text.
        QTest::addRow("image in a link")
            << u"[![cat](https://img.org/c.png)](https://a.org)"_s
            << QStringList{u"<a href=\"https://a.org\">cat</a>"_s} << QStringList{u"img.org"_s};
        // md4c opens this emphasis and never closes it; the paragraph does.
        QTest::addRow("unclosed emphasis")
            << u"*a [l](https://x*y) b\n\nnext"_s
            << QStringList{u"<p><i>a l b</i></p><p>next</p>"_s} << QStringList{};
        QTest::addRow("bare URL") << u"see https://qt.io/x."_s
                                  << QStringList{u"<a href=\"https://qt.io/x\">"_s}
                                  << QStringList{};
        // Named references pass through, known or not, while numeric ones become the character
        // itself: &#x41; gives A, and &#0; gives U+FFFD.
        QTest::addRow("references")
            << u"&copy; &#0; &#x41; &bogus;"_s
            << QStringList{u"&copy;"_s, u"\uFFFD"_s, u"A"_s, u"&bogus;"_s} << QStringList{};
        // The _s literal knows its length, so the NUL inside it reaches the renderer instead of
        // ending the string.
        QTest::addRow("NUL") << u"a\0b"_s << QStringList{u"a\uFFFDb"_s} << QStringList{};
        QTest::addRow("blocks") << u"# H\n\n> q\n\n1. one\n2. two\n\n---\n\n~~gone~~"_s
                                << QStringList{u"<h1>H</h1>"_s, u"<blockquote>"_s,
                                               u"<ol start=\"1\"><li>one</li>"_s, u"<hr />"_s,
                                               u"<s>gone</s>"_s}
                                << QStringList{};
        QTest::addRow("ordered list start")
            << u"7. seven"_s << QStringList{u"<ol start=\"7\">"_s} << QStringList{};
        // The colons in the second row set the alignment, :-: for centre and --: for right, and no
        // bar may be left in the output.
        QTest::addRow("table") << u"| a | b |\n|:-:|--:|\n| 1 | 2 |"_s
                               << QStringList{u"<table"_s, u"<th align=\"center\">a</th>"_s,
                                              u"<td align=\"right\">2</td>"_s}
                               << QStringList{u"|"_s};
        QTest::addRow("task list")
            << u"- [x] done\n- [ ] open"_s << QStringList{u"\u2611 done"_s, u"\u2610 open"_s}
            << QStringList{u"[x]"_s};
    }
    void richText()
    {
        QFETCH(QString, markdown);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        const QString html = allRichText(renderFormattedMarkdown(markdown));
        for (const QString &part : present)
            QVERIFY2(html.contains(part), qPrintable(part + u" not in "_s + html));
        for (const QString &part : absent)
            QVERIFY2(!html.contains(part), qPrintable(part + u" in "_s + html));
    }

    // Long text is cut at block boundaries, and nothing is lost or repeated.
    void longTextIsCutBetweenBlocks()
    {
        // Each paragraph is about 115 characters long, some 23000 in all, so a limit of 1000 has
        // to give well over ten segments.
        QString markdown;
        for (int p = 0; p < 200; ++p)
            markdown += u"Paragraph %1 "_s.arg(p) + u"word "_s.repeated(20) + u"\n\n"_s;
        const QList<FormattedSegment> segments = renderFormattedMarkdown(markdown, 1000);
        QVERIFY(segments.size() > 10);
        // Both calls need the same limit, or they would cut at different places.
        QCOMPARE(formattedSegmentKinds(markdown, 1000).size(), segments.size());
        QString shown;
        for (const FormattedSegment &segment : segments) {
            QCOMPARE(segment.kind, FormattedSegment::Text);
            QVERIFY(segment.richText.startsWith(u"<p>"_s));
            QVERIFY(segment.richText.endsWith(u"</p>"_s));
            // The limit is not exact: a whole paragraph and its tags may run past it, and 200
            // leaves room for one of about 115 characters.
            QVERIFY(segment.richText.size() < 1000 + 200);
            shown += formattedShownText(segment.richText) + u'\n';
        }
        // The blank after the number matters: without it "Paragraph 1" would also match "Paragraph
        // 10".
        for (int p = 0; p < 200; ++p)
            QCOMPARE(shown.count(u"Paragraph %1 "_s.arg(p)), 1);
    }

    // A tight list reads as one: every item, nested or not, is as far from the
    // one before as lines of a paragraph are, with no gap before a nested list.
    void tightListsAreEvenlySpaced_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addRow("nested bullet in an ordered list") << u"1. item\n   - nested\n2. next"_s;
        QTest::addRow("three levels") << u"- a\n  - b\n    - c\n- d\n- e"_s;
        QTest::addRow("markup in the items")
            << u"1. **Bold** item with `code`:\n   - nested `x`\n   - two\n2. next"_s;
        QTest::addRow("after a paragraph") << u"Steps:\n\n1. one\n   1. inner\n2. two"_s;
    }
    void tightListsAreEvenlySpaced()
    {
        QFETCH(QString, markdown);
        const double lineSpacing = 4;
        QTextDocument document;
        document.setHtml(styleRenderedMarkdown(allRichText(renderFormattedMarkdown(markdown)),
                                               Qt::blue, lineSpacing, Qt::gray));
        document.setTextWidth(600);
        QList<double> gaps;
        QRectF previous;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            const QRectF rect = document.documentLayout()->blockBoundingRect(block);
            // A block outside a list resets previous to an invalid rectangle, so the gap between
            // "Steps:" and the first item is not measured.
            if (block.textList() && previous.isValid() && previous.bottom() > 0)
                gaps << rect.top() - previous.bottom();
            previous = block.textList() ? rect : QRectF();
        }
        // Without this, a rendering with no lists would leave gaps empty and pass. The shortest
        // rows have three items, hence two gaps.
        QVERIFY(gaps.size() >= 2);
        for (double gap : gaps)
            QCOMPARE(gap, lineSpacing);
    }

    // Code that is not a code row of its own wraps within the text's width, and a
    // quote's text takes the quote colour.
    void codeInTextWrapsAndQuotesAreTinted()
    {
        // The item's text starts two columns in, and four more blanks make indented code, hence
        // the six. Its 480 characters are far wider than 300 pixels unless they wrap.
        const QString markdown = u"- item\n\n      "_s + u"long_identifier "_s.repeated(30) +
                                 u"\n\n> quoted **words**"_s;
        // The alpha is 0xa0, so the comparison also shows whether the transparency survives the
        // trip through the HTML.
        const QColor quote(0x80, 0x80, 0x90, 0xa0);
        QTextDocument document;
        document.setHtml(styleRenderedMarkdown(allRichText(renderFormattedMarkdown(markdown)),
                                               Qt::blue, 4, Qt::gray, quote));
        document.setTextWidth(300);
        QVERIFY2(document.idealWidth() <= 300, qPrintable(QString::number(document.idealWidth())));
        int quoted = 0;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            if (!block.text().startsWith(u"quoted"_s))
                continue;
            for (auto it = block.begin(); !it.atEnd(); ++it, ++quoted)
                QCOMPARE(it.fragment().charFormat().foreground().color(), quote);
        }
        // Two fragments are expected, "quoted " and the bold "words". The count also fails if the
        // quote was not found at all.
        QCOMPARE(quoted, 2);
    }

    void shownTextHoldsNoMarkup()
    {
        const QString shown =
            formattedShownText(allRichText(renderFormattedMarkdown(u"# Title\n\n- *a*\n- b"_s)));
        // The extra parentheses keep the macro from splitting its arguments at the commas inside
        // the braces. Blocks are joined by U+2029, not by "\n".
        QCOMPARE(shown.split(QChar::ParagraphSeparator), (QStringList{u"Title"_s, u"a"_s, u"b"_s}));
    }
};

// Text layout needs fonts, so a GUI application has to exist first, and QTEST_MAIN makes one when
// Qt Gui is linked. The .moc include follows because the Q_OBJECT class is declared in a source
// file.
QTEST_MAIN(TestFormattedMarkdown)

#include "tst_formattedmarkdown.moc"
