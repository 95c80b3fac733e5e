/*
 * Turns Markdown into the segments a reply is shown as: rich text for stretches of prose and plain
 * code for fenced blocks. formattedStretches first cuts the text, then renderFormattedStretch
 * handles each piece by itself, sending prose through md4c and only copying code lines out. During
 * a parse, md4c calls back into one Renderer, which appends tags and escaped text to a single
 * string and keeps stacks of open spans and blocks, so that each tag is closed in the right order.
 * The kinds of the segments can be had from the cutting alone, without a parse.
 */
#include "formattedmarkdown.h"

#include "formattedstretches.h"
#include "markdownrenderer.h"

#include <QTextDocument>
#include <QUrl>

#include <md4c.h>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Also escapes the double quote, so that the result can stand inside a quoted attribute such as
// href as well as between tags. NUL becomes U+FFFD.
void appendEscaped(QString &html, QStringView text)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            html += u"&amp;";
            break;
        case u'<':
            html += u"&lt;";
            break;
        case u'>':
            html += u"&gt;";
            break;
        case u'"':
            html += u"&quot;";
            break;
        case u'\0':
            html += QChar(0xFFFD);
            break;
        default:
            html += c;
        }
    }
}

// A numeric character reference as CommonMark reads it; 0 and what is no
// character become U+FFFD. Named ones are left to the rich text reader, which
// knows the HTML names and shows an unknown one as written.
QString numericReference(QStringView entity)
{
    // The prefix is "&#x" or "&#" and the last character is the semicolon. For "&#x41;", 6 long,
    // the digits are the 2 after position 3, read as 0x41, "A". For "&#65;", 5 long, they are the
    // 2 after position 2, read as 65, also "A". The caller must pass the whole reference,
    // semicolon included.
    const bool hex = entity.size() > 3 && (entity[2] == u'x' || entity[2] == u'X');
    bool ok = false;
    const uint code =
        entity.sliced(hex ? 3 : 2, entity.size() - (hex ? 4 : 3)).toUInt(&ok, hex ? 16 : 10);
    // No digits at all fails the conversion and ends here too. The range 0xD800 to 0xDFFF holds
    // UTF-16 surrogates, which are not characters on their own.
    if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return QString(QChar(0xFFFD));
    const char32_t c = code;
    // A code above 0xFFFF gives a string of two QChars, which is why a QString is returned and not
    // a QChar.
    return QString::fromUcs4(&c, 1);
}

// With MD_FLAG_NOHTML, tags in the source reach text() as ordinary text and are escaped there.
// Without it md4c would report HTML blocks, for which enterBlock and leaveBlock write nothing.
constexpr unsigned parserFlags = MD_FLAG_NOHTML | MD_FLAG_TABLES | MD_FLAG_STRIKETHROUGH |
                                 MD_FLAG_TASKLISTS | MD_FLAG_PERMISSIVEURLAUTOLINKS;

// The blocks of one text stretch as rich text. Code blocks in it (indented,
// or fenced inside a list or a quote) stay in the text, on the code band.
struct Renderer {
    QString html;
    // The closing tags of the open spans, innermost last; empty for a span that
    // wrote none. md4c leaves a span open now and then (an emphasis whose closer
    // sits in a link target): each block closes what was opened in it.
    QList<const char16_t *> spans;
    QList<qsizetype> spanBases; // per open block, the spans open before it
    // One entry per open table cell, true for a heading cell: pushed on entering, taken off on
    // leaving to pick the matching closing tag.
    QList<bool> cellHeads;

    // md4c gives a pointer and a length in bytes, with no terminating NUL to rely on.
    QString decoded(const MD_CHAR *text, MD_SIZE size) const
    {
        return QString::fromUtf8(text, size);
    }

    // Puts a link target together from the parts md4c splits it into. The result is not escaped
    // for HTML: whoever writes it out must do that.
    QString attribute(const MD_ATTRIBUTE &attribute) const
    {
        QString value;
        if (!attribute.text)
            return value;
        // The offsets have one more entry than there are parts, and that last one equals the
        // attribute's size. It ends the loop, and it makes reading entry i + 1 valid for the last
        // part.
        for (int i = 0; attribute.substr_offsets[i] < attribute.size; ++i) {
            const MD_OFFSET from = attribute.substr_offsets[i];
            const MD_SIZE size = attribute.substr_offsets[i + 1] - from;
            const QString part = decoded(attribute.text + from, size);
            switch (attribute.substr_types[i]) {
            case MD_TEXT_NULLCHAR:
                value += QChar(0xFFFD);
                break;
            case MD_TEXT_ENTITY:
                value += part.startsWith(u"&#") ? numericReference(part) : part;
                break;
            default:
                value += part;
            }
        }
        return value;
    }

