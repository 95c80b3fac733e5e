/*
 * Times what happens to a conversation document as its transcript grows: text split into messages,
 * the document encoded whole or streamed, and the encoded bytes decoded again. Each benchmark's
 * argument is a size in megabytes, and the text comes from one cache, so all of them work on the
 * same transcript at a given size. Inputs are built before the timed loops, and throughput is
 * reported in bytes so that sizes can be compared.
 */
#include "chatmessage.h"
#include "confabodocument.h"
#include "transcriptfixture.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

const QString &transcriptOf(int64_t megabytes)
{
    // Map nodes never move, so a reference handed out earlier stays valid when another size is
    // added.
    static std::map<int64_t, QString> cache;
    auto it = cache.find(megabytes);
    if (it == cache.end())
        it = cache.emplace(megabytes, makeTranscript(megabytes * 1024 * 1024)).first;
    return it->second;
}

ConfaboDocument documentOf(int64_t megabytes)
{
    ConfaboDocument document;
    document.bots = {BotSnapshot{QUuid::createUuid(), QStringLiteral("Minglet"),
                                 QStringLiteral("meta-llama/llama-3.3-70b-instruct"),
                                 QStringLiteral("You are a helpful assistant.")}};
    // The id is random on each call, so it is read back from the list to make the active bot one
    // the document holds.
    document.activeBotId = document.bots.first().id;
    document.messages = transcriptOf(megabytes);
    return document;
}

void BM_CopyFloor(benchmark::State &state)
{
    // The conversion finishes before the call begins, so its cost stays out of the measurement.
    measureCopyFloor(state, transcriptOf(state.range(0)).toUtf8());
}

void BM_ParseMessages(benchmark::State &state)
{
    const QString &text = transcriptOf(state.range(0));
    // Counted in UTF-8, since QString's own size counts UTF-16 units.
    const qsizetype utf8Size = text.toUtf8().size();
    for (auto _ : state) {
        QList<ChatMessage> messages = parseMessages(text);
        benchmark::DoNotOptimize(messages.data());
    }
    state.SetBytesProcessed(state.iterations() * utf8Size);
}

void BM_WriteDocument(benchmark::State &state)
{
    const ConfaboDocument document = documentOf(state.range(0));
    qsizetype size = 0;
    for (auto _ : state) {
        QByteArray bytes = document.encode();
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * size);
}

// What saving does: the payload streamed out a slice at a time (here into /dev/null,
// so that the disk is not measured).
void BM_WriteDocumentStreamed(benchmark::State &state)
{
    const ConfaboDocument document = documentOf(state.range(0));
    QFile sink(QStringLiteral("/dev/null"));
    if (!sink.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        state.SkipWithError("cannot open /dev/null");
        return;
    }
    for (auto _ : state) {
        if (!document.encodeTo(sink))
            state.SkipWithError("write failed");
    }
    // Encoded once more after the loop, untimed, only to learn the payload's size.
    state.SetBytesProcessed(state.iterations() * document.encode().size());
}

void BM_ReadDocument(benchmark::State &state)
{
    // As a file is read: one buffer with the room the JSON reader looks past the end.
    QByteArray bytes = documentOf(state.range(0)).encode();
    // Reserving raises the capacity alone, so size() still counts just the payload below.
    bytes.reserve(bytes.size() + ConfaboDocument::readPadding);
    for (auto _ : state) {
        std::optional<ConfaboDocument> document = ConfaboDocument::fromContents(bytes, {});
        benchmark::DoNotOptimize(document->messages.data());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

} // namespace

BENCHMARK(BM_CopyFloor)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseMessages)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteDocument)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteDocumentStreamed)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDocument)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
