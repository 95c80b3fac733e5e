/*
 * Splits a text into pieces that refer to ranges of the source, paragraph by paragraph from left
 * to right. A handler gets the position of a special character and either flushes the plain text
 * pending before it, adds its piece and moves m_textStart past the construct, or leaves
 * m_textStart alone so that the characters stay plain text. Delimiter runs are also linked by
 * index into a list, which processEmphasis pairs when a link closes or the paragraph ends. The
 * tables come from a pool kept per thread and return to it with the parser's destruction.
 */
#include "markdownparser.h"

#include "markdownrenderer.h"

#include <QUrl>

#include <algorithm>

#include <array>

namespace markdown {

namespace {

// Needs pos > 0. A surrogate pair is read whole, so that an emoji before a delimiter is classed as
// a symbol, not as half a pair.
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

bool isPunctuation(char32_t c)
{
    // Symbols count as well: '+' or '$' beside a delimiter affects flanking just as a comma does.
    return QChar::isPunct(c) || QChar::isSymbol(c);
}

} // namespace

namespace {

// Tables larger than this go back to the system rather than wait for the next message.
constexpr size_t maxKeptStorageBytes = 64 << 20;

// Storage in use is out of the pool, so two parsers alive on one thread never share tables; being
// per thread, the pool needs no lock.
thread_local std::vector<std::unique_ptr<ParserStorage>> storagePool;

std::unique_ptr<ParserStorage> takeStorage()
{
    if (storagePool.empty())
        return std::make_unique<ParserStorage>();
    std::unique_ptr<ParserStorage> storage = std::move(storagePool.back());
    storagePool.pop_back();
    return storage;
}

void returnStorage(std::unique_ptr<ParserStorage> storage)
{
    // Capacity is what counts, not size: clear() below empties the vectors but keeps their memory.
    const size_t bytes = storage->pieces.capacity() * sizeof(Piece) +
                         storage->delimiters.capacity() * sizeof(DelimiterRun) +
                         storage->pairings.capacity() * sizeof(Pairing);
    if (bytes > maxKeptStorageBytes)
        return;
    storage->pieces.clear();
    storage->delimiters.clear();
    storage->pairings.clear();
    storagePool.push_back(std::move(storage));
}

} // namespace

// The table references bind into m_storage, which works because the class declares m_storage
// before them.
Parser::Parser(QStringView text)
    : m_text(text.first(std::min(text.size(), maxParsedLength))), m_storage(takeStorage()),
      m_pieces(m_storage->pieces), m_delimiters(m_storage->delimiters),
      m_pairings(m_storage->pairings)
{
    parse();
}

// References obtained from pieces(), delimiters() or pairings() must not be used after this: the
// tables are emptied for reuse or freed.
Parser::~Parser()
{
    returnStorage(std::move(m_storage));
}

void Parser::parse()
{
    // The blank lines between paragraphs stay in the text as they are.
    qsizetype start = skipBlankLines(m_text, 0);
    while (start < m_text.size()) {
        const qsizetype end = paragraphEnd(m_text, start);
        parseParagraph(start, end);
        start = skipBlankLines(m_text, end);
    }
    // Paragraphs do not flush their last plain text, so one piece may run on across blank lines;
    // this adds what is still pending at the end.
    flushText(m_text.size());
}

void Parser::parseParagraph(qsizetype start, qsizetype end)
{
    // The view starts at 0, not at start, so positions mean the same in m_text and m_paragraph.
    m_paragraph = m_text.first(end);
    qsizetype pos = start;
    while (pos < end) {
        qsizetype next = pos; // unchanged: the character is plain text
        switch (m_text[pos].unicode()) {
        case u'\\':
            if (pos + 1 < end && isAsciiPunctuation(m_text[pos + 1])) {
                // The backslash falls between two pieces and so is not shown: a\*b gives the
                // pieces "a", "*" and, later, "b".
                flushText(pos);
                addPiece(Piece::Text, pos + 1, 1);
                next = m_textStart = pos + 2;
            } else if (pos + 1 < end &&
                       (m_text[pos + 1] == u'\n' ||
                        (m_text[pos + 1] == u'\r' && pos + 2 < end && m_text[pos + 2] == u'\n'))) {
                // A hard line break: the break stays, the backslash goes.
                flushText(pos);
                next = m_textStart = pos + 1;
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
            // The bracket gets a piece of its own, whose index is noted before it is added, so
            // that handleCloseBracket can turn it into a LinkStart in place.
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
    // This also resets m_lastDelimiter to -1, so runs of the next paragraph cannot pair with runs
    // of this one.
    processEmphasis(-1);
    m_brackets.clear();
    m_unclosedBacktickRuns.clear();
}

void Parser::flushText(qsizetype end)
{
    if (end > m_textStart)
        addPiece(Piece::Text, m_textStart, end - m_textStart);
    m_textStart = end;
}

void Parser::addPiece(Piece::Kind kind, qsizetype start, qsizetype length, int extra)
{
    m_pieces.push_back(Piece{qint32(start), qint32(length), extra, kind});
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
        closer = m_paragraph.indexOf(u'`', closer);
        if (closer < 0) {
            m_unclosedBacktickRuns.insert(length);
            return afterRun;
        }
        const qsizetype closerLength = backtickRunLength(m_text, closer);
        if (closerLength == length && !isFenceRun(m_text, closer, closerLength))
            break;
        // Skips the whole run, so that part of a longer one cannot close the span: in `a``b` the
        // double run is content.
        closer += closerLength;
    }
    qsizetype start = afterRun;
    qsizetype end = closer;
    // A line ending counts as a blank here; one blank goes from each end when
    // both ends have one and the span is not blank only.
    const QStringView content = m_text.sliced(start, end - start);
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\n' || c == u'\r'; };
    if (content.size() >= 2 && isBlank(content.front()) && isBlank(content.back()) &&
        !std::all_of(content.begin(), content.end(), isBlank)) {
        start += content.startsWith(u"\r\n") ? 2 : 1;
        end -= content.endsWith(u"\r\n") ? 2 : 1;
    }
    flushText(pos);
    addPiece(Piece::Code, start, end - start);
    return m_textStart = closer + length;
}

qsizetype Parser::handleDelimiterRun(qsizetype pos)
{
    const QChar character = m_text[pos];
    qsizetype end = pos;
    while (end < m_paragraph.size() && m_text[end] == character)
        ++end;
    const int length = int(std::min<qsizetype>(end - pos, 1 << 20));
    // Such a run stays plain text. bottomSlot relies on this bound: 12 + 2 is the last of its 15
    // slots.
    if (character == u'~' && length > 2)
        return end;

    const bool spaceBefore = pos == 0 || QChar::isSpace(codePointBefore(m_text, pos));
    const bool spaceAfter = end == m_paragraph.size() || QChar::isSpace(codePointAt(m_text, end));
    const bool punctuationBefore = !spaceBefore && isPunctuation(codePointBefore(m_text, pos));
    const bool punctuationAfter = !spaceAfter && isPunctuation(codePointAt(m_text, end));
    // Example: in a*"b" the star has a letter before and punctuation after, so it is
    // right-flanking alone and can close but not open.
    const bool leftFlanking =
        !spaceAfter && (!punctuationAfter || spaceBefore || punctuationBefore);
    const bool rightFlanking =
        !spaceBefore && (!punctuationBefore || spaceAfter || punctuationAfter);
    bool canOpen = leftFlanking;
    bool canClose = rightFlanking;
    // Underscores inside a word do nothing: in snake_case the run flanks both ways with no
    // punctuation beside it, so both flags become false, where '*' would keep both.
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
    // The piece holds the index because the run's remaining length and tags are settled later, by
    // processEmphasis.
    addPiece(Piece::Delimiter, pos, end - pos, index);
    return m_textStart = end;
}

// Unlinks the run but keeps its entry, since pieces still refer to it by index. The run's own
// previous and next are left unchanged.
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