    void enterBlock(MD_BLOCKTYPE type, void *detail)
    {
        // Recorded for every block, even those that write no tag, because leaveBlock takes one
        // entry off for every block.
        spanBases.append(spans.size());
        switch (type) {
        case MD_BLOCK_DOC:
            break;
        case MD_BLOCK_QUOTE:
            html += u"<blockquote>";
            break;
        case MD_BLOCK_UL:
            html += u"<ul>";
            break;
        case MD_BLOCK_OL:
            html += u"<ol start=\"%1\">"_s.arg(static_cast<MD_BLOCK_OL_DETAIL *>(detail)->start);
            break;
        case MD_BLOCK_LI: {
            html += u"<li>";
            const auto *li = static_cast<MD_BLOCK_LI_DETAIL *>(detail);
            // U+2610 is an empty box and U+2611 a ticked one: "[ ]" gives the first, "[x]" the
            // second.
            if (li->is_task)
                html += li->task_mark == ' ' ? u"\u2610 " : u"\u2611 ";
            break;
        }
        case MD_BLOCK_HR:
            html += u"<hr />";
            break;
        case MD_BLOCK_H:
            html += u"<h%1>"_s.arg(static_cast<MD_BLOCK_H_DETAIL *>(detail)->level);
            break;
        case MD_BLOCK_CODE:
            html += u"<pre><code>";
            break;
        case MD_BLOCK_HTML: // not made: raw HTML is off
            break;
        case MD_BLOCK_P:
            html += u"<p>";
            break;
        case MD_BLOCK_TABLE:
            // The reader puts a table flush below a list: the margin keeps a blank's gap.
            html += u"<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\" "
                    u"style=\"margin-top:12px\">";
            break;
        case MD_BLOCK_THEAD:
        case MD_BLOCK_TBODY:
            break;
        case MD_BLOCK_TR:
            html += u"<tr>";
            break;
        case MD_BLOCK_TH:
        case MD_BLOCK_TD: {
            const bool head = type == MD_BLOCK_TH;
            cellHeads.append(head);
            // The tag stays open here, so that the alignment can still be added as an attribute
            // before the closing bracket.
            html += head ? u"<th" : u"<td";
            switch (static_cast<MD_BLOCK_TD_DETAIL *>(detail)->align) {
            case MD_ALIGN_LEFT:
                html += u" align=\"left\"";
                break;
            case MD_ALIGN_CENTER:
                html += u" align=\"center\"";
                break;
            case MD_ALIGN_RIGHT:
                html += u" align=\"right\"";
                break;
            default:
                break;
            }
            html += u'>';
            break;
        }
        }
    }

    void leaveBlock(MD_BLOCKTYPE type, void *detail)
    {
        // Must come before the block's own closing tag, or a span left open would end outside the
        // block it began in.
        closeSpansOfBlock();
        switch (type) {
        case MD_BLOCK_DOC:
        case MD_BLOCK_HR:
        case MD_BLOCK_HTML:
        case MD_BLOCK_THEAD:
        case MD_BLOCK_TBODY:
            break;
        case MD_BLOCK_QUOTE:
            html += u"</blockquote>";
            break;
        case MD_BLOCK_UL:
            html += u"</ul>";
            break;
        case MD_BLOCK_OL:
            html += u"</ol>";
            break;
        case MD_BLOCK_LI:
            html += u"</li>";
            break;
        case MD_BLOCK_H:
            html += u"</h%1>"_s.arg(static_cast<MD_BLOCK_H_DETAIL *>(detail)->level);
            break;
        case MD_BLOCK_CODE:
            html += u"</code></pre>";
            break;
        case MD_BLOCK_P:
            html += u"</p>";
            break;
        case MD_BLOCK_TABLE:
            html += u"</table>";
            break;
        case MD_BLOCK_TR:
            html += u"</tr>";
            break;
        case MD_BLOCK_TH:
        case MD_BLOCK_TD:
            html += cellHeads.takeLast() ? u"</th>" : u"</td>";
            break;
        }
    }

