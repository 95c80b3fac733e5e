#pragma once

#include <QStringView>

#include <array>
#include <string_view>
#include <vector>

// Finds a query in UTF-8 text, case-insensitively as QString compares text
// (code points folded one for one), optionally as a whole word. A SIMD scan looks
// for the first two characters' bytes in any case; only those places are then
// compared in full. Matches do not overlap: the search goes on after each one.
class TextMatcher {
public:
    struct Match {
        qsizetype start = 0;  // in bytes
        qsizetype length = 0; // in bytes
    };

    TextMatcher(QStringView query, bool wholeWord);

    bool isEmpty() const { return m_folded.empty(); }
    // Every match in text, in order.
    std::vector<Match> findAll(std::string_view text) const;
    // The matches starting in [from, to), as findAll would find them from from.
    qsizetype countIn(std::string_view text, qsizetype from, qsizetype to) const;

    // Letters, digits, marks and the underscore make up words.
    static bool isWordCharacter(char32_t c);

private:
    // Candidate places: a lead byte of the first character at 0 and, when the first
    // character's variants all have one length, a lead byte of the second there.
    struct Pass {
        std::vector<unsigned char> first;
        std::vector<unsigned char> second;
        qsizetype secondOffset = 0;
    };
    // The length in bytes of a match at p, or 0.
    qsizetype matchAt(std::string_view text, qsizetype p) const;
    template <typename Found>
    void scan(std::string_view text, qsizetype from, qsizetype to, Found &&found) const;

    std::vector<char32_t> m_folded;
    std::vector<Pass> m_passes;
    bool m_wordAtStart = false;
    bool m_wordAtEnd = false;
};
