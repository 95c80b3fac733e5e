#include "chatmessage.h"
#include "livedocument.h"
#include "markdownrenderer.h"
#include "messagelistmodel.h"

#include <QColor>

#include <map>

#include <benchmark/benchmark.h>

namespace {

// About 2 KB of a typical reply: Markdown, code, a link and some non-ASCII text.
QString replyText(int n)
{
    QString text =
        QStringLiteral(
            "Sure! Here is answer %1. A hash map stores entries in buckets chosen by `hash(key) %% "
            "capacity`.\n\n"
            "When two keys land in the same bucket there are two classic strategies:\n"
            "1. **Separate chaining**: each bucket holds a small list.\n"
            "2. **Open addressing**: probe the next slots until a free one is found.\n\n"
            "```cpp\nstd::unordered_map<std::string, int> ages{{\"Zoë\", 31}, {\"José\", 42}};\n"
            "ages[\"Ana\"] = 27; // may trigger a rehash\n```\n\n"
            "When the load factor passes a threshold the table grows, usually doubling, and every "
            "entry is rehashed. See https://en.cppreference.com/w/cpp/container/unordered_map or "
            "[the docs](https://doc.qt.io) — it's *amortised* O(1) and ~~never~~ rarely slow.\n")
            .arg(n);
    while (text.size() < 2000)
        text +=
            QStringLiteral("Padding with _plain_ prose so the message is about two kilobytes. ");
    return text;
}

// `count` messages, alternating user and assistant, about 2 KB each (5,000 are about 10 MB).
const QString &conversation(int count = 5000)
{
    static std::map<int, QString> cache;
    QString &text = cache[count];
    if (text.isEmpty()) {
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                text += QStringLiteral("\n\n");
            text += (i % 2 == 0 ? QStringLiteral("User: ") : QStringLiteral("Assistant: ")) +
                    replyText(i);
        }
    }
    return text;
}

const QString &withReply(int count = 5000)
{
    static std::map<int, QString> cache;
    QString &text = cache[count];
    if (text.isEmpty())
        text = conversation(count) + QStringLiteral("\n\nAssistant: ") + replyText(count);
    return text;
}

// The floor: parsing the longer transcript, which the model does on every change.
void BM_ParseTranscript(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(parseMessages(withReply()));
    state.SetBytesProcessed(state.iterations() * withReply().size() * 2);
}
BENCHMARK(BM_ParseTranscript)->Unit(benchmark::kMillisecond);

// Appending a reply as the window does: the document appends the block and the
// model, following it, parses the new tail and inserts one row. The document goes
// back to the shorter transcript between runs, untimed, as a window that takes
// reply after reply stays in a steady state. The argument is the number of
// messages already there: flat figures mean the cost does not grow with the
// conversation. The untimed reset parses everything, so the count of runs is fixed.
void BM_AppendReply(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString block = QStringLiteral("\n\nAssistant: ") + replyText(count);
    LiveDocument document;
    MessageListModel model;
    model.setDocument(&document);
    const auto reset = [&] {
        // A text of its own with room for the reply, as a document that grew by appends has.
        QString text;
        text.reserve(conversation(count).size() + block.size());
        text += conversation(count);
        ConfaboDocument value = document.value();
        value.messages = std::move(text);
        document.replaceValue(std::move(value));
    };
    reset();
    // Once untimed: the first append grows the row list, as any list grows once.
    document.appendResponse(block);
    reset();
    for (auto _ : state) {
        document.appendResponse(block);
        benchmark::DoNotOptimize(model.count());
        state.PauseTiming();
        reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AppendReply)
    ->Arg(500)
    ->Arg(5000)
    ->Arg(20000)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// Rendering one message for its row, and the styling the row adds.
void BM_RenderMessage(benchmark::State &state)
{
    const QString message = replyText(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            styleRenderedMarkdown(renderInlineMarkdown(message), QColor(0x40, 0x9c, 0xff), 4));
    state.SetBytesProcessed(state.iterations() * message.size() * 2);
}
BENCHMARK(BM_RenderMessage)->Unit(benchmark::kMicrosecond);

// Throughput on long texts, ordinary and adversarial: flat figures mean linear time.
void BM_RenderLong(benchmark::State &state, const QString &unit)
{
    const QString text = unit.repeated(qsizetype(state.range(0)) / unit.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(renderInlineMarkdown(text));
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK_CAPTURE(BM_RenderLong, reply, replyText(1))->Range(1 << 16, 1 << 20)->RangeMultiplier(4);
BENCHMARK_CAPTURE(BM_RenderLong, open_stars, QStringLiteral("*a "))
    ->Range(1 << 16, 1 << 20)
    ->RangeMultiplier(4);
BENCHMARK_CAPTURE(BM_RenderLong, brackets, QStringLiteral("[a]("))
    ->Range(1 << 16, 1 << 20)
    ->RangeMultiplier(4);
BENCHMARK_CAPTURE(BM_RenderLong, backticks, QStringLiteral("`` ` a "))
    ->Range(1 << 16, 1 << 20)
    ->RangeMultiplier(4);
BENCHMARK_CAPTURE(BM_RenderLong, underscores, QStringLiteral("_a __b "))
    ->Range(1 << 16, 1 << 20)
    ->RangeMultiplier(4);

} // namespace

BENCHMARK_MAIN();
