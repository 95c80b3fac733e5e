#include "formattedmarkdown.h"

#include "markdownrenderer.h"

#include <QTextDocument>
#include <QUrl>

#include <md4c.h>

#include <algorithm>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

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
    const bool hex = entity.size() > 3 && (entity[2] == u'x' || entity[2] == u'X');
    bool ok = false;
    const uint code =
        entity.sliced(hex ? 3 : 2, entity.size() - (hex ? 4 : 3)).toUInt(&ok, hex ? 16 : 10);
    if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return QString(QChar(0xFFFD));
    const char32_t c = code;
    return QString::fromUcs4(&c, 1);
}

// Where a reply's segments end; shared by the renderer and the count, so that
// both always agree. A text segment ends before a top-level code block and
// after the top-level block that brings its text to the limit.
struct Cutter {
    qsizetype limit = 0;
    int depth = 0;      // blocks open, the document included
    bool open = false;  // the text segment has a block
    qsizetype size = 0; // its text so far, in UTF-8 bytes
    bool inCode = false;
    QList<FormattedSegment::Kind> kinds;

    void enter(MD_BLOCKTYPE type)
    {
        ++depth;
        if (type == MD_BLOCK_DOC)
            return;
        if (depth == 2 && type == MD_BLOCK_CODE) {
            endText();
            inCode = true;
        } else {
            open = true;
        }
    }
    void leave(MD_BLOCKTYPE type)
    {
        const bool topLevel = depth == 2;
        --depth;
        if (topLevel && type == MD_BLOCK_CODE) {
            inCode = false;
            kinds.append(FormattedSegment::Code);
        } else if (topLevel && size >= limit) {
            endText();
        }
    }
    void text(MD_SIZE bytes)
    {
        if (!inCode)
            size += qsizetype(bytes);
    }
    void endText()
    {
        if (open)
            kinds.append(FormattedSegment::Text);
        open = false;
        size = 0;
    }
    void finish()
    {
        endText();
        if (kinds.isEmpty())
            kinds.append(FormattedSegment::Text);
    }
};

constexpr unsigned parserFlags = MD_FLAG_NOHTML | MD_FLAG_TABLES | MD_FLAG_STRIKETHROUGH |
                                 MD_FLAG_TASKLISTS | MD_FLAG_PERMISSIVEURLAUTOLINKS;

struct Renderer {
    Cutter cutter;
    QList<FormattedSegment> segments;
    QString html;        // the text segment being written
    bool inCode = false; // in a top-level code block
    FormattedSegment code;
    // The closing tags of the open spans, innermost last; empty for a span that
    // wrote none. md4c leaves a span open now and then (an emphasis whose closer
    // sits in a link target): each block closes what was opened in it.
    QList<const char16_t *> spans;
    QList<qsizetype> spanBases; // per open block, the spans open before it
    QList<bool> cellHeads;
    const char *sourceBegin = nullptr;
    const char *sourceEnd = nullptr;
    qsizetype pendingIndent = -1; // a code line's indent, in columns, as md4c gives it

    QString decoded(const MD_CHAR *text, MD_SIZE size) const
    {
        return QString::fromUtf8(text, size);
    }

