#include "botstore.h"
#include "confabodocument.h"
#include "conversationqmlmodules.h"
#include "livedocument.h"
#include "preferences.h"
#include "transcriptfixture.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

QQmlEngine *engine = nullptr;

QByteArray conversationFile(qsizetype bytes)
{
    ConfaboDocument document = ConfaboDocument::createNew(libraryBotSnapshots());
    document.messages = makeTranscript(bytes);
    return document.encode();
}

// One question and one reply of `bytes` of prose, in paragraphs or, with
// spaces false, as one unbroken word.
QByteArray longReplyFile(qsizetype bytes, bool spaces)
{
    ConfaboDocument document = ConfaboDocument::createNew(libraryBotSnapshots());
    document.messages =
        QStringLiteral("User: tell me everything\n\nAssistant: ") + replyText(bytes, spaces);
    return document.encode();
}

// `messages` turns: short questions and replies of one to four paragraphs, so
// that row heights vary as in a real conversation.
QByteArray variedConversationFile(int messages)
{
    ConfaboDocument document = ConfaboDocument::createNew(libraryBotSnapshots());
    const QString sentence = QStringLiteral(
        "Some words here that wrap across the line when the window is narrow enough. ");
    std::minstd_rand random(7);
    QString text;
    for (int i = 0; i < messages / 2; ++i) {
        text += QStringLiteral("User: question %1 about something\n\nAssistant: ").arg(i);
        const int paragraphs = 1 + int(random() % 4);
        for (int p = 0; p < paragraphs; ++p) {
            if (p > 0)
                text += QStringLiteral("\n\n");
            text += sentence.repeated(1 + int(random() % 9));
        }
        text += QStringLiteral("\n\n");
    }
    document.messages = text;
    return document.encode();
}

// `messages` turns of technical answers: code blocks, lists, links and code spans.
QByteArray technicalConversationFile(int messages)
{
    ConfaboDocument document = ConfaboDocument::createNew(libraryBotSnapshots());
    QString text = makeTranscript(1);
    const QString turn = u"\n\n"_s + text;
    for (int i = 2; i < messages / 2; ++i)
        text += turn;
    document.messages = text;
    return document.encode();
}

// `messages` turns whose replies hold every block a technical answer has: a
// heading, a nested list, a table, a quote and a code block.
QByteArray richTechnicalConversationFile(int messages)
{
    ConfaboDocument document = ConfaboDocument::createNew(libraryBotSnapshots());
    const QString turn =
        QStringLiteral("User: How do I pick a container for lookups?\n\n"
                       "Assistant: ## Choosing\n\n"
                       "It depends on the keys:\n"
                       "1. **Ordered** keys: `std::map`\n"
                       "   - iteration in order\n"
                       "   - O(log n) lookups\n"
                       "2. **Hashed** keys: `std::unordered_map`\n\n"
                       "| container | lookup | order |\n"
                       "|---|:-:|---|\n"
                       "| `map` | O(log n) | sorted |\n"
                       "| `unordered_map` | O(1) | none |\n\n"
                       "> Measure before you switch.\n\n"
                       "```cpp\nstd::unordered_map<std::string, int> ages;\nages.reserve(1024);\n"
                       "ages[\"Zoë\"] = 31;\n```\n\n"
                       "See https://en.cppreference.com/w/cpp/container for the rest.");
    QString text = turn;
    for (int i = 1; i < messages / 2; ++i)
        text += u"\n\n"_s + turn;
    document.messages = text;
    return document.encode();
}

// The preference for one benchmark, set back to as written afterwards.
struct Formatting {
    explicit Formatting(bool formatted)
    {
        Preferences::instance()->setReplyFormatting(formatted ? u"formatted"_s : u"asWritten"_s);
    }
    ~Formatting() { Preferences::instance()->setReplyFormatting(u"asWritten"_s); }
};

// True once the list shows its last row at the end of the view.
bool showsEnd(QQuickItem *view)
{
    auto *list = view->property("messageList").value<QQuickItem *>();
    if (!list || !list->property("atYEnd").toBool())
        return false;
    QQuickItem *last = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, last),
                              Q_ARG(int, list->property("count").toInt() - 1));
    return last != nullptr;
}

// From the file's bytes to the conversation window's first frame on screen.
// With untilEnd, to the first frame that shows the conversation's last message.
void openToFirstFrame(benchmark::State &state, const QByteArray &bytes, bool untilEnd = false)
{
    QQmlComponent component(engine,
                            QUrl(QStringLiteral("qrc:/Confabo/Conversation/ContentView.qml")));
    if (component.isError()) {
        state.SkipWithError(qPrintable(component.errorString()));
        return;
    }
    for (auto _ : state) {
        LiveDocument document(*ConfaboDocument::fromContents(bytes, libraryBotSnapshots));
        QQuickWindow window;
        window.resize(720, 640);
        auto *view = qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            {{QStringLiteral("document"), QVariant::fromValue(&document)}}));
        view->setParentItem(window.contentItem());
        view->setSize(window.size());
        QEventLoop loop;
        QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, [&] {
            if (!untilEnd || showsEnd(view))
                loop.quit();
        });
        window.show();
        loop.exec();
        delete view;
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// One open, from the file's bytes to the first frame that shows its last
// message, in milliseconds; `frames` counts the frames drawn until then.
double openToEndMilliseconds(QQmlComponent &component, const QByteArray &bytes,
                             int *frames = nullptr)
{
    QElapsedTimer clock;
    clock.start();
    LiveDocument document(*ConfaboDocument::fromContents(bytes, libraryBotSnapshots));
    QQuickWindow window;
    window.resize(720, 640);
    auto *view = qobject_cast<QQuickItem *>(component.createWithInitialProperties(
        {{QStringLiteral("document"), QVariant::fromValue(&document)}}));
    view->setParentItem(window.contentItem());
    view->setSize(window.size());
    QEventLoop loop;
    int swapped = 0;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, [&] {
        ++swapped;
        if (showsEnd(view))
            loop.quit();
    });
    window.show();
    loop.exec();
    if (frames)
        *frames = swapped;
    const double milliseconds = double(clock.nsecsElapsed()) / 1e6;
    delete view;
    // What the view left to delete goes now, not inside the next open's time.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return milliseconds;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Both modes in one run, opened in turns (the order swapped every time), so that
