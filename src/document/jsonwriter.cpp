#include "jsonwriter.h"
#include "hugepages.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// How each ASCII unit is written: itself, a short escape or \u00XX.
struct AsciiForm {
    char bytes[7];
    char size;
};

constexpr std::array<AsciiForm, 128> makeAsciiForms(bool escapeSlash)
{
    constexpr char hex[] = "0123456789abcdef";
    std::array<AsciiForm, 128> forms{};
    for (int c = 0; c < 128; ++c) {
        AsciiForm &form = forms[size_t(c)];
        const char shortEscape = c == '"'                  ? '"'
                                 : c == '\\'               ? '\\'
                                 : c == '/' && escapeSlash ? '/'
                                 : c == '\n'               ? 'n'
                                 : c == '\r'               ? 'r'
                                 : c == '\t'               ? 't'
                                 : c == '\b'               ? 'b'
                                 : c == '\f'               ? 'f'
                                                           : 0;
        if (shortEscape)
            form = {{'\\', shortEscape}, 2};
        else if (c < 0x20)
            form = {{'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xf]}, 6};
        else
            form = {{char(c)}, 1};
    }
    return forms;
}

constexpr std::array<AsciiForm, 128> asciiForms = makeAsciiForms(false);
constexpr std::array<AsciiForm, 128> asciiFormsEscapingSlash = makeAsciiForms(true);

char *putCodePoint(char *out, char32_t c)
{
    if (c < 0x800) {
        *out++ = char(0xc0 | (c >> 6));
    } else if (c < 0x10000) {
        *out++ = char(0xe0 | (c >> 12));
        *out++ = char(0x80 | ((c >> 6) & 0x3f));
    } else {
        *out++ = char(0xf0 | (c >> 18));
        *out++ = char(0x80 | ((c >> 12) & 0x3f));
        *out++ = char(0x80 | ((c >> 6) & 0x3f));
    }
    *out++ = char(0x80 | (c & 0x3f));
    return out;
}

// One code point starting at src[i]; returns the index after it.
[[gnu::always_inline]] inline qsizetype putOne(const char16_t *src, qsizetype i, qsizetype size,
                                               char *&out, const std::array<AsciiForm, 128> &forms)
{
    const char16_t c = src[i];
    if (c < 0x80) {
        // Eight bytes always fit: the caller leaves slack past the worst case.
        std::memcpy(out, &forms[c], 8);
        out += forms[c].size;
        return i + 1;
    }
    if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(src[i + 1])) {
        out = putCodePoint(out, QChar::surrogateToUcs4(c, src[i + 1]));
        return i + 2;
    }
    out = putCodePoint(out, QChar::isSurrogate(c) ? char32_t(0xfffd) : char32_t(c));
    return i + 1;
}

#if defined(__SSE2__)
// One bit per byte of the narrowed block, set for printable ASCII other than '"'
// and '\\'. Narrowing saturates every unit above 0xff to 0xff, which, like any
// byte from 0x80 up, is negative as a signed byte and so never plain.
unsigned plainBytes(__m128i narrowed, bool escapeSlash)
{
    const __m128i printable = _mm_cmpgt_epi8(narrowed, _mm_set1_epi8(0x1f));
    __m128i special = _mm_or_si128(_mm_cmpeq_epi8(narrowed, _mm_set1_epi8('"')),
                                   _mm_cmpeq_epi8(narrowed, _mm_set1_epi8('\\')));
    if (escapeSlash)
        special = _mm_or_si128(special, _mm_cmpeq_epi8(narrowed, _mm_set1_epi8('/')));
    return unsigned(_mm_movemask_epi8(_mm_andnot_si128(special, printable)));
}
#endif

} // namespace

JsonWriter &JsonWriter::escaped(QStringView text, bool quoted)
{
    const auto *src = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype size = text.size();
    // Worst case: six bytes ("\u001f") per unit, the quotes, and slack for the
    // 16-byte stores below, which may reach past what they keep.
    const qsizetype start = m_out.size();
    m_out.resize(start + worstCase(size));
    char *out = m_out.data() + start;
    preferHugePages(out, size * 6);
    const std::array<AsciiForm, 128> &forms = m_escapeSlash ? asciiFormsEscapingSlash : asciiForms;
    if (quoted)
        *out++ = '"';
    qsizetype i = 0;
#if defined(__SSE2__)
    while (i + 16 <= size) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i + 8));
        const __m128i narrowed = _mm_packus_epi16(a, b);
        const unsigned plain = plainBytes(narrowed, m_escapeSlash);
        if (plain == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out), narrowed);
            out += 16;
            i += 16;
            continue;
        }
        // Copy the block's plain runs from a spill buffer and write the other
        // units one by one; a surrogate pair may end one unit past the block.
        alignas(16) char block[32];
        _mm_store_si128(reinterpret_cast<__m128i *>(block), narrowed);
        const qsizetype blockStart = i;
        while (i < blockStart + 16) {
            const qsizetype offset = i - blockStart;
            const int run = std::countr_one(plain >> offset);
            std::memcpy(out, block + offset, 16);
            out += run;
            i += run;
            if (i < blockStart + 16)
                i = putOne(src, i, size, out, forms);
        }
    }
#endif
    while (i < size)
        i = putOne(src, i, size, out, forms);
    if (quoted)
        *out++ = '"';
    m_out.resize(out - m_out.constData());
    return *this;
}
