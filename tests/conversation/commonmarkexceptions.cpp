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

} // namespace

const char *commonMarkException(int number)
{
    for (const Difference &difference : differences) {
        for (int example : difference.examples) {
            if (example == number)
                return difference.reason;
        }
    }
    return nullptr;
}

QList<int> listedCommonMarkExceptions()
{
    QList<int> numbers;
    for (const Difference &difference : differences)
        numbers.append(QList<int>(difference.examples.begin(), difference.examples.end()));
    return numbers;
}
