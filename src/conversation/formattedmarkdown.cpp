#include "formattedmarkdown.h"

#include "markdownrenderer.h"

#include <QTextDocument>
#include <QUrl>

#include <md4c.h>

#include <algorithm>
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

struct Renderer {
    qsizetype limit = 0;
    QList<FormattedSegment> segments;
    QString html;        // the text segment being written
    int depth = 0;       // blocks open, the document included
    bool inCode = false; // in a top-level code block
    FormattedSegment code;
    QList<bool> linkOpen; // per open link or image span: whether it became a link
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

    void flushText()
    {
        if (html.isEmpty())
            return;
        segments.append({FormattedSegment::Text, html, {}, {}});
        html.clear();
    }

    void enterBlock(MD_BLOCKTYPE type, void *detail)
    {
        ++depth;
        const bool topLevel = depth == 2;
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
                flushText();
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
        const bool topLevel = depth == 2;
        --depth;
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
                segments.append(std::move(code));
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
        // A long text is cut between top-level blocks.
        if (topLevel && html.size() >= limit)
            flushText();
    }

    void enterSpan(MD_SPANTYPE type, void *detail)
    {
        switch (type) {
        case MD_SPAN_EM:
            html += u"<i>";
            break;
        case MD_SPAN_STRONG:
            html += u"<b>";
            break;
        case MD_SPAN_CODE:
            html += u"<code>";
            break;
        case MD_SPAN_DEL:
            html += u"<s>";
            break;
        case MD_SPAN_A:
        case MD_SPAN_IMG: {
            // An image shows its description, linked like a link: nothing is loaded.
            const MD_ATTRIBUTE &target = type == MD_SPAN_A
                                             ? static_cast<MD_SPAN_A_DETAIL *>(detail)->href
                                             : static_cast<MD_SPAN_IMG_DETAIL *>(detail)->src;
            const QString href = attribute(target);
            const QUrl url(href, QUrl::TolerantMode);
            const bool allowed = isAllowedLinkUrl(url);
            // Inside another link, a second <a> would nest: keep the outer one.
            const bool nested = linkOpen.contains(true);
            linkOpen.append(allowed && !nested);
            if (allowed && !nested) {
                html += u"<a href=\"";
                appendEscaped(html, url.toString(QUrl::FullyEncoded));
                html += u"\">";
            }
            break;
        }
        default:
            break;
        }
    }

    void leaveSpan(MD_SPANTYPE type)
    {
        switch (type) {
        case MD_SPAN_EM:
            html += u"</i>";
            break;
        case MD_SPAN_STRONG:
            html += u"</b>";
            break;
        case MD_SPAN_CODE:
            html += u"</code>";
            break;
        case MD_SPAN_DEL:
            html += u"</s>";
            break;
        case MD_SPAN_A:
        case MD_SPAN_IMG:
            if (!linkOpen.isEmpty() && linkOpen.takeLast())
                html += u"</a>";
            break;
        default:
            break;
        }
    }

    void text(MD_TEXTTYPE type, const MD_CHAR *text, MD_SIZE size)
    {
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
    renderer.limit = segmentLimit;
    const QByteArray utf8 = markdown.toUtf8();
    renderer.sourceBegin = utf8.constData();
    renderer.sourceEnd = utf8.constData() + utf8.size();
    MD_PARSER parser{};
    parser.abi_version = 0;
    parser.flags = MD_FLAG_NOHTML | MD_FLAG_TABLES | MD_FLAG_STRIKETHROUGH | MD_FLAG_TASKLISTS |
                   MD_FLAG_PERMISSIVEURLAUTOLINKS;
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
    parser.leave_span = [](MD_SPANTYPE type, void *, void *user) {
        static_cast<Renderer *>(user)->leaveSpan(type);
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
    renderer.flushText();
    if (renderer.segments.isEmpty())
        renderer.segments.append(FormattedSegment{});
    return renderer.segments;
}

QString formattedShownText(const QString &richText)
{
    QTextDocument document;
    document.setHtml(richText);
    return document.toRawText();
}
