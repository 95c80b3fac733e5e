/*
 * Checks how inline Markdown becomes rich text, first as an HTML string and then as a
 * QTextDocument holds it. Row functions fill a table of inputs and expected HTML, and body strips
 * the fixed wrapper before the exact comparison. Other tests style the HTML, load it into a
 * document and read back its text, formats, links and requested resources. One test builds
 * markdown::Parser objects directly to see that their tables stay apart. Another ties shownText to
 * the text of the view, which must agree with it position by position.
 */
#include "markdownparser.h"
#include "markdownrenderer.h"

#include <QColor>
#include <QFontDatabase>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// The match is exact, so a change to the renderer's wrapper has to be made here too, or the rows
// in renders fail. The pre-wrap is what stops the rich text engine from folding runs of blanks and
// line breaks.
const QString wrapperStart = QStringLiteral("<span style=\"white-space:pre-wrap\">");
const QString wrapperEnd = QStringLiteral("</span>");

// The rendered body without the wrapper that keeps white space.
QString body(const QString &markdown)
{
    const QString html = renderInlineMarkdown(markdown);
    // A missing wrapper gives a marked string instead of a slice, so the row fails and its message
    // shows the cause.
    if (!html.startsWith(wrapperStart) || !html.endsWith(wrapperEnd))
        return QStringLiteral("(no wrapper) ") + html;
    // The two ends cannot overlap, so the length is never negative. The start is 35 characters and
    // the end 7, so an HTML string of 50 leaves a body of 8, such as <b>x</b>.
    return html.sliced(wrapperStart.size(), html.size() - wrapperStart.size() - wrapperEnd.size());
}

// Records every resource the rich text asks for; a message must ask for none.
class RecordingDocument : public QTextDocument {
public:
    QList<QUrl> requested;

protected:
    QVariant loadResource(int type, const QUrl &name) override
    {
        // Recorded before the base class handles it, so a request counts even when nothing can be
        // loaded.
        requested.append(name);
        return QTextDocument::loadResource(type, name);
    }
};

// Line and paragraph separators as '\n': the view keeps its breaks as either.
QString withNewlines(QString text)
{
    // Separators are replaced one for one, so positions in the text stay as they were.
    for (QChar &c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = u'\n';
    }
    return text;
}

// The text a view of the styled rendering holds, position for position.
QString viewText(const QString &markdown)
{
    QTextDocument document;
    document.setHtml(
        styleRenderedMarkdown(renderInlineMarkdown(markdown), Qt::blue, 4, QColor(0, 0, 0, 20)));
    // This is toRawText because toPlainText turns a no-break space into a plain blank, which would
    // break the comparison in the row that holds U+00A0.
    return document.toRawText();
}

} // namespace

// A slot without a _data partner runs once. QtTest calls the slots in the order declared here,
// wherever their bodies stand, so it does not matter that one body follows QTEST_MAIN.
class MarkdownRendererTest : public QObject {
    Q_OBJECT
private slots:
    void renders_data();
    void renders();
    void whitespaceSurvivesRichText_data();
    void whitespaceSurvivesRichText();
    void styleSetsLinkColourAndLineSpacing();
    void codeSpansUseTheFixedFontOnABand();
    void allowedLinks_data();
    void allowedLinks();
    void pathologicalInputKeepsText_data();
    void pathologicalInputKeepsText();
    void parsersKeepTheirOwnTables();
    void shownTextIsWhatTheViewHolds_data();
    void shownTextIsWhatTheViewHolds();
};