    QString attribute(const MD_ATTRIBUTE &attribute) const
    {
        QString value;
        if (!attribute.text)
            return value;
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

    // Takes the segments the cutter ended.
    void sync()
    {
        while (segments.size() < cutter.kinds.size()) {
            if (cutter.kinds[segments.size()] == FormattedSegment::Code) {
                segments.append(std::move(code));
            } else {
                segments.append({FormattedSegment::Text, html, {}, {}});
                html.clear();
            }
        }
    }

    void enterBlock(MD_BLOCKTYPE type, void *detail)
    {
        spanBases.append(spans.size());
        cutter.enter(type);
        sync();
        const bool topLevel = cutter.depth == 2;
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
            if (topLevel) {
                inCode = true;
                code = {FormattedSegment::Code, {}, {}, {}};
                code.language = attribute(static_cast<MD_BLOCK_CODE_DETAIL *>(detail)->lang);
            } else {
                html += u"<pre><code>";
            }
            break;
        case MD_BLOCK_HTML: // not made: raw HTML is off
            break;
        case MD_BLOCK_P:
            html += u"<p>";
            break;
        case MD_BLOCK_TABLE:
            html += u"<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\">";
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
        closeSpansOfBlock();
        const bool topLevel = cutter.depth == 2;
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
            if (topLevel) {
                if (pendingIndent >= 0)
                    code.code += QString(std::exchange(pendingIndent, -1), u' ');
                inCode = false;
                if (code.code.endsWith(u'\n'))
                    code.code.chop(1);
            } else {
                if (pendingIndent >= 0)
                    html += QString(std::exchange(pendingIndent, -1), u' ');
                html += u"</code></pre>";
            }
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
        cutter.leave(type);
        sync();
    }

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
            const QUrl url(attribute(target), QUrl::TolerantMode);
            // Inside another link, a second <a> would nest: keep the outer one.
            if (isAllowedLinkUrl(url) && !inLink()) {
                html += u"<a href=\"";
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
        return std::any_of(spans.begin(), spans.end(), [](const char16_t *closing) {
            return closing[0] && closing[2] == u'a';
        });
    }

    void leaveSpan()
    {
        const qsizetype base = spanBases.isEmpty() ? 0 : spanBases.last();
        if (spans.size() > base)
            html += spans.takeLast();
    }

    void closeSpansOfBlock()
    {
        const qsizetype base = spanBases.isEmpty() ? 0 : spanBases.takeLast();
        while (spans.size() > base)
            html += spans.takeLast();
    }

    void text(MD_TEXTTYPE type, const MD_CHAR *text, MD_SIZE size)
    {
        cutter.text(size);
        QString &out = inCode ? code.code : html;
        switch (type) {
        case MD_TEXT_NULLCHAR:
            out += QChar(0xFFFD);
            return;
        case MD_TEXT_BR:
            out += inCode ? u"\n" : u"<br />";
            return;
        case MD_TEXT_SOFTBR:
            out += inCode ? u'\n' : u' ';
            return;
        case MD_TEXT_ENTITY: {
            const QString entity = decoded(text, size);
            const QString value = entity.startsWith(u"&#") ? numericReference(entity) : entity;
            if (inCode)
                out += value;
            else if (entity.startsWith(u"&#"))
                appendEscaped(out, value);
            else
                out += entity; // a name: &, letters and digits, ';'
            return;
        }
        default:
            break;
        }
        const bool inSource = text >= sourceBegin && text < sourceEnd;
        if (inCode && !inSource &&
            std::all_of(text, text + size, [](char c) { return c == ' '; })) {
            // md4c writes a code line's indent as spaces of its own: keep it until
            // the line's text shows whether the source had tabs there.
            pendingIndent = std::max<qsizetype>(pendingIndent, 0) + qsizetype(size);
            return;
        }
        if (inCode && pendingIndent >= 0)
            out += inSource ? indentBefore(text) : QString(std::exchange(pendingIndent, -1), u' ');
        const QString part = decoded(text, size);
        if (inCode)
            out += part;
        else
            appendEscaped(out, part);
    }

    // The source's own blanks before a code line's text when they are the indent
    // md4c gave (a fence at the margin), else that many spaces.
    QString indentBefore(const char *text)
    {
        const qsizetype columns = std::exchange(pendingIndent, -1);
        const char *lineStart = text;
        while (lineStart > sourceBegin && lineStart[-1] != '\n')
            --lineStart;
        qsizetype width = 0;
        for (const char *c = lineStart; c < text; ++c) {
            if (*c == '\t')
                width += 4 - width % 4;
            else if (*c == ' ')
                ++width;
            else
                return QString(columns, u' ');
        }
        return width == columns ? QString::fromLatin1(lineStart, text - lineStart)
                                : QString(columns, u' ');
    }
};

} // namespace

QList<FormattedSegment> renderFormattedMarkdown(QStringView markdown, qsizetype segmentLimit)
{
    Renderer renderer;
    renderer.cutter.limit = segmentLimit;
    const QByteArray utf8 = markdown.toUtf8();
    renderer.sourceBegin = utf8.constData();
    renderer.sourceEnd = utf8.constData() + utf8.size();
    MD_PARSER parser{};
    parser.abi_version = 0;
    parser.flags = parserFlags;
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
        appendEscaped(plain, markdown);
        return {{FormattedSegment::Text,
                 u"<p style=\"white-space:pre-wrap\">"_s + plain + u"</p>"_s,
                 {},
                 {}}};
    }
    renderer.cutter.finish();
    renderer.sync();
    return renderer.segments;
}

namespace {

// A fence that opens a code block: three or more backticks or tildes, and no
// backtick in a backtick fence's info string. Gives the fence's length, or 0.
qsizetype fenceAt(QStringView line)
{
    if (line.isEmpty() || (line[0] != u'`' && line[0] != u'~'))
        return 0;
    qsizetype length = 0;
    while (length < line.size() && line[length] == line[0])
        ++length;
    if (length < 3 || (line[0] == u'`' && line.sliced(length).contains(u'`')))
        return 0;
    return length;
}

// No character that could start code or a table, and no line indented four or
// more: the replies that are prose.
bool isPlainProse(QStringView text)
{
    // A vectorised search each: far faster than one loop looking at every character.
    for (const char16_t c : {u'`', u'~', u'\t', u'\0', u'|', u'[', u'\r'}) {
        if (text.contains(QChar(c)))
            return false;
    }
    if (text.startsWith(u"    "))
        return false;
    for (qsizetype at = text.indexOf(u'\n'); at >= 0; at = text.indexOf(u'\n', at + 1)) {
        if (text.sliced(at + 1).startsWith(u"    "))
            return false;
    }
    return true;
}

// Three backticks or tildes in a row somewhere in the line.
bool hasFenceRun(QStringView line)
{
    if (!line.contains(u'`') && !line.contains(u'~'))
        return false;
    qsizetype run = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const bool mark = line[i] == u'`' || line[i] == u'~';
        run = mark && i > 0 && line[i - 1] == line[i] ? run + 1 : mark ? 1 : 0;
        if (run >= 3)
            return true;
    }
    return false;
}

