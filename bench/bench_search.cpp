// Find in Conversations over a generated set of conversation files: about 2,000
// files of 512 KiB each (1 GiB), searched warm (the files are in the page cache
// after the first round). CONFABO_BENCH_SEARCH_DIR keeps the set between runs.
#include "confabodocument.h"
#include "conversationsearch.h"
#include "transcriptfixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>

namespace {

constexpr int fileCount = 2000;
constexpr qsizetype fileBytes = 512 * 1024;

// One file in a hundred holds the rare word, in a reply in its middle.
QString folderOfFiles()
{
    static std::unique_ptr<QTemporaryDir> temporary;
    static QString folder;
    if (!folder.isEmpty())
        return folder;
    folder = qEnvironmentVariable("CONFABO_BENCH_SEARCH_DIR");
    if (folder.isEmpty()) {
        temporary = std::make_unique<QTemporaryDir>();
        folder = temporary->path();
    }
    QDir().mkpath(folder);
    if (QDir(folder).entryList({QStringLiteral("*.confabo")}).size() == fileCount)
        return folder;
    const QString base = makeTranscript(fileBytes - 2048);
    ConfaboDocument document;
    document.bots = {BotSnapshot{QUuid::createUuid(), QStringLiteral("Minglet"),
                                 QStringLiteral("meta-llama/llama-3.3-70b-instruct"),
                                 QStringLiteral("You are a helpful assistant.")}};
    document.activeBotId = document.bots.first().id;
    for (int i = 0; i < fileCount; ++i) {
        document.messages = base;
        if (i % 100 == 0)
            document.messages.insert(base.size() / 2, QStringLiteral(" a Zeppelin over the bay "));
        document.messages += QStringLiteral("\n\nUser: thanks, conversation %1").arg(i);
        QFile file(QStringLiteral("%1/conversation-%2.confabo")
                       .arg(folder)
                       .arg(i, 4, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(document.encode()) < 0)
            qFatal("cannot write the benchmark's files");
    }
    return folder;
}

void searchFolder(benchmark::State &state, const QString &query, bool wholeWord)
{
    SearchRequest request;
    request.query = query;
    request.wholeWord = wholeWord;
    request.folders = {folderOfFiles()};
    const std::atomic<bool> cancelled = false;
    qint64 bytes = 0;
    std::atomic<int> hits = 0;
    for (auto _ : state) {
        bytes += ConversationSearch::run(
            request, cancelled, [&](const SearchFileResult &result) { hits += result.hitCount; },
            QThreadPool::globalInstance());
    }
    state.SetBytesProcessed(bytes);
    state.counters["hits"] = benchmark::Counter(double(hits), benchmark::Counter::kAvgIterations);
}

// A word in one file of a hundred: the scan alone.
void BM_SearchRareWord(benchmark::State &state)
{
    searchFolder(state, QStringLiteral("zeppelin"), false);
}

// A word in every message: the scan, and every hit mapped to its message.
void BM_SearchCommonWord(benchmark::State &state)
{
    searchFolder(state, QStringLiteral("bucket"), true);
}

// A query with a letter outside ASCII, whose cases differ in their second byte.
void BM_SearchNonAscii(benchmark::State &state)
{
    searchFolder(state, QStringLiteral("ZOË"), false);
}

} // namespace

BENCHMARK(BM_SearchRareWord)->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(0.5);
BENCHMARK(BM_SearchCommonWord)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchNonAscii)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
