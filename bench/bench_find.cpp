#include "livedocument.h"
#include "markdownrenderer.h"
#include "messagelistmodel.h"
#include "transcriptfinder.h"
#include "transcriptfixture.h"
#include "transcriptsearch.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

namespace {

// About 20,000 messages (10,000 turns of a question and a ~700-character reply).
const QString &transcript()
{
    static const QString text = makeTranscript(8'700'000);
    return text;
}

ConfaboDocument transcriptDocument()
{
    ConfaboDocument value;
    value.messages = transcript();
    return value;
}

// A query typed again while the transcript stays: only the search over the shown texts runs.
void BM_FindInShownRows(benchmark::State &state)
{
    LiveDocument document(transcriptDocument());
    MessageListModel model;
    model.setDocument(&document);
    QList<QString> texts;
    for (const MessageListModel::RowSource &source : model.rowSources())
        texts.append(shownText(source.markdown()));
    qsizetype found = 0;
    for (auto _ : state) {
        found = findInRows(texts, u"rehash").size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["rows"] = double(texts.size());
    state.counters["matches"] = double(found);
}
BENCHMARK(BM_FindInShownRows)->Unit(benchmark::kMillisecond);

// The first query after the bar opens: the rows' shown texts and the search, on
// the worker, until the answer is in the finder on this thread.
void BM_FinderFirstAnswer(benchmark::State &state)
{
    int argc = 1;
    char name[] = "bench_find";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    LiveDocument document(transcriptDocument());
    MessageListModel model;
    model.setDocument(&document);
    int count = 0;
    for (auto _ : state) {
        TranscriptFinder finder;
        finder.setModel(&model);
        QEventLoop loop;
        QObject::connect(&finder, &TranscriptFinder::resultsChanged, &loop, &QEventLoop::quit);
        finder.setQuery(QStringLiteral("Rehash"));
        loop.exec();
        count = finder.count();
    }
    state.counters["matches"] = double(count);
}
BENCHMARK(BM_FinderFirstAnswer)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