// Rows read as input => expected; keep each on one line.
// clang-format off
static void addInlineRows()
{
    // QtTest turns a char literal into a QString, read as UTF-8, so the rows can do without
    // QStringLiteral although both columns are QString.
    QTest::newRow("strong") << "a **bold** word" << "a <b>bold</b> word";
    QTest::newRow("strong underscores") << "__bold__" << "<b>bold</b>";
    QTest::newRow("emphasis") << "*one* and _two_" << "<i>one</i> and <i>two</i>";
    QTest::newRow("strong inside emphasis") << "*a **b** c*" << "<i>a <b>b</b> c</i>";
    // One star of the three goes to the outer emphasis and two to the strong inside it.
    QTest::newRow("triple") << "***both***" << "<i><b>both</b></i>";
    // The middle ** could both open and close, and 1 + 2 is a multiple of 3, so by CommonMark it
    // may not close the single star. The last * does, and the two stars in between stay text.
    QTest::newRow("rule of three") << "*foo**bar*" << "<i>foo**bar</i>";
    QTest::newRow("across lines") << "**bold\nstill bold**" << "<b>bold\nstill bold</b>";
    QTest::newRow("unclosed") << "**never closed" << "**never closed";
    // A star with blanks on both sides neither opens nor closes.
    QTest::newRow("spaced stars") << "2 * 3 * 4" << "2 * 3 * 4";
    // Underscores inside a word make no emphasis, but stars do, as the next row shows.
    QTest::newRow("intraword underscores") << "snake_case_name" << "snake_case_name";
    QTest::newRow("intraword stars") << "un*frigging*believable" << "un<i>frigging</i>believable";
    QTest::newRow("strikethrough") << "~~gone~~ and ~this~" << "<s>gone</s> and <s>this</s>";
    // A run of three tildes is text, and an opening run does not pair with one of another length,
    // so ~~a~ stays whole as well.
    QTest::newRow("three tildes") << "~~~not~~~" << "~~~not~~~";
    QTest::newRow("mismatched tildes") << "~~a~" << "~~a~";
    QTest::newRow("code span") << "use `a *b* <c>`" << "use <code>a *b* &lt;c&gt;</code>";
    // Two backticks let the code hold single ones, and one blank at each end is dropped from the
    // content.
    QTest::newRow("code span with backtick") << "`` `x` ``" << "<code>`x`</code>";
    QTest::newRow("code span keeps blanks") << "`a  b`" << "<code>a  b</code>";
    // The lone backtick becomes text and parsing goes on after it, so the emphasis still counts.
    QTest::newRow("unclosed code") << "`open and *em*" << "`open and <i>em</i>";
    QTest::newRow("backslash escapes") << "\\*not em\\* \\` \\\\" << "*not em* ` \\";
    QTest::newRow("backslash before letter") << "C:\\path" << "C:\\path";
    QTest::newRow("link") << "[Qt](https://qt.io)" << "<a href=\"https://qt.io\">Qt</a>";
    // The title is dropped, and the & is escaped because the target stands in an HTML attribute.
    QTest::newRow("link with title and query")
        << "[x](https://a.com/?q=1&b=2 \"title\")" << "<a href=\"https://a.com/?q=1&amp;b=2\">x</a>";
    QTest::newRow("link with emphasis") << "[*em* link](http://a.b)"
                                        << "<a href=\"http://a.b\"><i>em</i> link</a>";
    QTest::newRow("mailto link") << "[mail](mailto:me@example.com)"
                                 << "<a href=\"mailto:me@example.com\">mail</a>";
    QTest::newRow("quote in destination") << "[x](https://a.com/\"onclick=)"
                                          << "<a href=\"https://a.com/%22onclick=\">x</a>";
    QTest::newRow("autolink") << "<https://qt.io>" << "<a href=\"https://qt.io\">https://qt.io</a>";
    QTest::newRow("email autolink") << "<me@example.com>"
                                    << "<a href=\"mailto:me@example.com\">me@example.com</a>";
    QTest::newRow("bare url") << "see https://qt.io/docs." << "see <a href=\"https://qt.io/docs\">https://qt.io/docs</a>.";
    // The URL opens one parenthesis and two closing ones follow: the first balances it, the second
    // belongs to the sentence.
    QTest::newRow("bare url in parentheses")
        << "(https://a.com/x_(y))" << "(<a href=\"https://a.com/x_(y)\">https://a.com/x_(y)</a>)";
    // A bare URL ends before closing brackets and quotes it did not open.
    const auto bare = [](const char *url) {
        // Both %1 are filled with the same text, so this helper fits URLs whose target and label
        // are equal. The row with {id} has to spell out its encoded target.
        return QStringLiteral("<a href=\"%1\">%1</a>").arg(QLatin1String(url));
    };
    // The quote and the brace at the end are both left out of the link, since the URL opened
    // neither.
    QTest::newRow("bare url in JSON") << R"({"message":"Add credits at https://openrouter.ai/settings/credits"})"
        << "{&quot;message&quot;:&quot;Add credits at " + bare("https://openrouter.ai/settings/credits") + "&quot;}";
    QTest::newRow("bare url in single quotes") << "'see https://a.com/x'" << "'see " + bare("https://a.com/x") + "'";
    // This quote has a letter after it, so it does not close anything and stays in the URL.
    QTest::newRow("bare url keeps a quote it holds") << "https://a.com/it's"
        << bare("https://a.com/it's");
    QTest::newRow("bare url in braces") << "{see https://a.com/x}" << "{see " + bare("https://a.com/x") + "}";
    QTest::newRow("bare url keeps balanced braces") << "https://a.com/{id}"
        << "<a href=\"https://a.com/%7Bid%7D\">https://a.com/{id}</a>";
    QTest::newRow("bare url before an angle bracket") << "https://a.com/x>" << bare("https://a.com/x") + "&gt;";
    QTest::newRow("bare url before a square bracket") << "see https://a.com/x]" << "see " + bare("https://a.com/x") + "]";
    QTest::newRow("bare url, punctuation after a bracket") << "(see https://a.com/x)." << "(see " + bare("https://a.com/x") + ").";
    QTest::newRow("bare url keeps underscores") << "https://a.com/some_path_here"
                                               << "<a href=\"https://a.com/some_path_here\">https://a.com/some_path_here</a>";
    // The last star closes the emphasis rather than joining the URL.
    QTest::newRow("bare url in emphasis") << "*https://a.com*" << "<i><a href=\"https://a.com\">https://a.com</a></i>";
    QTest::newRow("no bare url inside a word") << "xhttps://a.com" << "xhttps://a.com";
    // A URL in link text is not linked again, as anchors cannot nest.
    QTest::newRow("url in link text") << "[see https://a.com](https://b.com)"
                                      << "<a href=\"https://b.com\">see https://a.com</a>";
    // The inner link wins, so the outer brackets turn into text. The outer target is then an
    // ordinary bare URL and becomes a link of its own, with the closing parenthesis left outside.
    QTest::newRow("link in link") << "[a [b](https://x.y) c](https://z.w)"
                                  << "[a <a href=\"https://x.y\">b</a> c](<a href=\"https://z.w\">https://z.w</a>)";
    QTest::newRow("brackets without destination") << "[1] and [x]" << "[1] and [x]";
    // The ! stays as text and the rest is read as a link, so no img tag is made.
    QTest::newRow("image is only a link") << "![alt](https://x.y/i.png)"
                                          << "!<a href=\"https://x.y/i.png\">alt</a>";
}

