#include "jsonstringreader.h"
#include "hugepages.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The four hex digits of a \u escape at p (just after the "u"), or -1.
int unitAt(const char *p, const char *end)
{
    if (end - p < 4)
        return -1;
    int unit = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexValue(p[i]);
        if (digit < 0)
            return -1;
        unit = unit << 4 | digit;
    }
    return unit;
}

// One escape at p (just after the backslash); returns where it ends, or null.
const char *putEscape(const char *p, const char *end, char16_t *&out)
{
    if (p == end)
        return nullptr;
    switch (*p) {
    case '"':
        *out++ = u'"';
        return p + 1;
    case '\\':
        *out++ = u'\\';
        return p + 1;
    case '/':
        *out++ = u'/';
        return p + 1;
    case 'b':
        *out++ = u'\b';
        return p + 1;
    case 'f':
        *out++ = u'\f';
        return p + 1;
    case 'n':
        *out++ = u'\n';
        return p + 1;
    case 'r':
        *out++ = u'\r';
        return p + 1;
    case 't':
        *out++ = u'\t';
        return p + 1;
    case 'u':
        break;
    default:
        return nullptr;
    }
    const int unit = unitAt(p + 1, end);
    if (unit < 0 || QChar::isLowSurrogate(char16_t(unit)))
        return nullptr;
    if (!QChar::isHighSurrogate(char16_t(unit))) {
        *out++ = char16_t(unit);
        return p + 5;
    }
    // A high surrogate counts only with its low half right after it.
    if (end - p < 11 || p[5] != '\\' || p[6] != 'u')
        return nullptr;
    const int low = unitAt(p + 7, end);
    if (low < 0 || !QChar::isLowSurrogate(char16_t(low)))
        return nullptr;
    *out++ = char16_t(unit);
    *out++ = char16_t(low);
    return p + 11;
}

// One UTF-8 sequence at p, known to be well-formed; returns where it ends.
const char *putUtf8(const char *p, char16_t *&out)
{
    const auto *s = reinterpret_cast<const unsigned char *>(p);
    if (s[0] < 0xe0) {
        *out++ = char16_t((s[0] & 0x1f) << 6 | (s[1] & 0x3f));
        return p + 2;
    }
    if (s[0] < 0xf0) {
        *out++ = char16_t((s[0] & 0x0f) << 12 | (s[1] & 0x3f) << 6 | (s[2] & 0x3f));
        return p + 3;
    }
    const char32_t c = char32_t(s[0] & 0x07) << 18 | char32_t(s[1] & 0x3f) << 12 |
                       char32_t(s[2] & 0x3f) << 6 | char32_t(s[3] & 0x3f);
    *out++ = QChar::highSurrogate(c);
    *out++ = QChar::lowSurrogate(c);
    return p + 4;
}

} // namespace

std::optional<QString> JsonStringReader::decode(std::string_view token, qsizetype room)
{
    if (token.empty() || token.front() != '"')
        return std::nullopt;
    const char *p = token.data() + 1;
    const char *const end = token.data() + token.size();
    // Never more UTF-16 units than UTF-8 bytes, plus room for a full block store.
    // The room is only reserved: pages never written cost no memory.
    QString text(qsizetype(token.size()) + 16 + room, Qt::Uninitialized);
    auto *const begin = reinterpret_cast<char16_t *>(text.data());
    preferHugePages(begin, text.size() * qsizetype(sizeof(char16_t)));
    char16_t *out = begin;
    for (;;) {
#if defined(__SSE2__)
        // Plain ASCII is widened sixteen bytes at a time; a block holding a quote,
        // a backslash or a byte from 0x80 up is stored whole but kept only up to it.
        while (end - p >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            const __m128i special = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')),
                                                 _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\')));
            const unsigned stop = unsigned(_mm_movemask_epi8(_mm_or_si128(special, bytes)));
            const __m128i zero = _mm_setzero_si128();
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_unpacklo_epi8(bytes, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8), _mm_unpackhi_epi8(bytes, zero));
            const int run = stop ? std::countr_zero(stop) : 16;
            out += run;
            p += run;
            if (stop)
                break;
        }
#endif
        if (p == end)
            return std::nullopt; // no closing quote
        const char c = *p;
        if (c == '"')
            break;
        if (c == '\\') {
            p = putEscape(p + 1, end, out);
            if (!p)
                return std::nullopt;
        } else if (static_cast<unsigned char>(c) >= 0x80) {
            p = putUtf8(p, out);
        } else {
            *out++ = char16_t(c);
            ++p;
        }
    }
    if (!onlyWhiteSpace(p + 1, end))
        return std::nullopt;
    text.resize(out - begin);
    return text;
}

namespace {

void putUtf8Unit(char32_t c, std::string &out)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xc0 | c >> 6);
        out += char(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += char(0xe0 | c >> 12);
        out += char(0x80 | (c >> 6 & 0x3f));
        out += char(0x80 | (c & 0x3f));
    } else {
        out += char(0xf0 | c >> 18);
        out += char(0x80 | (c >> 12 & 0x3f));
        out += char(0x80 | (c >> 6 & 0x3f));
        out += char(0x80 | (c & 0x3f));
    }
}

} // namespace

bool JsonStringReader::decodeUtf8(std::string_view token, std::string &out)
{
    out.clear();
    if (token.empty() || token.front() != '"')
        return false;
    out.reserve(token.size());
    const char *p = token.data() + 1;
    const char *const end = token.data() + token.size();
    // Runs without a quote or a backslash are copied as they are (already UTF-8);
    // each byte is looked at once.
    for (;;) {
        const void *slash = memchr(p, '\\', size_t(end - p));
        const char *const run = slash ? static_cast<const char *>(slash) : end;
        const void *quote = memchr(p, '"', size_t(run - p));
        if (quote) {
            out.append(p, size_t(static_cast<const char *>(quote) - p));
            p = static_cast<const char *>(quote);
            break;
        }
        out.append(p, size_t(run - p));
        p = run;
        if (p == end)
            return false; // no closing quote
        // One escape, decoded as decode() does, so that both accept the same.
        char16_t units[2];
        char16_t *unit = units;
        const char *next = putEscape(p + 1, end, unit);
        if (!next)
            return false;
        putUtf8Unit(unit - units == 2 ? QChar::surrogateToUcs4(units[0], units[1]) : units[0], out);
        p = next;
    }
    return onlyWhiteSpace(p + 1, end);
}

bool JsonStringReader::onlyWhiteSpace(const char *p, const char *end)
{
    for (; p != end; ++p) {
        if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r')
            return false;
    }
    return true;
}