    // Adds exactly one entry to spans whatever the type, since leaveSpan takes one off without
    // looking at the type. The pointers are to string literals, so they stay valid.
    void enterSpan(MD_SPANTYPE type, void *detail)
    {
        const char16_t *closing = u"";
        switch (type) {
        case MD_SPAN_EM:
            html += u"<i>";
            closing = u"</i>";
            break;
        case MD_SPAN_STRONG:
            html += u"<b>";
            closing = u"</b>";
            break;
        case MD_SPAN_CODE:
            html += u"<code>";
            closing = u"</code>";
            break;
        case MD_SPAN_DEL:
            html += u"<s>";
            closing = u"</s>";
            break;
        case MD_SPAN_A:
        case MD_SPAN_IMG: {
            // An image shows its description, linked like a link: nothing is loaded.
            const MD_ATTRIBUTE &target = type == MD_SPAN_A
                                             ? static_cast<MD_SPAN_A_DETAIL *>(detail)->href
                                             : static_cast<MD_SPAN_IMG_DETAIL *>(detail)->src;
            // When the target is refused, or a link is already open, closing stays empty: the
            // link's text or the image's description still appears, only without an anchor.
            const QUrl url(attribute(target), QUrl::TolerantMode);
            // Inside another link, a second <a> would nest: keep the outer one.
            if (isAllowedLinkUrl(url) && !inLink()) {
                html += u"<a href=\"";
                // Percent-encoding leaves the ampersands of a query as they are, so the address
                // still has to be escaped for the attribute.
                appendEscaped(html, url.toString(QUrl::FullyEncoded));
                html += u"\">";
                closing = u"</a>";
            }
            break;
        }
        default:
            break;
        }
        spans.append(closing);
    }

    bool inLink() const
    {
        // In "</a>" the character at index 2 is the tag's letter, and no other closing tag used
        // here has an "a" there. The test of index 0 comes first because an empty string has no
        // index 2 to read.
        return std::any_of(spans.begin(), spans.end(), [](const char16_t *closing) {
            return closing[0] && closing[2] == u'a';
        });
    }

    void leaveSpan()
    {
        // Only looks at the base and leaves it in place for closeSpansOfBlock. A span opened
        // before the current block is not closed from inside it.
        const qsizetype base = spanBases.isEmpty() ? 0 : spanBases.last();
        if (spans.size() > base)
            html += spans.takeLast();
    }

    void closeSpansOfBlock()
    {
        // Taking from the end closes the innermost span first: with base 0 and "</b>", "</i>"
        // still open, it writes "</i></b>".
        const qsizetype base = spanBases.isEmpty() ? 0 : spanBases.takeLast();
        while (spans.size() > base)
            html += spans.takeLast();
    }

    // Takes the text inside blocks and spans, code included. A soft break, a mere line end in the
    // source, becomes a space, while a hard one becomes a line break.
    void text(MD_TEXTTYPE type, const MD_CHAR *text, MD_SIZE size)
    {
        switch (type) {
        case MD_TEXT_NULLCHAR:
            html += QChar(0xFFFD);
            return;
        case MD_TEXT_BR:
            html += u"<br />";
            return;
        case MD_TEXT_SOFTBR:
            html += u' ';
            return;
        case MD_TEXT_ENTITY: {
            const QString entity = decoded(text, size);
            // A decoded character has to be escaped again: "&#60;" gives "<", which would
            // otherwise begin a tag.
            if (entity.startsWith(u"&#"))
                appendEscaped(html, numericReference(entity));
            else
                html += entity; // a name: &, letters and digits, ';'
            return;
        }
        default:
            appendEscaped(html, decoded(text, size));
        }
    }
};

} // namespace

