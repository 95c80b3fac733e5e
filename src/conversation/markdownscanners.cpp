/*
 * Recognises stretches of Markdown: the destination and title that follow a link's text, runs of
 * backticks, code fences, blank lines and the end of a paragraph. The functions read the text from
 * a given position and keep no state, so after a failed scan the caller can go on from where it
 * stood. scanLinkTail runs the helpers in a fixed order (spaces, destination, spaces, title,
 * spaces, closing bracket), each starting where the last one stopped.
 */
#include "markdownparser.h"

namespace markdown {

namespace {

// Deeper nesting ends a link destination. It also bounds the work of the
// overlapping scans that a run of "](" sets off.
constexpr int maxParenthesisDepth = 8;

// Spaces and tabs, and at most one line ending among them.
qsizetype skipSpaces(QStringView text, qsizetype pos)
{
    bool lineEndSeen = false;
    while (pos < text.size()) {
        const QChar c = text[pos];
        if (c == u' ' || c == u'\t' ||
            (c == u'\r' && pos + 1 < text.size() && text[pos + 1] == u'\n')) {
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
    // Between angle brackets, spaces and unpaired round brackets are plain text: "<a b>" at 0
    // gives start 1, end 4, after 5. A failure here does not fall back to the bare form.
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
        // The closing bracket met at depth 0 is the link's own, so it ends the destination: in
        // "a(b)c)" the one at 3 lowers the depth from 1 to 0 and the one at 5 stops the scan.
        // Escaped brackets were skipped above and do not count.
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
        // The escaped character is copied without being examined, so two backslashes become one; a
        // backslash before a letter stays.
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

} // namespace

// The scans and withoutEscapes share this set, so a character skipped as escaped is one that later
// loses its backslash.
bool isAsciiPunctuation(QChar c)
{
    return QStringView(u"!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~").contains(c);
}

std::optional<LinkTail> scanLinkTail(QStringView text, qsizetype open)
{
    // For "(a "t")" with open at 0, the destination is 1 to 2, the title starts at 3 and ends
    // before 6, and the bracket at 6 gives an end of 7. The title is checked but not returned.
    qsizetype pos = skipSpaces(text, open + 1);
    const std::optional<DestinationRange> destination = scanDestination(text, pos);
    if (!destination)
        return std::nullopt;
    pos = skipSpaces(text, destination->after);
    // A title needs a space or line ending before it; a quote straight after an angle bracket
    // makes the link fail.
    if (pos > destination->after && pos < text.size() && QStringView(u"\"'(").contains(text[pos])) {
        const std::optional<qsizetype> afterTitle = scanTitle(text, pos);
        if (!afterTitle)
            return std::nullopt;
        pos = skipSpaces(text, *afterTitle);
    }
    if (pos >= text.size() || text[pos] != u')')
        return std::nullopt;
    return LinkTail{pos + 1, withoutEscapes(text.sliced(destination->start,
                                                        destination->end - destination->start))};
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
    // Steps back over at most four spaces, enough to tell an allowed indent of three from a deeper
    // one without walking a long run.
    while (lineStart > 0 && pos - lineStart <= 3 && text[lineStart - 1] == u' ')
        --lineStart;
    if (pos - lineStart > 3 || (lineStart > 0 && text[lineStart - 1] != u'\n'))
        return false;
    // An info string with a backtick in it makes no fence.
    for (qsizetype i = pos + length; i < text.size() && text[i] != u'\n'; ++i) {
        if (text[i] == u'`')
            return false;
    }
    return true;
}

qsizetype skipBlankLines(QStringView text, qsizetype lineStart)
{
    while (lineStart < text.size()) {
        qsizetype pos = lineStart;
        while (pos < text.size() && (text[pos] == u' ' || text[pos] == u'\t' || text[pos] == u'\r'))
            ++pos;
        if (pos < text.size() && text[pos] != u'\n')
            return lineStart;
        lineStart = pos + 1;
    }
    // A blank last line without a line feed leaves lineStart one past the end, so the size is
    // returned instead.
    return text.size();
}

qsizetype paragraphEnd(QStringView text, qsizetype start)
{
    for (qsizetype pos = start;;) {
        const qsizetype lineEnd = text.indexOf(u'\n', pos);
        if (lineEnd < 0)
            return text.size();
        const qsizetype next = lineEnd + 1;
        // At the end of the text skipBlankLines would return next itself, so that case is tested
        // apart. In "a\r\n\r\nb" the line feed at 2 is followed by a blank line, and the result is
        // 1, before the carriage return.
        if (next == text.size() || skipBlankLines(text, next) != next)
            return lineEnd > start && text[lineEnd - 1] == u'\r' ? lineEnd - 1 : lineEnd;
        pos = next;
    }
}

} // namespace markdown
