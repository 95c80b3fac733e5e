#include "markdownparser.h"

#include <array>

namespace markdown {

namespace {

// Where the search for an opener may stop early: closers of one kind that
// found no opener down to some delimiter never will below it either.
// Kinds: '*' and '_' by (character, can open, length modulo 3); '~' by length.
constexpr int bottomSlots = 2 * 2 * 3 + 3;

int bottomSlot(const DelimiterRun &closer)
{
    if (closer.character == u'~')
        return 12 + closer.originalLength;
    const int character = closer.character == u'*' ? 0 : 1;
    return character * 6 + (closer.canOpen ? 3 : 0) + closer.originalLength % 3;
}

bool canPair(const DelimiterRun &opener, const DelimiterRun &closer)
{
    if (opener.character != closer.character || !opener.canOpen)
        return false;
    if (closer.character == u'~')
        return opener.length == closer.length;
    // The "multiple of three" rule keeps *foo**bar* from pairing * with **.
    const bool eitherBoth = opener.canClose || closer.canOpen;
    const int sum = opener.originalLength + closer.originalLength;
    return !(eitherBoth && sum % 3 == 0 &&
             !(opener.originalLength % 3 == 0 && closer.originalLength % 3 == 0));
}

} // namespace

void Parser::processEmphasis(int bottom)
{
    std::array<int, bottomSlots> openersBottom;
    openersBottom.fill(bottom);

    int current = m_lastDelimiter;
    if (current == bottom)
        return;
    while (m_delimiters[size_t(current)].previous != bottom)
        current = m_delimiters[size_t(current)].previous;

    while (current >= 0) {
        DelimiterRun &closer = m_delimiters[size_t(current)];
        if (!closer.canClose) {
            current = closer.next;
            continue;
        }
        const int slot = bottomSlot(closer);
        int opener = closer.previous;
        while (opener != bottom && opener != openersBottom[size_t(slot)] &&
               !canPair(m_delimiters[size_t(opener)], closer))
            opener = m_delimiters[size_t(opener)].previous;

        if (opener == bottom || opener == openersBottom[size_t(slot)]) {
            openersBottom[size_t(slot)] = closer.previous;
            const int next = closer.next;
            if (!closer.canOpen)
                removeDelimiter(current);
            current = next;
            continue;
        }

        DelimiterRun &open = m_delimiters[size_t(opener)];
        int used = 1;
        char16_t tag = u'i';
        if (closer.character == u'~') {
            used = closer.length;
            tag = u's';
        } else if (closer.length >= 2 && open.length >= 2) {
            used = 2;
            tag = u'b';
        }
        open.length -= used;
        closer.length -= used;
        const int pairing = int(m_pairings.size());
        m_pairings.push_back(Pairing{tag, open.lastOpened, -1});
        open.lastOpened = pairing;
        if (closer.lastClosed >= 0)
            m_pairings[size_t(closer.lastClosed)].nextClosed = pairing;
        else
            closer.firstClosed = pairing;
        closer.lastClosed = pairing;

        // Delimiters between the pair are plain text from now on.
        open.next = current;
        closer.previous = opener;
        if (open.length == 0)
            removeDelimiter(opener);
        if (closer.length == 0) {
            const int next = closer.next;
            removeDelimiter(current);
            current = next;
        }
    }

    // What is left above the bottom stays literal.
    m_lastDelimiter = bottom;
    if (bottom >= 0)
        m_delimiters[size_t(bottom)].next = -1;
}

} // namespace markdown
