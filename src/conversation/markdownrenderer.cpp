#include "markdownrenderer.h"

#include "markdownparser.h"

#include <QColor>
#include <QFontDatabase>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

void appendEscaped(QString &html, QStringView text)
{
    qsizetype runStart = 0;
    auto replace = [&](qsizetype at, QStringView replacement) {
        html += text.sliced(runStart, at - runStart);
        html += replacement;
        runStart = at + 1;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        switch (text[i].unicode()) {
        case u'&':
            replace(i, u"&amp;");
            break;
        case u'<':
            replace(i, u"&lt;");
            break;
        case u'>':
            replace(i, u"&gt;");
            break;
        case u'"':
            replace(i, u"&quot;");
            break;
        case u'\0':
            replace(i, u"\uFFFD");
            break;
        case u'\r':
            // The rich text reader would make a second line break of CR LF.
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                replace(i, {});
            break;
        default:
            break;
        }
    }
    html += text.sliced(runStart);
}

void appendLinkStart(QString &html, const QString &href)
{
    html += u"<a href=\"";
    appendEscaped(html, href);
    html += u"\">";
}

void appendTag(QString &html, char16_t tag, bool closing)
{
    html += closing ? u"</" : u"<";
    html += QChar(tag);
    html += u'>';
}

// What the rich text reader makes of appendEscaped's output, character for character.
void appendShown(QString &plain, QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\0')
            plain += QChar(0xFFFD);
        else if (c != u'\r')
            plain += c;
        else if (i + 1 == text.size() || text[i + 1] != u'\n')
            plain += u'\n'; // a lone CR breaks the line too
    }
}

struct Writer {
    QString out;
    void repeat(QChar c, int count)
    {
        for (int i = 0; i < count; ++i)
            out += c;
    }
};

// Writes the parser's pieces as rich text.
struct HtmlWriter : Writer {
    void text(QStringView text) { appendEscaped(out, text); }
    void code(QStringView text)
    {
        out += u"<code>";
        appendEscaped(out, text);
        out += u"</code>";
    }
    void tag(char16_t tag, bool closing) { appendTag(out, tag, closing); }
    void linkStart(const QString &href) { appendLinkStart(out, href); }
    void linkEnd() { out += u"</a>"; }
};

// Writes only what those pieces show, position for position.
struct PlainWriter : Writer {
    void text(QStringView text) { appendShown(out, text); }
    void code(QStringView text) { appendShown(out, text); }
    void tag(char16_t, bool) {}
    void linkStart(const QString &) {}
    void linkEnd() {}
};

// One walk for both writers, so that the shown text can never drift from the rich text.
template <typename Output> void writePieces(QStringView markdown, Output &writer)
{
    const markdown::Parser parser(markdown);
    for (const markdown::Piece &piece : parser.pieces()) {
        const QStringView source = markdown.sliced(piece.start, piece.length);
        switch (piece.kind) {
        case markdown::Piece::Text:
            writer.text(source);
            break;
        case markdown::Piece::Code:
            writer.code(source);
            break;
        case markdown::Piece::Delimiter: {
            const markdown::DelimiterRun &run = parser.delimiters()[size_t(piece.extra)];
            for (int p = run.firstClosed; p >= 0; p = parser.pairings()[size_t(p)].nextClosed)
                writer.tag(parser.pairings()[size_t(p)].tag, true);
            writer.repeat(run.character, run.length);
            for (int p = run.lastOpened; p >= 0; p = parser.pairings()[size_t(p)].nextOpened)
                writer.tag(parser.pairings()[size_t(p)].tag, false);
            break;
        }
        case markdown::Piece::LinkStart:
            if (piece.extra >= 0)
                writer.linkStart(parser.hrefs()[piece.extra]);
            break;
        case markdown::Piece::LinkEnd:
            if (piece.extra >= 0)
                writer.linkEnd();
            break;
        case markdown::Piece::AutoLink:
            if (piece.extra >= 0)
                writer.linkStart(parser.hrefs()[piece.extra]);
            writer.text(source);
            if (piece.extra >= 0)
                writer.linkEnd();
            break;
        }
    }
    writer.text(markdown.sliced(parser.parsedLength()));
}

} // namespace

QString renderInlineMarkdown(QStringView markdown)
{
    HtmlWriter writer;
    writer.out.reserve(markdown.size() + markdown.size() / 8 + 64);
    // pre-wrap keeps runs of blanks and every line break, and still wraps long lines.
    writer.out += u"<span style=\"white-space:pre-wrap\">";
    writePieces(markdown, writer);
    writer.out += u"</span>";
    return writer.out;
}

QString shownText(QStringView markdown)
{
    PlainWriter writer;
    writer.out.reserve(markdown.size());
    writePieces(markdown, writer);
    return writer.out;
}

bool isAllowedLinkUrl(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https")
        return !url.host().isEmpty();
    return scheme == u"mailto" && !url.path().isEmpty();
}

QString styleRenderedMarkdown(const QString &richText, const QColor &linkColor, double lineSpacing,
                              const QColor &codeBackground, const QColor &quoteColor)
{
    // Message text is escaped, so every "<a href=" and "<code>" in it is one of ours.
    QString body = richText;
    body.replace(u"<a href="_s,
                 u"<a style=\"color:%1\" href="_s.arg(linkColor.name(QColor::HexRgb)));
    if (codeBackground.isValid()) {
        // Qt's own <code> asks for Courier, which most Linux desktops lack and
        // replace with the body font: name the system's fixed-pitch family instead.
        const QString family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
        body.replace(u"<code>"_s,
                     u"<code style=\"font-family:'%1'; background-color:%2\">"_s.arg(
                         family.toHtmlEscaped(), codeBackground.name(QColor::HexArgb)));
    }
    const QString spacing =
        u"-qt-line-height-type:line-distance; line-height:%1px"_s.arg(lineSpacing, 0, 'f', 2);
    // The reader gives the div's spacing to its first block only: the blocks of
    // formatted text (the inline renderer makes none) each take it, so that a
    // nested list item is as close to the one before as any other.
    for (const QString &tag :
         {u"<p>"_s, u"<li>"_s, u"<h1>"_s, u"<h2>"_s, u"<h3>"_s, u"<h4>"_s, u"<h5>"_s, u"<h6>"_s}) {
        if (body.contains(tag))
            body.replace(tag, tag.chopped(1) + u" style=\""_s + spacing + u"\">"_s);
    }
    // Code in a list or a quote, or indented, is not a code row that scrolls:
    // it wraps rather than run past the edge. The inline renderer makes no <pre>.
    if (body.contains(u"<pre>"_s))
        body.replace(u"<pre>"_s, u"<pre style=\"white-space:pre-wrap\">"_s);
    // Rich text draws no bar beside a quote: its colour sets it apart.
    if (quoteColor.isValid() && body.contains(u"<blockquote>"_s))
        body.replace(u"<blockquote>"_s,
                     u"<blockquote style=\"color:%1\">"_s.arg(quoteColor.name(QColor::HexArgb)));
    return u"<div style=\"%1\">%2</div>"_s.arg(spacing, body);
}