static void addUnsafeRows()
{
    // The tags come out as text: <, > and & are written as references, so the rich text engine
    // finds no element to build.
    QTest::newRow("html tags") << "<b>hi</b> & <img src=x>" << "&lt;b&gt;hi&lt;/b&gt; &amp; &lt;img src=x&gt;";
    QTest::newRow("script") << "<script>alert(1)</script>" << "&lt;script&gt;alert(1)&lt;/script&gt;";
    // References are not decoded in this rendering: &amp; gives &amp;amp;, which the reader sees
    // just as it was typed.
    QTest::newRow("entities stay literal") << "&amp; &#60;" << "&amp;amp; &amp;#60;";
    QTest::newRow("quotes") << "say \"hi\"" << "say &quot;hi&quot;";
    // When a target is refused, the label stays and the target goes with the brackets. For an
    // autolink the address is the label, so it stays as text without its angle brackets.
    QTest::newRow("javascript link") << "[a](javascript:alert(1))" << "a";
    QTest::newRow("file link") << "[a](file:///etc/passwd)" << "a";
    QTest::newRow("relative link") << "[a](notes.html)" << "a";
    QTest::newRow("data autolink") << "<data:text/html,x>" << "data:text/html,x";
    QTest::newRow("ftp autolink") << "<ftp://host/file>" << "ftp://host/file";
    // With one slash, /nohost is a path and the host is empty, so the allowed scheme alone is not
    // enough.
    QTest::newRow("http without host") << "[a](http:/nohost)" << "a";
    // Built from pieces because a plain char literal would end at the NUL.
    QTest::newRow("nul character") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << "a\uFFFDb";
}

