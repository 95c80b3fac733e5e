/*
 * Finds a query in UTF-8 text regardless of case, optionally only as a whole word, without
 * widening the text first. The constructor folds the query and collects the lead bytes its first
 * two characters can have in any case form, grouped into passes. A scan filters positions by those
 * bytes, sixteen at a time with SSE2, and decodes the text only where the filter lets one through.
 * Positions and lengths are in bytes, and one scan's matches ascend without overlap.
 */
#include "textmatcher.h"

#include <QChar>
#include <QList>

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Every character that folds to folded. All cased scripts lie below U+20000.
std::vector<char32_t> variantsOf(char32_t folded)
{
    std::vector<char32_t> variants;
    for (char32_t c = 0; c < 0x20000; ++c) {
        if (!QChar::isSurrogate(c) && QChar::toCaseFolded(c) == folded)
            variants.push_back(c);
    }
    // The loop does not visit characters from U+20000 up, such as rare ideographs; each stands for
    // itself, or a query starting with one would get no pass and never match.
    if (variants.empty())
        variants.push_back(folded);
    return variants;
}

int utf8Length(char32_t c)
{
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

unsigned char leadByte(char32_t c)
{
    switch (utf8Length(c)) {
    case 1:
        return static_cast<unsigned char>(c);
    case 2:
        return static_cast<unsigned char>(0xc0 | c >> 6);
    case 3:
        return static_cast<unsigned char>(0xe0 | c >> 12);
    default:
        return static_cast<unsigned char>(0xf0 | c >> 18);
    }
}

void addOnce(std::vector<unsigned char> &bytes, unsigned char byte)
{
    if (std::find(bytes.begin(), bytes.end(), byte) == bytes.end())
        bytes.push_back(byte);
}

// The code point at s[0..available), and its length; 0 for a broken sequence.
int decodeAt(const unsigned char *s, qsizetype available, char32_t &c)
{
    const unsigned char b = s[0];
    const int length = b < 0x80 ? 1 : b < 0xc0 ? 0 : b < 0xe0 ? 2 : b < 0xf0 ? 3 : b < 0xf8 ? 4 : 0;
    if (length == 0 || length > available)
        return 0;
    if (length == 1) {
        c = b;
        return 1;
    }
    // Keeps the lead byte's payload bits: for the Kelvin sign, e2 84 aa, the mask is 0x7f >> 3 =
    // 0x0f, leaving 2, and the next two bytes make that 0x84 and then 0x212a.
    c = b & (0x7f >> length);
    for (int i = 1; i < length; ++i) {
        if ((s[i] & 0xc0) != 0x80)
            return 0;
        c = c << 6 | (s[i] & 0x3f);
    }
    return length;
}

char32_t folded(char32_t c)
{
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + 32 : c;
    return QChar::toCaseFolded(c);
}

} // namespace

