#include "commonmarkexceptions.h"

#include <initializer_list>

namespace {

struct Difference {
    const char *reason;
    std::initializer_list<int> examples;
};

const Difference differences[] = {
    // A message body is text first: markup in it is shown, never interpreted.
    {"raw HTML is shown as text", {21,  344, 475, 476, 477, 491, 494, 524, 613, 614, 615, 616,
                                   617, 623, 625, 626, 627, 628, 629, 630, 631, 642, 643}},
    {"block syntax stays literal: indented and fenced code, headings, link reference definitions",
     {18, 19, 23, 24, 646, 647}},
    // A message may not load anything: "![alt](url)" is a "!" and a link.
    {"no images", {517, 520}},
    {"bare http and https URLs become links", {608, 611}},
};

// md4c's CommonMark blocks agree with every block example but those with raw HTML
// and one fence.
const Difference blockDifferences[] = {
    {"raw HTML is shown as text: every HTML block, and tags in a list or a definition",
     {148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 162, 163,
      164, 165, 166, 167, 168, 169, 170, 171, 172, 173, 174, 175, 176, 177, 178, 179,
      180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191, 201, 308, 309}},
    // Code rows are found from the lines alone, before any parse.
    {"a fence at the margin always opens a code block, even below an open fence indented by "
     "one to three blanks",
     {131}},
};

template <size_t N> const char *reasonFor(const Difference (&table)[N], int number)
{
    for (const Difference &difference : table) {
        for (int example : difference.examples) {
            if (example == number)
                return difference.reason;
        }
    }
    return nullptr;
}

template <size_t N> QList<int> numbersOf(const Difference (&table)[N])
{
    QList<int> numbers;
    for (const Difference &difference : table)
        numbers.append(QList<int>(difference.examples.begin(), difference.examples.end()));
    return numbers;
}

} // namespace

const char *commonMarkException(int number)
{
    return reasonFor(differences, number);
}

QList<int> listedCommonMarkExceptions()
{
    return numbersOf(differences);
}

const char *commonMarkBlockException(int number)
{
    return reasonFor(blockDifferences, number);
}

QList<int> listedCommonMarkBlockExceptions()
{
    return numbersOf(blockDifferences);
}