static void addBlockRows()
{
    // Block markers come out as typed, with no heading, list or quote tags around them.
    QTest::newRow("heading") << "# Title\n## Sub" << "# Title\n## Sub";
    QTest::newRow("bullets") << "- one\n- two\n* three" << "- one\n- two\n* three";
    QTest::newRow("numbers") << "1. one\n2. two" << "1. one\n2. two";
    QTest::newRow("quote") << "> quoted" << "&gt; quoted";
    // The fence lines must not pair up as one long code span, which two runs of three backticks
    // would otherwise make.
    QTest::newRow("fence") << "```cpp\nint *p = &x;\n```" << "```cpp\nint *p = &amp;x;\n```";
    QTest::newRow("indented fence") << "   ```\ncode\n   ```" << "   ```\ncode\n   ```";
    // In the middle of a line the same run is no fence and makes a code span.
    QTest::newRow("inline triple backticks") << "a ```b``` c" << "a <code>b</code> c";
    QTest::newRow("indented code") << "    four spaces" << "    four spaces";
    QTest::newRow("rule") << "---\n***" << "---\n***";
    QTest::newRow("emphasis in a list item") << "- **key**: value" << "- <b>key</b>: value";
}

// Where the renderer once parted from CommonMark: each row is the example that showed it.
static void addParagraphRows()
{
    // Were the whole message one paragraph, the lone backtick would pair with the one before ls
    // and swallow the text between them.
    QTest::newRow("code span stops at a blank line")
        << "Use a backtick (`) to start code.\n\nFor example `ls -l` lists files."
        << "Use a backtick (`) to start code.\n\nFor example <code>ls -l</code> lists files.";
    QTest::newRow("emphasis stops at a blank line") << "*Note: one\n\ntwo.*"
                                                    << "*Note: one\n\ntwo.*";
    // A line of blanks and tabs alone counts as blank, so the stars cannot pair. Its blanks are
    // kept, but "\r\n" becomes "\n".
    QTest::newRow("blank line of blanks and tabs") << "**a\n  \t\r\nb**"
                                                   << "**a\n  \t\nb**";
    // With no link made, the target is left as a bare URL and is linked by itself.
    QTest::newRow("link stops at a blank line")
        << "[a\n\nb](https://x.y)"
        << "[a\n\nb](<a href=\"https://x.y\">https://x.y</a>)";
    // The open backtick before c ends with its paragraph, so the two around d still pair.
    QTest::newRow("each paragraph on its own") << "*a*\n\n\n*b* `c\n\n`d`"
                                               << "<i>a</i>\n\n\n<i>b</i> `c\n\n<code>d</code>";
    // The backslash marks a hard break and disappears, while the break itself stays.
    QTest::newRow("backslash before a line break") << "foo\\\nbar"
                                                   << "foo\nbar";
    // The first backslash is a hard break even before "\r\n". The last one has no line after it
    // and stays text.
    QTest::newRow("path at a line end") << "C:\\\r\nD:\\"
                                        << "C:\nD:\\";
    // A hard break needs a following line in the same paragraph, so here the backslash is kept.
    QTest::newRow("backslash before a blank line") << "foo\\\n\nbar"
                                                   << "foo\\\n\nbar";
    // The first backslash escapes the second, so none is left to mark a break.
    QTest::newRow("escaped backslash before a line break") << "a\\\\\nb"
                                                           << "a\\\nb";
    // The info string of a backtick fence may not hold backticks, so this line is no fence but a
    // code span.
    QTest::newRow("backticks in an info string") << "```code```"
                                                 << "<code>code</code>";
    // The second line starts with three backticks but has more of them later, so it is no fence
    // and its first run closes the span. The content is a lone line break, which is not trimmed,
    // and the last run has no partner.
    QTest::newRow("fence-like run closes a span") << "x```\n```>```"
                                                  << "x<code>\n</code>&gt;```";
    // The fence lines stay text, but what lies between them is still parsed, so the single
    // backticks make a code span.
    QTest::newRow("fence still literal") << "```sh\nls `pwd`\n```"
                                         << "```sh\nls <code>pwd</code>\n```";
    // A line break counts as a blank when one is trimmed from each end: "\nfoo \n" loses both
    // breaks and keeps the blank after foo.
    QTest::newRow("line endings trimmed as blanks") << "``\nfoo \n``"
                                                    << "<code>foo </code>";
    QTest::newRow("crlf trimmed as one blank") << "`\r\nfoo\r\n`"
                                               << "<code>foo</code>";
    // Nothing is trimmed when the content is blank throughout.
    QTest::newRow("blank-only span kept") << "` \n `"
                                          << "<code> \n </code>";
    // Neither this row nor the next makes a link: the bare URL stays whole, and the autolink loses
    // just its angle brackets.
    QTest::newRow("url the parser would change") << "https://e.comhttp://javascript:)"
                                                 << "https://e.comhttp://javascript:)";
    QTest::newRow("autolink the parser would change") << "<https://e.comhttp://x:y>"
                                                      << "https://e.comhttp://x:y";
    // Backslashes are no escapes inside an autolink. Both stay in the text, and the target holds
    // them as %5C and the bracket as %5B.
    QTest::newRow("autolink shown as written")
        << "<http://example.com/\\[\\>"
        << "<a href=\"http://example.com/%5C%5B%5C\">http://example.com/\\[\\</a>";
    // The target is percent-encoded from UTF-8, where U+00FC is the bytes C3 BC, but the reader
    // sees the letter as typed.
    QTest::newRow("non-ASCII path")
        << "https://a.org/wiki/B\u00fccher"
        << "<a href=\"https://a.org/wiki/B%C3%BCcher\">https://a.org/wiki/B\u00fccher</a>";
    // Scheme and host ignore case and are lower-cased in the target. The path does not, so its X
    // stays.
    QTest::newRow("upper-case host") << "HTTPS://A.ORG/X"
                                     << "<a href=\"https://a.org/X\">HTTPS://A.ORG/X</a>";
}
// clang-format on