// The segments of the common reply without parsing: top-level code blocks are
// then only fences at the margin, since any other way to a code block starts a
// line with blanks. Nothing, when the reply may hold anything else that decides
// (an indented line, a fence not at the margin, a link definition, which makes
// no block, a table, or text enough to be cut).
std::optional<QList<FormattedSegment::Kind>> quickKinds(QStringView markdown, qsizetype limit)
{
    // md4c's text is never longer than the source, but for U+FFFD in place of NUL
    // and blanks for tabs.
    if (markdown.contains(QChar(0)))
        return std::nullopt;
    if (markdown.size() * 3 >= limit) {
        qsizetype bytes = 0; // UTF-8, a surrogate pair counted as six
        for (const QChar c : markdown)
            bytes += c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 ? 2 : 3;
        if (bytes >= limit)
            return std::nullopt;
    }
    if (isPlainProse(markdown))
        return QList<FormattedSegment::Kind>{FormattedSegment::Text};
    QList<FormattedSegment::Kind> kinds;
    bool textOpen = false;
    QChar fenceChar;
    qsizetype fenceLength = 0; // of the open fence, 0 outside one
    for (QStringView line : markdown.tokenize(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.contains(u'\r'))
            return std::nullopt; // a lone CR ends a line too
        if (fenceLength > 0) {
            // Code, until a fence as long with at most three spaces before it and
            // only spaces after it.
            qsizetype at = 0;
            while (at < line.size() && line[at] == u' ')
                ++at;
            if (at <= 3 && at < line.size() && line[at] == fenceChar) {
                qsizetype end = at;
                while (end < line.size() && line[end] == fenceChar)
                    ++end;
                qsizetype after = end;
                while (after < line.size() && line[after] == u' ')
                    ++after;
                if (end - at >= fenceLength && after == line.size())
                    fenceLength = 0;
                else if (after < line.size() && line[after].unicode() < 0x20)
                    return std::nullopt; // tabs and other controls: parsers differ there
            }
            continue;
        }
        // A tab may stand for blanks enough to make code, or text longer than the source.
        if (line.contains(u'\t'))
            return std::nullopt;
        qsizetype indent = 0;
        while (indent < line.size() && line[indent] == u' ') {
            if (indent >= 3)
                return std::nullopt; // deep indents: leave them to the parser
            ++indent;
        }
        const QStringView rest = line.sliced(indent);
        if (rest.isEmpty())
            continue;
        // A table runs on over a fence line; a definition makes no block.
        if (rest[0] == u'[' || rest.contains(u'|'))
            return std::nullopt;
        const qsizetype fence = fenceAt(rest);
        // A fence in a quote or a list item, or after blanks, is the parser's to judge.
        if ((fence > 0 && indent > 0) || (fence == 0 && hasFenceRun(line)))
            return std::nullopt;
        if (fence > 0) {
            if (textOpen)
                kinds.append(FormattedSegment::Text);
            textOpen = false;
            kinds.append(FormattedSegment::Code);
            fenceChar = rest[0];
            fenceLength = fence;
            continue;
        }
        textOpen = true;
    }
    if (textOpen || kinds.isEmpty())
        kinds.append(FormattedSegment::Text);
    return kinds;
}

} // namespace

QList<FormattedSegment::Kind> formattedSegmentKinds(QStringView markdown, qsizetype segmentLimit)
{
    Cutter cutter;
    cutter.limit = segmentLimit;
    if (std::optional<QList<FormattedSegment::Kind>> kinds = quickKinds(markdown, segmentLimit))
        return *kinds;
    const QByteArray utf8 = markdown.toUtf8();
    MD_PARSER parser{};
    parser.abi_version = 0;
    parser.flags = parserFlags;
    parser.enter_block = [](MD_BLOCKTYPE type, void *, void *user) {
        static_cast<Cutter *>(user)->enter(type);
        return 0;
    };
    parser.leave_block = [](MD_BLOCKTYPE type, void *, void *user) {
        static_cast<Cutter *>(user)->leave(type);
        return 0;
    };
    parser.enter_span = [](MD_SPANTYPE, void *, void *) { return 0; };
    parser.leave_span = [](MD_SPANTYPE, void *, void *) { return 0; };
    parser.text = [](MD_TEXTTYPE, const MD_CHAR *, MD_SIZE size, void *user) {
        static_cast<Cutter *>(user)->text(size);
        return 0;
    };
    if (md_parse(utf8.constData(), MD_SIZE(utf8.size()), &parser, &cutter) != 0)
        return {FormattedSegment::Text};
    cutter.finish();
    return cutter.kinds;
}

QString formattedShownText(const QString &richText)
{
    QTextDocument document;
    document.setHtml(richText);
    return document.toRawText();
}