bool TextMatcher::isWordCharacter(char32_t c)
{
    return c == '_' || QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

TextMatcher::TextMatcher(QStringView query, bool wholeWord)
{
    const QList<uint> characters = query.toUcs4();
    for (const uint c : characters)
        m_folded.push_back(QChar::toCaseFolded(char32_t(c)));
    if (m_folded.empty())
        return;
    // An end of the query that is no word character sets no condition on its neighbour: "(foo" is
    // checked after the last "o" only.
    if (wholeWord) {
        m_wordAtStart = isWordCharacter(characters.first());
        m_wordAtEnd = isWordCharacter(characters.last());
    }
    std::vector<unsigned char> second;
    if (m_folded.size() > 1) {
        for (const char32_t c : variantsOf(m_folded[1]))
            addOnce(second, leadByte(c));
    }
    // The second character's place depends on the first one's length in bytes:
    // one pass per length ("k" is one byte, the Kelvin sign three).
    for (const char32_t c : variantsOf(m_folded[0])) {
        const qsizetype length = utf8Length(c);
        auto pass = std::find_if(m_passes.begin(), m_passes.end(),
                                 [&](const Pass &p) { return p.secondOffset == length; });
        if (pass == m_passes.end())
            pass = m_passes.insert(m_passes.end(), Pass{{}, second, length});
        addOnce(pass->first, leadByte(c));
    }
}

// Returns the match's length in bytes, 0 for none. The text decides it: "k" matches one byte or
// the Kelvin sign's three. Broken UTF-8 is a mismatch.
qsizetype TextMatcher::matchAt(std::string_view text, qsizetype p) const
{
    const auto *s = reinterpret_cast<const unsigned char *>(text.data());
    const qsizetype size = qsizetype(text.size());
    qsizetype q = p;
    for (const char32_t expected : m_folded) {
        char32_t c = 0;
        const int length = q < size ? decodeAt(s + q, size - q, c) : 0;
        if (length == 0 || folded(c) != expected)
            return 0;
        q += length;
    }
    if (m_wordAtStart && p > 0) {
        // Steps back over continuation bytes to the start of the previous character, at most four
        // bytes before p, the longest UTF-8 form. A broken sequence there decodes to 0 and counts
        // as no word character.
        qsizetype before = p - 1;
        while (before > 0 && (s[before] & 0xc0) == 0x80 && p - before < 4)
            --before;
        char32_t c = 0;
        if (decodeAt(s + before, p - before, c) && isWordCharacter(c))
            return 0;
    }
    if (m_wordAtEnd && q < size) {
        char32_t c = 0;
        if (decodeAt(s + q, size - q, c) && isWordCharacter(c))
            return 0;
    }
    return q - p;
}

// Calls found for matches that start in [from, to) until it returns false. A match may run past
// to, and the word checks also read text outside the range.
template <typename Found>
void TextMatcher::scan(std::string_view text, qsizetype from, qsizetype to, Found &&found) const
{
    if (m_folded.empty())
        return;
    const auto *s = reinterpret_cast<const unsigned char *>(text.data());
    const qsizetype size = qsizetype(text.size());
    to = std::min(to, size);
    qsizetype resume = from;
    // Whether to go on.
    const auto candidate = [&](qsizetype p) {
        if (p < resume)
            return true;
        const qsizetype length = matchAt(text, p);
        if (length == 0)
            return true;
        // The next match may start only after this one: "aa" in "aaaa" is found at 0 and 2, not at
        // 1.
        resume = p + length;
        return found(p, length);
    };
    const bool twoCharacters = m_folded.size() > 1;
    qsizetype p = from;
#if defined(__SSE2__)
    // The farthest load starts secondOffset bytes on and takes 16, so an offset of 3 needs 19
    // readable bytes; positions with fewer left go to the loop at the end.
    qsizetype reach = 16;
    for (const Pass &pass : m_passes)
        reach = std::max(reach, pass.secondOffset + 16);
    for (; p < to && p + reach <= size; p += 16) {
        unsigned mask = 0;
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + p));
        for (const Pass &pass : m_passes) {
            __m128i hits = _mm_setzero_si128();
            for (const unsigned char byte : pass.first)
                hits = _mm_or_si128(hits, _mm_cmpeq_epi8(here, _mm_set1_epi8(char(byte))));
            if (twoCharacters) {
                const __m128i there =
                    _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + p + pass.secondOffset));
                __m128i next = _mm_setzero_si128();
                for (const unsigned char byte : pass.second)
                    next = _mm_or_si128(next, _mm_cmpeq_epi8(there, _mm_set1_epi8(char(byte))));
                hits = _mm_and_si128(hits, next);
            }
            mask |= unsigned(_mm_movemask_epi8(hits));
        }
        // Lowest bit first, as resume needs ascending positions: a mask of 0b1010 gives p + 1,
        // then p + 3. Once one reaches to, the later ones lie past it too.
        for (; mask; mask &= mask - 1) {
            const qsizetype at = p + std::countr_zero(mask);
            if (at >= to || !candidate(at))
                return;
        }
    }
#endif
    // The same filter one position at a time, for the tail or, without SSE2, the whole range.
    for (; p < to; ++p) {
        const bool possible = std::any_of(m_passes.begin(), m_passes.end(), [&](const Pass &pass) {
            const auto in = [](const std::vector<unsigned char> &bytes, unsigned char b) {
                return std::find(bytes.begin(), bytes.end(), b) != bytes.end();
            };
            return in(pass.first, s[p]) &&
                   (!twoCharacters ||
                    (p + pass.secondOffset < size && in(pass.second, s[p + pass.secondOffset])));
        });
        if (possible && !candidate(p))
            return;
    }
}

std::vector<TextMatcher::Match> TextMatcher::findAll(std::string_view text) const
{
    std::vector<Match> matches;
    scan(text, 0, qsizetype(text.size()), [&](qsizetype start, qsizetype length) {
        matches.push_back({start, length});
        return true;
    });
    return matches;
}

qsizetype TextMatcher::countIn(std::string_view text, qsizetype from, qsizetype to) const
{
    qsizetype count = 0;
    scan(text, from, to, [&](qsizetype, qsizetype) {
        ++count;
        return true;
    });
    return count;
}