// Inline syntax, input that must stay inert, and block syntax that stays as written.
void MarkdownRendererTest::renders_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("html");
    addInlineRows();
    addUnsafeRows();
    addBlockRows();
    addParagraphRows();
}

void MarkdownRendererTest::renders()
{
    QFETCH(QString, markdown);
    QFETCH(QString, html);
    // The whole body is compared, so one tag or escape too many fails the row.
    QCOMPARE(body(markdown), html);
}

// What a reader sees: every blank and line break of the message, as the rich
// text engine lays it out.
void MarkdownRendererTest::whitespaceSurvivesRichText_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("visible");

    QTest::newRow("runs of blanks") << "a  b   c"
                                    << "a  b   c";
    QTest::newRow("empty lines") << "line one\n\n\nline four"
                                 << "line one\n\n\nline four";
    QTest::newRow("leading blanks and tabs") << "  two\n\tthree"
                                             << "  two\n\tthree";
    QTest::newRow("blanks around styles") << "x  **y  z**  w"
                                          << "x  y  z  w";
    QTest::newRow("code span") << "`a   b`"
                               << "a   b";
    QTest::newRow("edges") << "\n\nmiddle  \n\n"
                           << "\n\nmiddle  \n\n";
    QTest::newRow("crlf") << "a\r\nb\r\n\r\nc"
                          << "a\nb\n\nc";
}

void MarkdownRendererTest::whitespaceSurvivesRichText()
{
    QFETCH(QString, markdown);
    QFETCH(QString, visible);
    QTextDocument document;
    document.setHtml(styleRenderedMarkdown(renderInlineMarkdown(markdown), Qt::red, 4));
    // toPlainText gives "\n" for a line separator and a paragraph separator alike, so it does not
    // matter here which of them a break became.
    QCOMPARE(document.toPlainText(), visible);
}

