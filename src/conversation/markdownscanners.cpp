#include "markdownparser.h"

namespace markdown {

namespace {

// Deeper nesting ends a link destination. It also bounds the work of the
// overlapping scans that a run of "](" sets off.
constexpr int maxParenthesisDepth = 8;

bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isAsciiAlnum(QChar c) { return isAsciiLetter(c) || (c >= u'0' && c <= u'9'); }
bool isAsciiControl(QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; }

// Spaces and tabs, and at most one line ending among them.
qsizetype skipSpaces(QStringView text, qsizetype pos)
{
    bool lineEndSeen = false;
    while (pos < text.size()) {
        const QChar c = text[pos];
        if (c == u' ' || c == u'\t' || (c == u'\r' && pos + 1 < text.size() && text[pos + 1] == u'\n')) {
            ++pos;
        } else if (c == u'\n' && !lineEndSeen) {
            lineEndSeen = true;
            ++pos;
        } else {
            break;
        }
    }
    return pos;
}

struct DestinationRange {
    qsizetype start;
    qsizetype end;   // of the destination's text
    qsizetype after; // just past the destination, its angle bracket included
};

std::optional<DestinationRange> scanDestination(QStringView text, qsizetype pos)
{
    if (pos < text.size() && text[pos] == u'<') {
        const qsizetype start = pos + 1;
        for (pos = start; pos < text.size(); ++pos) {
            const QChar c = text[pos];
            if (c == u'>')
                return DestinationRange{start, pos, pos + 1};
            if (c == u'\n' || c == u'<')
                return std::nullopt;
            if (c == u'\\' && pos + 1 < text.size() && isAsciiPunctuation(text[pos + 1]))
                ++pos;
        }
        return std::nullopt;
    }
    const qsizetype start = pos;
    int depth = 0;
    for (; pos < text.size(); ++pos) {
        const QChar c = text[pos];
        if (c == u'\\' && pos + 1 < text.size() && isAsciiPunctuation(text[pos + 1])) {
            ++pos;
            continue;
        }
        if (c == u'(' && ++depth > maxParenthesisDepth)
            return std::nullopt;
        if ((c == u')' && depth-- == 0) || c == u' ' || isAsciiControl(c))
            break;
    }
    if (depth > 0)
        return std::nullopt;
    return DestinationRange{start, pos, pos};
}

QString withoutEscapes(QStringView text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size() && isAsciiPunctuation(text[i + 1]))
            ++i;
        result += text[i];
    }
    return result;
}

// A title stays on one line, so that a stray quote cannot make every later
// bracket scan to the end of the text.
std::optional<qsizetype> scanTitle(QStringView text, qsizetype pos)
{
    const QChar open = text[pos];
    const QChar close = open == u'(' ? QChar(u')') : open;
    for (++pos; pos < text.size(); ++pos) {
        const QChar c = text[pos];
        if (c == u'\\' && pos + 1 < text.size() && isAsciiPunctuation(text[pos + 1]))
            ++pos;
        else if (c == close)
            return pos + 1;
        else if (c == u'\n' || (open == u'(' && c == u'('))
            return std::nullopt;
    }
    return std::nullopt;
}

bool isEmailLocalCharacter(QChar c)
{
    return isAsciiAlnum(c) || QStringView(u".!#$%&'*+/=?^_`{|}~-").contains(c);
}

bool isDomainCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.';
}

} // namespace

bool isAsciiPunctuation(QChar c)
{
    return QStringView(u"!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~").contains(c);
}

std::optional<LinkTail> scanLinkTail(QStringView text, qsizetype open)
{
    qsizetype pos = skipSpaces(text, open + 1);
    const std::optional<DestinationRange> destination = scanDestination(text, pos);
    if (!destination)
        return std::nullopt;
    pos = skipSpaces(text, destination->after);
    if (pos > destination->after && pos < text.size() && QStringView(u"\"'(").contains(text[pos])) {
        const std::optional<qsizetype> afterTitle = scanTitle(text, pos);
        if (!afterTitle)
            return std::nullopt;
        pos = skipSpaces(text, *afterTitle);
    }
    if (pos >= text.size() || text[pos] != u')')
        return std::nullopt;
    return LinkTail{pos + 1, withoutEscapes(
                                 text.sliced(destination->start, destination->end - destination->start))};
}

