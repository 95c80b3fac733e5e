#include "markdownparser.h"

namespace markdown {

namespace {

bool isEmailLocalCharacter(QChar c)
{
    return isAsciiAlnum(c) || QStringView(u".!#$%&'*+/=?^_`{|}~-").contains(c);
}

bool isDomainCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.';
}

// Characters a URL may hold as they are; every other byte of the UTF-8 form is escaped.
bool isUrlCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           QByteArrayView("-._~!#$&'()*+,/:;=?@").contains(c);
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

std::optional<Autolink> scanAutolink(QStringView text, qsizetype open)
{
    const qsizetype start = open + 1;
    qsizetype pos = start;
    // <scheme:anything-but-blanks-and-angles>, with a scheme of 2 to 32 characters.
    if (pos < text.size() && isAsciiLetter(text[pos])) {
        while (pos < text.size() && pos - start < 33 &&
               (isAsciiAlnum(text[pos]) || text[pos] == u'+' || text[pos] == u'.' ||
                text[pos] == u'-'))
            ++pos;
        if (pos - start >= 2 && pos - start <= 32 && pos < text.size() && text[pos] == u':') {
            while (pos < text.size() && text[pos] != u'>' && text[pos] != u'<' &&
                   text[pos] != u' ' && !isAsciiControl(text[pos]))
                ++pos;
            if (pos < text.size() && text[pos] == u'>')
                return Autolink{pos + 1, false};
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
            return Autolink{pos + 1, true};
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
    // Trailing punctuation belongs to the sentence, and so does a closing bracket or
    // quote that the URL did not open: the end of a JSON text such as
    // "https://example.com/x"} is not part of the address.
    const auto unbalanced = [&rest, &end](QChar open, QChar close) {
        const QStringView url = rest.sliced(0, end);
        return open == close ? url.count(close) % 2 == 1 : url.count(close) > url.count(open);
    };
    while (end > domainEnd) {
        const QChar last = rest[end - 1];
        const bool sentence = QStringView(u"?!.,:*_~").contains(last);
        const bool closing = (last == u')' && unbalanced(u'(', u')')) ||
                             (last == u'}' && unbalanced(u'{', u'}')) ||
                             (last == u'>' && unbalanced(u'<', u'>')) ||
                             ((last == u'"' || last == u'\'') && unbalanced(last, last));
        if (!sentence && !closing)
            break;
        --end;
    }
    while (end > domainStart && rest[end - 1] == u'.')
        --end;
    return end > domainStart ? end : 0;
}

QString percentEncodedShownUrl(QStringView shown)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = shown.toUtf8();
    QByteArray encoded;
    encoded.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        // An escape already written stays one, so the target decodes to what is shown.
        if (isUrlCharacter(c) || (c == '%' && i + 2 < utf8.size() && isHexDigit(utf8[i + 1]) &&
                                  isHexDigit(utf8[i + 2]))) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += hex[uchar(c) >> 4];
            encoded += hex[uchar(c) & 0xf];
        }
    }
    return QString::fromLatin1(encoded);
}

} // namespace markdown