namespace {

QString renderText(QStringView markdown)
{
    Renderer renderer;
    // The buffer must live until md_parse returns, because the callbacks receive pointers into it.
    const QByteArray utf8 = markdown.toUtf8();
    // Zeroed, so that the optional callbacks not set below are null.
    MD_PARSER parser{};
    parser.abi_version = 0;
    parser.flags = parserFlags;
    // md4c takes plain function pointers, so the lambdas capture nothing and find the Renderer
    // through the user pointer. Returning 0 lets the parse go on; any other value would abort it.
    parser.enter_block = [](MD_BLOCKTYPE type, void *detail, void *user) {
        static_cast<Renderer *>(user)->enterBlock(type, detail);
        return 0;
    };
    parser.leave_block = [](MD_BLOCKTYPE type, void *detail, void *user) {
        static_cast<Renderer *>(user)->leaveBlock(type, detail);
        return 0;
    };
    parser.enter_span = [](MD_SPANTYPE type, void *detail, void *user) {
        static_cast<Renderer *>(user)->enterSpan(type, detail);
        return 0;
    };
    parser.leave_span = [](MD_SPANTYPE, void *, void *user) {
        static_cast<Renderer *>(user)->leaveSpan();
        return 0;
    };
    parser.text = [](MD_TEXTTYPE type, const MD_CHAR *text, MD_SIZE size, void *user) {
        static_cast<Renderer *>(user)->text(type, text, size);
        return 0;
    };
    if (md_parse(utf8.constData(), MD_SIZE(utf8.size()), &parser, &renderer) != 0) {
        // Only running out of memory stops md4c: show the text as written.
        QString plain;
        // Starts from the source in a fresh string, dropping whatever the renderer had written so
        // far, which may have tags still open. The pre-wrap style keeps the line breaks and
        // spaces.
        appendEscaped(plain, markdown);
        return u"<p style=\"white-space:pre-wrap\">"_s + plain + u"</p>"_s;
    }
    return renderer.html;
}

// A code block's lines as written, each ending in a line break but the last.
QString codeOf(QStringView lines)
{
    QString code = lines.toString();
    if (code.contains(u'\r')) {
        // The pairs go first: replacing single carriage returns first would turn each pair into
        // two line breaks.
        code.replace(u"\r\n"_s, u"\n"_s);
        code.replace(u'\r', u'\n');
    }
    code.replace(QChar(0), QChar(0xFFFD));
    // A closed fence's stretch runs up to its closing line, so it includes the break before that
    // line. Only one is removed: "a\n\n" keeps the blank line as "a\n".
    if (code.endsWith(u'\n'))
        code.chop(1);
    return code;
}

// The first word of a fence's info string, its backslash escapes and numeric
// references read as CommonMark reads them.
QString languageOf(QStringView info)
{
    // The blanks before the word are dropped, and the word ends at the first space or tab: "  js
    // title" gives "js". An empty info string gives an empty language.
    info = info.trimmed();
    qsizetype end = 0;
    while (end < info.size() && info[end] != u' ' && info[end] != u'\t')
        ++end;
    const QStringView word = info.first(end);
    QString language;
    for (qsizetype i = 0; i < word.size(); ++i) {
        const QChar c = word[i];
        // CommonMark's ASCII punctuation, which is Unicode's punctuation and symbols.
        if (c == u'\\' && i + 1 < word.size() && word[i + 1].unicode() < 0x80 &&
            (word[i + 1].isPunct() || word[i + 1].isSymbol())) {
            // Skips the backslash and takes the next character as it is, so "c\+\+" gives "c++". A
            // backslash before a letter, or at the end of the word, is kept.
            language += word[++i];
        } else if (c == u'&' && i + 2 < word.size() && word[i + 1] == u'#') {
            // In "c&#43;&#43;" the first reference runs from index 1 to the semicolon at 5 and
            // gives "+". Setting i to 5 lets the loop go on at 6 with the second, for "c++" in
            // all.
            const qsizetype semicolon = word.indexOf(u';', i);
            const QString value =
                semicolon > 0 ? numericReference(word.sliced(i, semicolon - i + 1)) : QString();
            if (semicolon > 0 && value != QChar(0xFFFD)) {
                language += value;
                i = semicolon;
            } else {
                language += c;
            }
        } else {
            language += c == QChar(0) ? QChar(0xFFFD) : c;
        }
    }
    return language;
}

} // namespace

// The stretch holds positions, so markdown must be the same text it was found in. Only the fences
// formattedStretches cuts out become Code segments; other code blocks are rendered within the Text
// ones.
FormattedSegment renderFormattedStretch(QStringView markdown, const FormattedStretch &stretch)
{
    const QStringView source = markdown.sliced(stretch.start, stretch.length);
    if (stretch.kind == FormattedStretch::Code)
        return {FormattedSegment::Code, {}, codeOf(source), languageOf(stretch.info)};
    return {FormattedSegment::Text, renderText(source), {}, {}};
}

QList<FormattedSegment> renderFormattedMarkdown(QStringView markdown, qsizetype segmentLimit)
{
    QList<FormattedSegment> segments;
    for (const FormattedStretch &stretch : formattedStretches(markdown, segmentLimit))
        segments.append(renderFormattedStretch(markdown, stretch));
    return segments;
}

// Must choose kinds as renderFormattedStretch does. Given the same text and limit, entry i here is
// then the kind of segment i from renderFormattedMarkdown.
QList<FormattedSegment::Kind> formattedSegmentKinds(QStringView markdown, qsizetype segmentLimit)
{
    const QList<FormattedStretch> stretches = formattedStretches(markdown, segmentLimit);
    QList<FormattedSegment::Kind> kinds;
    kinds.reserve(stretches.size());
    for (const FormattedStretch &stretch : stretches)
        kinds.append(stretch.kind == FormattedStretch::Code ? FormattedSegment::Code
                                                            : FormattedSegment::Text);
    return kinds;
}

QString formattedShownText(const QString &richText)
{
    QTextDocument document;
    document.setHtml(richText);
    // The raw text keeps the document's own characters, such as paragraph separators and no-break
    // spaces, where toPlainText would replace them.
    return document.toRawText();
}