void MarkdownRendererTest::styleSetsLinkColourAndLineSpacing()
{
    RecordingDocument document;
    // The image and the raw img tag matter for the check on requested: either would make the
    // document ask for a file if it came through as an HTML image.
    const QString markdown =
        QStringLiteral("[a](https://x.y) and <https://z.w>\nsecond ![i](https://x.y/i.png)\n<img "
                       "src=\"https://x.y/j.png\">");
    document.setHtml(
        styleRenderedMarkdown(renderInlineMarkdown(markdown), QColor(0x12, 0x34, 0x56), 6.4));

    QStringList hrefs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QCOMPARE(block.blockFormat().lineHeightType(), int(QTextBlockFormat::LineDistanceHeight));
        // 6.4 is not a whole number, so rounding the spacing on its way through the HTML would
        // show.
        QCOMPARE(block.blockFormat().lineHeight(), 6.4);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            // A label in a single format is one fragment, so each link here is listed once, in the
            // order of the text.
            if (format.isAnchor()) {
                hrefs << format.anchorHref();
                QCOMPARE(format.foreground().color(), QColor(0x12, 0x34, 0x56));
            }
        }
    }
    // The address in the raw img tag is not in the list: it stays plain text.
    QCOMPARE(hrefs, QStringList({"https://x.y", "https://z.w", "https://x.y/i.png"}));
    // The three lines of the message become three blocks, so the loop above has checked the
    // spacing of each.
    QCOMPARE(document.blockCount(), 3);
    QVERIFY2(document.requested.isEmpty(),
             qPrintable(QUrl::toStringList(document.requested).join(u' ')));
    QCOMPARE(document.toPlainText(),
             QStringLiteral("a and https://z.w\nsecond !i\n<img src=\"https://x.y/j.png\">"));
}

void MarkdownRendererTest::allowedLinks_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");

    QTest::newRow("https") << "https://openrouter.ai/keys" << true;
    // QUrl lower-cases the scheme, so the case typed does not matter.
    QTest::newRow("http upper case") << "HTTP://example.com" << true;
    QTest::newRow("mailto") << "mailto:someone@example.com" << true;
    // A mail link needs an address, just as a web link needs a host.
    QTest::newRow("empty mailto") << "mailto:" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("relative") << "page.html" << false;
    QTest::newRow("no host") << "https:///path" << false;
}

void MarkdownRendererTest::allowedLinks()
{
    QFETCH(QString, url);
    QFETCH(bool, allowed);
    QCOMPARE(isAllowedLinkUrl(QUrl(url)), allowed);
}

// Inputs that make naive parsers quadratic still give every character back.
void MarkdownRendererTest::pathologicalInputKeepsText_data()
{
    QTest::addColumn<QString>("unit");
    // No unit completes any markup, so the text must come back unchanged. A star here starts the
    // text or follows a blank, so it can open emphasis but not close it.
    QTest::newRow("open stars") << "*a ";
    QTest::newRow("brackets") << "[";
    QTest::newRow("link openings") << "[](";
    QTest::newRow("angles") << "<a";
    QTest::newRow("nested parentheses") << "[](((";
}

void MarkdownRendererTest::pathologicalInputKeepsText()
{
    QFETCH(QString, unit);
    // 20000 copies of "*a " make 60000 characters, enough for work that grows with the square of
    // the length to be felt.
    const QString markdown = unit.repeated(20000);
    QTextDocument document;
    // No styling is needed, as the wrapper alone keeps the blanks.
    document.setHtml(renderInlineMarkdown(markdown));
    QCOMPARE(document.toPlainText(), markdown);
}

// The parser's tables are reused from one message to the next: a parser still
// alive keeps its own, and a long message leaves nothing behind for a short one.
void MarkdownRendererTest::parsersKeepTheirOwnTables()
{
    const QString longer = QStringLiteral("**a** *b* ~~c~~ [d](https://e.f) ").repeated(50);
    // Taken before the long message is parsed, to compare with the same rendering after it.
    const QString expectedShort = renderInlineMarkdown(u"*x* `y`");
    QCOMPARE(renderInlineMarkdown(longer).count(u"<b>"), 50);
    QCOMPARE(renderInlineMarkdown(u"*x* `y`"), expectedShort);

    // outer stays alive while inner fills its tables and is destroyed, so storage shared between
    // them would show in the counts below.
    const markdown::Parser outer(u"*x*");
    {
        const markdown::Parser inner(longer);
        // Each copy holds six delimiter runs, two each for **, * and ~~, and 50 copies give 300.
        // The size_t is there because QCOMPARE wants both sides to have the same type.
        QCOMPARE(inner.delimiters().size(), size_t(300));
    }
    // Two stars around one letter make three pieces, two delimiters and one pairing, and that
    // pairing is emphasis.
    QCOMPARE(outer.pieces().size(), size_t(3));
    QCOMPARE(outer.delimiters().size(), size_t(2));
    QCOMPARE(outer.pairings().size(), size_t(1));
    QCOMPARE(outer.pairings()[0].tag, u'i');
}

