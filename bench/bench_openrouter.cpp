/*
 * Measures how fast a long conversation is encoded into a request body and how fast an endpoint
 * catalogue becomes a sorted model list. Plain copies of the same conversation text give a
 * baseline for the encoder. Inputs are generated before each timing loop, so the figures cover the
 * work inside the loop and not the making of the data.
 */
#include "chatmessage.h"
#include "chatwire.h"
#include "modelcatalogue.h"
#include "transcriptfixture.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

constexpr qsizetype messageCount = 5000;
constexpr qsizetype transcriptBytes = 10 * 1024 * 1024;

// 5,000 messages of about 2 KB each, cut from a realistic transcript.
const QList<ChatMessage> &conversation()
{
    // Built on the first call and kept for the whole run, so the benchmarks that use it work on
    // the same messages.
    static const QList<ChatMessage> messages = [] {
        const QString text = makeTranscript(transcriptBytes);
        // Integer division drops the remainder: a text of 10,485,760 characters gives chunks of
        // 2,097 and leaves the last 760 out.
        const qsizetype chunk = text.size() / messageCount;
        QList<ChatMessage> list;
        for (qsizetype i = 0; i < messageCount; ++i)
            list.append({QUuid::createUuid(), i % 2 ? u"Assistant"_qs : u"User"_qs,
                         text.mid(i * chunk, chunk)});
        return list;
    }();
    return messages;
}

// 2,000 endpoints: 500 models, each served by four providers.
QByteArray endpointCatalogue()
{
    QByteArray json = R"({"data":[)";
    for (int i = 0; i < 2000; ++i) {
        // 7919 and 500 share no factor, so any 500 consecutive values of i visit each model once:
        // 0, 419, 338 and so on.
        const int model = (i * 7919) % 500; // providers of one model are spread out
        // Model 419 becomes "vendor12/model-419", named "Vendor 12: Model 419"; even numbers get a
        // lower-case "vendor", so the names to sort differ in case too.
        json += (i ? "," : "") + QByteArrayLiteral(R"({"model_id":"vendor)") +
                QByteArray::number(model % 37) + "/model-" + QByteArray::number(model) +
                R"(","model_name":")" + (model % 2 ? "Vendor " : "vendor ") +
                QByteArray::number(model % 37) + ": Model " + QByteArray::number(model) +
                R"(","provider_name":"P)" + QByteArray::number(i % 4) + R"(","context_length":)" +
                QByteArray::number(8192 << (i % 5)) + R"(,"pricing":{"prompt":"0.000000)" +
                QByteArray::number(100 + i % 900) + R"(","completion":"0.00000)" +
                QByteArray::number(1000 + i % 9000) + R"("}})";
    }
    return json + "]}";
}

QByteArray conversationUtf8()
{
    QByteArray bytes;
    for (const ChatMessage &message : conversation())
        bytes += message.content.toUtf8();
    return bytes;
}

void BM_CopyFloor(benchmark::State &state)
{
    measureCopyFloor(state, conversationUtf8());
}

// The same copy into a new buffer, as the encoder must make one.
void BM_CopyFloorNewBuffer(benchmark::State &state)
{
    const QByteArray bytes = conversationUtf8();
    for (auto _ : state) {
        // The pointer and size constructor copies the bytes; copying the QByteArray itself would
        // only share its buffer.
        const QByteArray copy(bytes.constData(), bytes.size());
        benchmark::DoNotOptimize(copy.constData());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_EncodeRequest(benchmark::State &state)
{
    const QList<ChatMessage> &messages = conversation();
    const QStringList providers{u"Groq"_qs, u"Together"_qs, u"Fireworks"_qs};
    // Throughput counts the UTF-8 message text, not the longer JSON body, which keeps it
    // comparable with the copy floors.
    const qsizetype size = conversationUtf8().size();
    for (auto _ : state) {
        const QByteArray body =
            encodeChatRequest(u"meta-llama/llama-3.3-70b-instruct"_qs,
                              assembleMessages(messages, u"Be brief."_qs), providers);
        benchmark::DoNotOptimize(body.constData());
    }
    state.SetBytesProcessed(state.iterations() * size);
}

void BM_FoldAndSort(benchmark::State &state)
{
    const std::vector<ZDREndpoint> endpoints = decodeEndpoints(endpointCatalogue()).value();
    for (auto _ : state) {
        // Folding again in each round hands the sort a fresh list instead of one it has already
        // ordered.
        QList<OpenRouterModel> models = foldEndpoints(endpoints);
        sortModelsByName(models);
        benchmark::DoNotOptimize(models.constData());
    }
    state.SetItemsProcessed(state.iterations() * qsizetype(endpoints.size()));
}

void BM_DecodeFoldAndSort(benchmark::State &state)
{
    const QByteArray body = endpointCatalogue();
    for (auto _ : state) {
        const Result<QList<OpenRouterModel>> models = buildCatalogue(body);
        benchmark::DoNotOptimize(models.value().constData());
    }
    // Must match the number of endpoints that endpointCatalogue() writes.
    state.SetItemsProcessed(state.iterations() * 2000);
}

} // namespace

BENCHMARK(BM_CopyFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyFloorNewBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeRequest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FoldAndSort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeFoldAndSort)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
