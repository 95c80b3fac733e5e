#include "markdownparser.h"

#include "markdownrenderer.h"

#include <QUrl>

// Links, autolinks and bare URLs, and the targets they may open.
namespace markdown {

// The link's index in hrefs(), or -1 when the target may not become a link.
int Parser::addHref(const QString &target)
{
    const QUrl url(target, QUrl::TolerantMode);
    if (!isAllowedLinkUrl(url))
        return -1;
    m_hrefs.append(url.toString(QUrl::FullyEncoded));
    return int(m_hrefs.size() - 1);
}

// For a link that shows its own target: when the URL parser would open
// anything but what is shown, it is no link.
int Parser::addShownHref(QStringView prefix, QStringView shown)
{
    const QString written = percentEncodedShownUrl(prefix.toString() + shown.toString());
    const QUrl url(written, QUrl::StrictMode);
    if (!isAllowedLinkUrl(url))
        return -1;
    // The parser may only change the letter case of the scheme, host and escapes.
    const QString href = url.toString(QUrl::FullyEncoded);
    if (href.compare(written, Qt::CaseInsensitive) != 0)
        return -1;
    m_hrefs.append(href);
    return int(m_hrefs.size() - 1);
}

qsizetype Parser::handleCloseBracket(qsizetype pos)
{
    if (m_brackets.empty())
        return pos;
    const Bracket bracket = m_brackets.back();
    m_brackets.pop_back();
    std::optional<LinkTail> tail;
    if (pos + 1 < m_paragraph.size() && m_text[pos + 1] == u'(')
        tail = scanLinkTail(m_paragraph, pos + 1);
    if (!tail)
        return pos;

    flushText(pos);
    processEmphasis(bracket.delimiterBottom);
    const int href = addHref(tail->destination);
    Piece &start = m_pieces[size_t(bracket.piece)];
    start.kind = Piece::LinkStart;
    start.length = 0;
    start.extra = href;
    // A link never holds another: autolinks in its text show as text.
    for (size_t i = size_t(bracket.piece) + 1; i < m_pieces.size(); ++i) {
        if (m_pieces[i].kind == Piece::AutoLink)
            m_pieces[i].extra = -1;
    }
    addPiece(Piece::LinkEnd, pos, 0, href);
    // Every earlier opening bracket could only give a link around this one.
    m_brackets.clear();
    return m_textStart = tail->end;
}

qsizetype Parser::handleAutolink(qsizetype pos)
{
    const std::optional<Autolink> link = scanAutolink(m_paragraph, pos);
    if (!link)
        return pos;
    flushText(pos);
    const QStringView shown = m_text.sliced(pos + 1, link->end - pos - 2);
    addPiece(Piece::AutoLink, pos + 1, shown.size(),
             addShownHref(link->email ? u"mailto:" : u"", shown));
    return m_textStart = link->end;
}

qsizetype Parser::handleBareUrl(qsizetype pos)
{
    if (pos > 0 && !m_text[pos - 1].isSpace() && !QStringView(u"*_~(").contains(m_text[pos - 1]))
        return pos;
    const qsizetype length = scanBareUrl(m_paragraph, pos);
    if (length == 0)
        return pos;
    flushText(pos);
    addPiece(Piece::AutoLink, pos, length, addShownHref(u"", m_text.sliced(pos, length)));
    return m_textStart = pos + length;
}

} // namespace markdown
