#include "markdownparser.h"

#include "markdownrenderer.h"

#include <QUrl>

#include <array>

namespace markdown {

namespace {

char32_t codePointBefore(QStringView text, qsizetype pos)
{
    const QChar c = text[pos - 1];
    if (c.isLowSurrogate() && pos >= 2 && text[pos - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(text[pos - 2], c);
    return c.unicode();
}

char32_t codePointAt(QStringView text, qsizetype pos)
{
    const QChar c = text[pos];
    if (c.isHighSurrogate() && pos + 1 < text.size() && text[pos + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[pos + 1]);
    return c.unicode();
}

bool isPunctuation(char32_t c) { return QChar::isPunct(c) || QChar::isSymbol(c); }

} // namespace

Parser::Parser(QStringView text) : m_text(text) { parse(); }

void Parser::parse()
{
    const qsizetype size = m_text.size();
    qsizetype pos = 0;
    while (pos < size) {
        qsizetype next = pos; // unchanged: the character is plain text
        switch (m_text[pos].unicode()) {
        case u'\\':
            if (pos + 1 < size && isAsciiPunctuation(m_text[pos + 1])) {
                flushText(pos);
                addPiece(Piece::Text, pos + 1, 1);
                next = m_textStart = pos + 2;
            }
            break;
        case u'`':
            next = handleBackticks(pos);
            break;
        case u'*':
        case u'_':
        case u'~':
            next = handleDelimiterRun(pos);
            break;
        case u'[':
            flushText(pos);
            m_brackets.push_back({int(m_pieces.size()), m_lastDelimiter});
            addPiece(Piece::Text, pos, 1);
            next = m_textStart = pos + 1;
            break;
        case u']':
            next = handleCloseBracket(pos);
            break;
        case u'<':
            next = handleAutolink(pos);
            break;
        case u'h':
        case u'H':
            next = handleBareUrl(pos);
            break;
        default:
            break;
        }
        pos = next > pos ? next : pos + 1;
    }
    flushText(size);
    processEmphasis(-1);
}

void Parser::flushText(qsizetype end)
{
    if (end > m_textStart)
        addPiece(Piece::Text, m_textStart, end - m_textStart);
    m_textStart = end;
}

void Parser::addPiece(Piece::Kind kind, qsizetype start, qsizetype length, int extra)
{
    m_pieces.push_back(Piece{kind, extra, start, length});
}

// The link's index in hrefs(), or -1 when the target may not become a link.
int Parser::addHref(const QString &target)
{
    const QUrl url(target, QUrl::TolerantMode);
    if (!isAllowedLinkUrl(url))
        return -1;
    m_hrefs.append(url.toString(QUrl::FullyEncoded));
    return int(m_hrefs.size() - 1);
}

qsizetype Parser::handleBackticks(qsizetype pos)
{
    const qsizetype length = backtickRunLength(m_text, pos);
    const qsizetype afterRun = pos + length;
    // Fences stay literal; a length known to have no closer ahead is not searched again.
    if (isFenceRun(m_text, pos, length) || m_unclosedBacktickRuns.contains(length))
        return afterRun;
    qsizetype closer = afterRun;
    for (;;) {
        closer = m_text.indexOf(u'`', closer);
        if (closer < 0) {
            m_unclosedBacktickRuns.insert(length);
            return afterRun;
        }
        const qsizetype closerLength = backtickRunLength(m_text, closer);
        if (closerLength == length && !isFenceRun(m_text, closer, closerLength))
            break;
        closer += closerLength;
    }
    qsizetype start = afterRun;
    qsizetype end = closer;
    const QStringView content = m_text.sliced(start, end - start);
    if (content.size() >= 2 && content.front() == u' ' && content.back() == u' ' &&
        content.count(u' ') != content.size()) {
        ++start;
        --end;
    }
    flushText(pos);
    addPiece(Piece::Code, start, end - start);
    return m_textStart = closer + length;
}

qsizetype Parser::handleDelimiterRun(qsizetype pos)
{
    const QChar character = m_text[pos];
    qsizetype end = pos;
    while (end < m_text.size() && m_text[end] == character)
        ++end;
    const int length = int(std::min<qsizetype>(end - pos, 1 << 20));
    if (character == u'~' && length > 2)
        return end;

    const bool spaceBefore = pos == 0 || QChar::isSpace(codePointBefore(m_text, pos));
    const bool spaceAfter = end == m_text.size() || QChar::isSpace(codePointAt(m_text, end));
    const bool punctuationBefore = !spaceBefore && isPunctuation(codePointBefore(m_text, pos));
    const bool punctuationAfter = !spaceAfter && isPunctuation(codePointAt(m_text, end));
    const bool leftFlanking =
        !spaceAfter && (!punctuationAfter || spaceBefore || punctuationBefore);
    const bool rightFlanking =
        !spaceBefore && (!punctuationBefore || spaceAfter || punctuationAfter);
    bool canOpen = leftFlanking;
    bool canClose = rightFlanking;
    if (character == u'_') {
        canOpen = leftFlanking && (!rightFlanking || punctuationBefore);
        canClose = rightFlanking && (!leftFlanking || punctuationAfter);
    }
    if (!canOpen && !canClose)
        return end;

    flushText(pos);
    const int index = int(m_delimiters.size());
    DelimiterRun run;
    run.character = character;
    run.canOpen = canOpen;
    run.canClose = canClose;
    run.length = run.originalLength = length;
    run.previous = m_lastDelimiter;
    m_delimiters.push_back(run);
    if (m_lastDelimiter >= 0)
        m_delimiters[size_t(m_lastDelimiter)].next = index;
    m_lastDelimiter = index;
    addPiece(Piece::Delimiter, pos, end - pos, index);
    return m_textStart = end;
}

qsizetype Parser::handleCloseBracket(qsizetype pos)
{
    if (m_brackets.empty())
        return pos;
    const Bracket bracket = m_brackets.back();
    m_brackets.pop_back();
    std::optional<LinkTail> tail;
    if (pos + 1 < m_text.size() && m_text[pos + 1] == u'(')
        tail = scanLinkTail(m_text, pos + 1);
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
    const std::optional<Autolink> link = scanAutolink(m_text, pos);
    if (!link)
        return pos;
    flushText(pos);
    addPiece(Piece::AutoLink, pos + 1, link->end - pos - 2, addHref(link->href));
    return m_textStart = link->end;
}

qsizetype Parser::handleBareUrl(qsizetype pos)
{
    if (pos > 0 && !m_text[pos - 1].isSpace() && !QStringView(u"*_~(").contains(m_text[pos - 1]))
        return pos;
    const qsizetype length = scanBareUrl(m_text, pos);
    if (length == 0)
        return pos;
    flushText(pos);
    addPiece(Piece::AutoLink, pos, length, addHref(m_text.sliced(pos, length).toString()));
    return m_textStart = pos + length;
}

void Parser::removeDelimiter(int index)
{
    DelimiterRun &run = m_delimiters[size_t(index)];
    if (run.previous >= 0)
        m_delimiters[size_t(run.previous)].next = run.next;
    if (run.next >= 0)
        m_delimiters[size_t(run.next)].previous = run.previous;
    if (m_lastDelimiter == index)
        m_lastDelimiter = run.previous;
}

} // namespace markdown