std::optional<Autolink> scanAutolink(QStringView text, qsizetype open)
{
    const qsizetype start = open + 1;
    qsizetype pos = start;
    // <scheme:anything-but-blanks-and-angles>, with a scheme of 2 to 32 characters.
    if (pos < text.size() && isAsciiLetter(text[pos])) {
        while (pos < text.size() && pos - start < 33 &&
               (isAsciiAlnum(text[pos]) || text[pos] == u'+' || text[pos] == u'.' || text[pos] == u'-'))
            ++pos;
        if (pos - start >= 2 && pos - start <= 32 && pos < text.size() && text[pos] == u':') {
            while (pos < text.size() && text[pos] != u'>' && text[pos] != u'<' && text[pos] != u' ' &&
                   !isAsciiControl(text[pos]))
                ++pos;
            if (pos < text.size() && text[pos] == u'>')
                return Autolink{pos + 1, text.sliced(start, pos - start).toString()};
        }
    }
    // <local@domain.labels>
    pos = start;
    while (pos < text.size() && isEmailLocalCharacter(text[pos]))
        ++pos;
    if (pos == start || pos >= text.size() || text[pos] != u'@')
        return std::nullopt;
    ++pos;
    for (;;) {
        const qsizetype label = pos;
        while (pos < text.size() && (isAsciiAlnum(text[pos]) || text[pos] == u'-'))
            ++pos;
        const qsizetype length = pos - label;
        if (length == 0 || length > 63 || text[label] == u'-' || text[pos - 1] == u'-')
            return std::nullopt;
        if (pos < text.size() && text[pos] == u'.') {
            ++pos;
            continue;
        }
        if (pos < text.size() && text[pos] == u'>')
            return Autolink{pos + 1, QStringLiteral("mailto:") + text.sliced(start, pos - start).toString()};
        return std::nullopt;
    }
}

qsizetype scanBareUrl(QStringView text, qsizetype pos)
{
    const QStringView rest = text.sliced(pos);
    qsizetype domainStart = 0;
    if (rest.startsWith(u"http://", Qt::CaseInsensitive))
        domainStart = 7;
    else if (rest.startsWith(u"https://", Qt::CaseInsensitive))
        domainStart = 8;
    else
        return 0;
    qsizetype domainEnd = domainStart;
    while (domainEnd < rest.size() && isDomainCharacter(rest[domainEnd]))
        ++domainEnd;
    const QStringView domain = rest.sliced(domainStart, domainEnd - domainStart);
    if (domain.isEmpty() || domain.startsWith(u'.'))
        return 0;
    // No underscore in the last two labels of the domain.
    const qsizetype lastDot = domain.lastIndexOf(u'.');
    const qsizetype secondLastDot = lastDot > 0 ? domain.lastIndexOf(u'.', lastDot - 1) : -1;
    if (domain.sliced(secondLastDot + 1).contains(u'_'))
        return 0;

    qsizetype end = domainEnd;
    // A bracket ends the URL too, so that it cannot swallow the rest of a link around it.
    while (end < rest.size() && !rest[end].isSpace() && !isAsciiControl(rest[end]) &&
           !QStringView(u"<[]").contains(rest[end]))
        ++end;
    // Trailing punctuation belongs to the sentence, and so does a closing
    // parenthesis that the URL did not open.
    qsizetype opened = rest.sliced(0, end).count(u'(');
    qsizetype closed = rest.sliced(0, end).count(u')');
    while (end > domainEnd) {
        const QChar last = rest[end - 1];
        if (QStringView(u"?!.,:*_~'\"").contains(last)) {
            --end;
        } else if (last == u')' && closed > opened) {
            --closed;
            --end;
        } else {
            break;
        }
    }
    while (end > domainStart && rest[end - 1] == u'.')
        --end;
    return end > domainStart ? end : 0;
}

qsizetype backtickRunLength(QStringView text, qsizetype pos)
{
    qsizetype end = pos;
    while (end < text.size() && text[end] == u'`')
        ++end;
    return end - pos;
}

bool isFenceRun(QStringView text, qsizetype pos, qsizetype length)
{
    if (length < 3)
        return false;
    qsizetype lineStart = pos;
    while (lineStart > 0 && pos - lineStart <= 3 && text[lineStart - 1] == u' ')
        --lineStart;
    return pos - lineStart <= 3 && (lineStart == 0 || text[lineStart - 1] == u'\n');
}

} // namespace markdown
