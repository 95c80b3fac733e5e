#include "chatmessage.h"
#include "markdownrenderer.h"
#include "messagelistmodel.h"

#include <QColor>

#include <benchmark/benchmark.h>

namespace {

// About 2 KB of a typical reply: Markdown, code, a link and some non-ASCII text.
QString replyText(int n)
{
    QString text = QStringLiteral(
        "Sure! Here is answer %1. A hash map stores entries in buckets chosen by `hash(key) %% capacity`.\n\n"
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
        text += QStringLiteral("Padding with _plain_ prose so the message is about two kilobytes. ");
    return text;
}

// 5,000 messages, alternating user and assistant, about 10 MB of UTF-8.
const QString &conversation()
{
    static const QString text = [] {
        QString t;
        for (int i = 0; i < 5000; ++i) {
            if (i > 0)
                t += QStringLiteral("\n\n");
            t += (i % 2 == 0 ? QStringLiteral("User: ") : QStringLiteral("Assistant: ")) + replyText(i);
        }
        return t;
    }();
    return text;
}

const QString &withReply()
{
    static const QString text = conversation() + QStringLiteral("\n\nAssistant: ") + replyText(5000);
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

// Appending a reply: parse, compare with the rows there, insert one row. The
// model goes back to the shorter transcript between runs, untimed, as a window
// that takes reply after reply stays in a steady state.
void BM_AppendReply(benchmark::State &state)
{
    MessageListModel model;
    model.setTranscript(conversation());
    for (auto _ : state) {
        model.setTranscript(withReply());
        benchmark::DoNotOptimize(model.count());
        state.PauseTiming();
        model.setTranscript(conversation());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AppendReply)->Unit(benchmark::kMillisecond);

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
BENCHMARK_CAPTURE(BM_RenderLong, open_stars, QStringLiteral("*a "))->Range(1 << 16, 1 << 20)->RangeMultiplier(4);
BENCHMARK_CAPTURE(BM_RenderLong, brackets, QStringLiteral("[a]("))->Range(1 << 16, 1 << 20)->RangeMultiplier(4);
BENCHMARK_CAPTURE(BM_RenderLong, backticks, QStringLiteral("`` ` a "))->Range(1 << 16, 1 << 20)->RangeMultiplier(4);
BENCHMARK_CAPTURE(BM_RenderLong, underscores, QStringLiteral("_a __b "))->Range(1 << 16, 1 << 20)->RangeMultiplier(4);

} // namespace

BENCHMARK_MAIN();