// a machine busy with other work weighs on both alike. Reports the medians of
// each mode and the median of the ratios of the pairs.
void compareFormatting(benchmark::State &state, const QByteArray &bytes)
{
    QQmlComponent component(engine,
                            QUrl(QStringLiteral("qrc:/Confabo/Conversation/ContentView.qml")));
    if (component.isError()) {
        state.SkipWithError(qPrintable(component.errorString()));
        return;
    }
    for (const bool formatted : {false, true}) { // caches warmed for both
        const Formatting formatting(formatted);
        openToEndMilliseconds(component, bytes);
    }
    std::vector<double> asWritten;
    std::vector<double> formatted;
    std::vector<double> ratios;
    std::vector<double> frames[2];
    for (auto _ : state) {
        const bool formattedFirst = asWritten.size() % 2 == 1;
        double pair[2] = {};
        for (const bool mode : {formattedFirst, !formattedFirst}) {
            const Formatting formatting(mode);
            int drawn = 0;
            pair[mode] = openToEndMilliseconds(component, bytes, &drawn);
            frames[mode].push_back(drawn);
        }
        asWritten.push_back(pair[0]);
        formatted.push_back(pair[1]);
        ratios.push_back(pair[1] / pair[0]);
        state.SetIterationTime((pair[0] + pair[1]) / 1000);
    }
    state.counters["asWritten_ms"] = median(asWritten);
    state.counters["formatted_ms"] = median(formatted);
    state.counters["ratio"] = median(formatted) / median(asWritten);
    state.counters["pairRatio"] = median(ratios);
    state.counters["asWrittenFrames"] = median(frames[0]);
    state.counters["formattedFrames"] = median(frames[1]);
    state.counters["worstPairRatio"] = *std::max_element(ratios.begin(), ratios.end());
}

// The 20,000-message conversations, formatted against as written: prose (second
// argument 0), the technical replies of the other benchmarks (1) and replies with
// every kind of block (2).
void BM_FormattedAgainstAsWritten(benchmark::State &state)
{
    const int messages = int(state.range(0));
    compareFormatting(state, state.range(1) == 2   ? richTechnicalConversationFile(messages)
                             : state.range(1) == 1 ? technicalConversationFile(messages)
                                                   : variedConversationFile(messages));
}

void BM_OpenToFirstFrame(benchmark::State &state)
{
    openToFirstFrame(state, conversationFile(state.range(0) * 1024 * 1024));
}

// The 20,000-message conversation opens at its end.
void BM_OpenAtEnd(benchmark::State &state)
{
    openToFirstFrame(state, variedConversationFile(int(state.range(0))), true);
}

// The same with replies formatted (second argument 1) or as written (0).
void BM_OpenAtEndFormatting(benchmark::State &state)
{
    const Formatting formatting(state.range(1) != 0);
    openToFirstFrame(state, variedConversationFile(int(state.range(0))), true);
}

void BM_OpenTechnicalAtEnd(benchmark::State &state)
{
    const Formatting formatting(state.range(1) != 0);
    openToFirstFrame(state, technicalConversationFile(int(state.range(0))), true);
}

// A single reply of that many megabytes: the list lays out only the pieces in view.
void BM_OpenLongReply(benchmark::State &state)
{
    openToFirstFrame(state, longReplyFile(state.range(0) * 1024 * 1024, true));
}

void BM_OpenLongWord(benchmark::State &state)
{
    openToFirstFrame(state, longReplyFile(state.range(0) * 1024 * 1024, false));
}

} // namespace

BENCHMARK(BM_OpenToFirstFrame)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenAtEnd)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenAtEndFormatting)
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_OpenTechnicalAtEnd)
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_FormattedAgainstAsWritten)
    ->Args({20000, 2})
    ->Args({20000, 1})
    ->Args({20000, 0})
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_OpenLongReply)->Arg(1)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenLongWord)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    // A private home: the library, the preferences and no secret store to wait for.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    BotStore::setSharedPath(home.filePath(QStringLiteral("bots.sqlite")));
    BotStore::shared().open();
    BotStore::shared().seedIfEmpty();
    QQmlEngine qml;
    qml.addImportPath(QStringLiteral("qrc:/"));
    engine = &qml;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