// The find bar searches shownText and selects in the view by its positions: the
// two must agree character for character, markup and odd characters included.
void MarkdownRendererTest::shownTextIsWhatTheViewHolds_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("shown");

    QTest::newRow("emphasis") << u"a **b** _c_ ~~d~~ *e"_s << u"a b c d *e"_s;
    QTest::newRow("link") << u"[see](https://example.com/x) an example"_s << u"see an example"_s;
    QTest::newRow("refused link") << u"[x](javascript:alert(1)) y"_s << u"x y"_s;
    QTest::newRow("autolinks") << u"<https://a.b> and https://c.d."_s
                               << u"https://a.b and https://c.d."_s;
    // shownText has to trim the blank at each end of the code just as the HTML does, or later
    // positions would be off.
    QTest::newRow("code span") << u"run `` a ` b `` now"_s << u"run a ` b now"_s;
    QTest::newRow("escapes") << u"2\\*3 \\` \\a"_s << u"2*3 ` \\a"_s;
    QTest::newRow("hard break") << u"a\\\nb"_s << u"a\nb"_s;
    // Two characters of input become one shown, so positions count in the shown text and not in
    // the Markdown.
    QTest::newRow("crlf") << u"a\r\nb\r\n\r\nc"_s << u"a\nb\n\nc"_s;
    QTest::newRow("lone cr") << u"a\rb"_s << u"a\nb"_s;
    QTest::newRow("nul") << QString(u"a\0b"_s) << u"a\uFFFDb"_s;
    QTest::newRow("markup stays text") << u"&amp; <b>x</b> &#65;"_s << u"&amp; <b>x</b> &#65;"_s;
    QTest::newRow("blanks and tabs") << u"\n\n \tx\u00A0y  \n\n"_s << u"\n\n \tx\u00A0y  \n\n"_s;
    // shownText keeps these separators as they are, so its side of the comparison needs
    // withNewlines as well as the view's.
    QTest::newRow("line separator") << u"a\u2028b\u2029c"_s << u"a\u2028b\u2029c"_s;
    // The emoji takes two QChars, and both texts have to count it as two.
    QTest::newRow("emoji") << u"\U0001F600 *x*"_s << u"\U0001F600 x"_s;
}

void MarkdownRendererTest::shownTextIsWhatTheViewHolds()
{
    QFETCH(QString, markdown);
    QFETCH(QString, shown);
    // The first check fixes the expected text, and the second ties it to what the document holds.
    QCOMPARE(shownText(markdown), shown);
    QCOMPARE(withNewlines(viewText(markdown)), withNewlines(shownText(markdown)));
}

QTEST_MAIN(MarkdownRendererTest)

void MarkdownRendererTest::codeSpansUseTheFixedFontOnABand()
{
    QTextDocument document;
    document.setHtml(styleRenderedMarkdown(renderInlineMarkdown(QStringLiteral("say `x < y` now")),
                                           Qt::blue, 4, QColor(0, 0, 0, 20)));
    // The family differs between platforms, so it is asked of Qt rather than spelled out.
    const QString fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    QStringList codeRuns;
    // The message is a single line, so the fragments of the first block are all there are.
    for (auto it = document.begin().begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        const bool isCode = format.fontFamilies().toStringList().contains(fixed);
        if (isCode) {
            codeRuns << it.fragment().text();
            // The band is the fourth argument given to styleRenderedMarkdown, and its alpha of 20
            // must come through as well.
            QCOMPARE(format.background().color(), QColor(0, 0, 0, 20));
        } else {
            // Text outside the span must have no brush at all, which is stricter than a
            // transparent one.
            QCOMPARE(format.background().style(), Qt::NoBrush);
        }
    }
    // A single run means the span was not split, and the escaped &lt; is a plain < again.
    QCOMPARE(codeRuns, QStringList{QStringLiteral("x < y")});
}

#include "tst_markdownrenderer.moc"
