// Frame times of the conversation window while it works on a 20 MB, 40,000-message
// conversation: opening it, sending, a reply, a 50 MB reply, Find, zoom, resizing
// and paging up, a turn in a 200 MB conversation, and the memory an open 20 MB
// conversation holds. A probe keeps the window drawing frame after frame and runs a
// 1 ms timer; the longest gap between two ticks or two frames is the longest the
// UI thread was kept busy (max_stall_ms), and p99_ms is the 99th percentile of
// the frame times. Runs inside tests/common/run-isolated (it stores a key):
//   tests/common/run-isolated build/bench/bench_frames --benchmark_repetitions=3

#include "botstore.h"
#include "confabodocument.h"
#include "conversationqmlmodules.h"
#include "documentsession.h"
#include "preferences.h"
#include "testhttpserver.h"
#include "testkeyring.h"
#include "transcriptfixture.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

QQmlEngine *engine = nullptr;
TestHttpServer *server = nullptr;
QTemporaryDir *home = nullptr;
std::atomic<qint64> requestReceivedAt{0};
std::atomic<qint64> responseWrittenAt{0};

QElapsedTimer &benchClock()
{
    static QElapsedTimer timer;
    return timer;
}

// Microseconds: stalls are read to a tenth of a millisecond.
qint64 nowUs()
{
    return benchClock().nsecsElapsed() / 1000;
}

// The API server in a thread of its own, so that serving costs the UI thread nothing.
class ServerThread : public QThread {
public:
    void startServing()
    {
        start();
        m_ready.acquire();
    }

protected:
    void run() override
    {
        TestHttpServer own;
        // The turns' peak memory is the window's, not the server's copies of the bodies.
        own.setKeepsBodies(false);
        QObject::connect(&own, &TestHttpServer::requestReceived, &own,
                         [] { requestReceivedAt = nowUs(); });
        QObject::connect(&own, &TestHttpServer::responseWritten, &own,
                         [] { responseWrittenAt = nowUs(); });
        server = &own;
        m_ready.release();
        exec();
        server = nullptr;
    }

private:
    QSemaphore m_ready;
};

void enqueue(ScriptedResponse response)
{
    QMetaObject::invokeMethod(
        server, [&response] { server->enqueue(std::move(response)); },
        Qt::BlockingQueuedConnection);
}

QByteArray replyBody(const QString &text)
{
    const QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")},
                              {QStringLiteral("content"), text}};
    const QJsonObject choice{{QStringLiteral("index"), 0}, {QStringLiteral("message"), message}};
    return QJsonDocument(QJsonObject{{QStringLiteral("id"), QStringLiteral("gen-1")},
                                     {QStringLiteral("choices"), QJsonArray{choice}}})
        .toJson(QJsonDocument::Compact);
}

// 2,000 messages a megabyte (40,000 in 20 MB): questions and replies of one to
// three paragraphs of varied length, so that row heights vary as in a real conversation.
QByteArray conversationFile(int megabytes)
{
    ConfaboDocument document = ConfaboDocument::createNew(libraryBotSnapshots());
    const QString sentence = QStringLiteral(
        "Some words of the conversation that wrap across the line when it is narrow. ");
    std::minstd_rand random(11);
    QString text;
    text.reserve(qsizetype(megabytes + 1) * 1024 * 1024);
    for (int i = 0; i < megabytes * 2000; ++i) {
        if (i > 0)
            text += QStringLiteral("\n\n");
        text += (i % 2 == 0) ? QStringLiteral("User: ") : QStringLiteral("Assistant: ");
        const int paragraphs = 1 + int(random() % 3);
        for (int p = 0; p < paragraphs; ++p) {
            if (p > 0)
                text += QStringLiteral("\n\n");
            text += sentence.repeated(1 + int(random() % 5));
        }
    }
    document.messages = text;
    return document.encode();
}

const QByteArray &bigConversationFile()
{
    static const QByteArray bytes = conversationFile(20);
    return bytes;
}

QByteArray smallConversationFile()
{
    ConfaboDocument document = ConfaboDocument::createNew(libraryBotSnapshots());
    document.messages = QStringLiteral("User: hello\n\nAssistant: Hello! How can I help?");
    return document.encode();
}

qint64 statusKilobytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(strlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

double pssMB()
{
    QFile rollup(QStringLiteral("/proc/self/smaps_rollup"));
    if (!rollup.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : rollup.readAll().split('\n')) {
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').value(0).toDouble() * 1024.0 / 1e6;
    }
    return 0;
}

// The peak resident size starts afresh from the current one.
void resetPeakMemory()
{
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Keeps the window drawing and a 1 ms timer ticking, and records the gaps of both.
class FrameProbe {
public:
    explicit FrameProbe(QQuickWindow *window) : m_window(window)
    {
        m_ticker.setTimerType(Qt::PreciseTimer);
        m_ticker.setInterval(1);
        QObject::connect(&m_ticker, &QTimer::timeout, &m_ticker, [this] {
            const qint64 now = nowUs();
            if (m_recording && m_lastTick >= 0)
                m_maxTickGap = std::max(m_maxTickGap, now - m_lastTick);
            m_lastTick = now;
        });
        m_frames = QObject::connect(window, &QQuickWindow::frameSwapped, window, [this] {
            const qint64 now = nowUs();
            if (m_recording && m_lastFrame >= 0)
                m_frameTimes.push_back(now - m_lastFrame);
            m_lastFrame = now;
            ++m_frameCount;
            // Every frame asks for the next: a gap between frames is time the UI was busy.
            m_window->update();
        });
    }
    ~FrameProbe() { QObject::disconnect(m_frames); }

    void start()
    {
        m_frameTimes.clear();
        m_maxTickGap = 0;
        // Work the operation does before returning to the event loop counts too.
        m_lastTick = m_lastFrame = nowUs();
        m_recording = true;
        m_ticker.start();
        m_window->update();
    }
    void stop()
    {
        m_recording = false;
        m_ticker.stop();
    }
    int frameCount() const { return m_frameCount; }

    double maxStallMs() const
    {
        qint64 longest = m_maxTickGap;
        for (qint64 t : m_frameTimes)
            longest = std::max(longest, t);
        return double(longest) / 1000.0;
    }
    double p99Ms() const
    {
        if (m_frameTimes.empty())
            return 0;
        std::vector<qint64> sorted = m_frameTimes;
        std::sort(sorted.begin(), sorted.end());
        const size_t at = std::min(sorted.size() - 1, size_t(double(sorted.size()) * 0.99));
        return double(sorted[at]) / 1000.0;
    }

private:
    QQuickWindow *m_window;
    QTimer m_ticker;
    QMetaObject::Connection m_frames;
    std::vector<qint64> m_frameTimes;
    qint64 m_maxTickGap = 0, m_lastTick = -1, m_lastFrame = -1;
    int m_frameCount = 0;
    bool m_recording = false;
};

// Runs the event loop until the condition holds, checked after every frame and tick.
void waitUntil(const std::function<bool()> &condition, int timeoutMs = 60000)
{
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start();
    if (!condition())
        loop.exec();
}

void spinFrames(const FrameProbe &probe, int frames)
{
    const int until = probe.frameCount() + frames;
    waitUntil([&] { return probe.frameCount() >= until; });
}

QQuickItem *messageList(QQuickItem *view)
{
    return view->property("messageList").value<QQuickItem *>();
}

// True once the list shows its last row at the end of the view.
bool showsEnd(QQuickItem *view)
{
    QQuickItem *list = messageList(view);
    if (!list || !list->property("atYEnd").toBool())
        return false;
    QQuickItem *last = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, last),
                              Q_ARG(int, list->property("count").toInt() - 1));
    return last != nullptr;
}

// A conversation window on a session of the 20 MB conversation, shown at its end.
struct OpenWindow {
    std::unique_ptr<DocumentSession> session;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem *view = nullptr;
    std::unique_ptr<FrameProbe> probe;

    bool open(QQmlComponent &component, const QByteArray &bytes)
    {
        const QString path = home->filePath(QStringLiteral("frames.confabo"));
        QFile::remove(path);
        auto value = ConfaboDocument::fromContents(bytes, libraryBotSnapshots);
        if (!value)
            return false;
        session = std::make_unique<DocumentSession>(std::move(*value), path, QString(), 0);
        window = std::make_unique<QQuickWindow>();
        window->resize(720, 640);
        view = qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            {{QStringLiteral("document"), QVariant::fromValue(session->document())}}));
        if (!view)
            return false;
        view->setParentItem(window->contentItem());
        view->setSize(window->size());
        QObject::connect(window.get(), &QQuickWindow::widthChanged, view,
                         [this](int w) { view->setWidth(w); });
        QObject::connect(window.get(), &QQuickWindow::heightChanged, view,
                         [this](int h) { view->setHeight(h); });
        probe = std::make_unique<FrameProbe>(window.get());
        window->show();
        window->update();
        waitUntil([this] { return showsEnd(view); });
        spinFrames(*probe, 10);
        return showsEnd(view);
    }
    QObject *conversation() const { return view->property("conversation").value<QObject *>(); }
    ~OpenWindow()
    {
        if (view) {
            QMetaObject::invokeMethod(conversation(), "stop");
            session->finishWrites();
        }
        probe.reset();
        delete view;
    }
};

std::unique_ptr<QQmlComponent> contentView(benchmark::State &state)
{
    auto component = std::make_unique<QQmlComponent>(
        engine, QUrl(QStringLiteral("qrc:/Confabo/Conversation/ContentView.qml")));
    if (component->isError()) {
        state.SkipWithError(qPrintable(component->errorString()));
        return nullptr;
    }
    return component;
}

struct Figures {
    double maxStall = 0, p99 = 0, extra = 0;
    void add(const FrameProbe &probe)
    {
        maxStall = std::max(maxStall, probe.maxStallMs());
        p99 = std::max(p99, probe.p99Ms());
    }
    void report(benchmark::State &state) const
    {
        state.counters["max_stall_ms"] = maxStall;
        state.counters["p99_ms"] = p99;
    }
};

// Each iteration opens a window on the conversation, then times only the operation.
template <typename Operation>
void measureOperation(benchmark::State &state, Operation operation,
                      const QByteArray &file = bigConversationFile())
{
    auto component = contentView(state);
    if (!component)
        return;
    Figures figures;
    for (auto _ : state) {
        state.PauseTiming();
        OpenWindow open;
        if (!open.open(*component, file)) {
            state.SkipWithError("the conversation did not open at its end");
            return;
        }
        state.ResumeTiming();
        open.probe->start();
        const QString failure = operation(open);
        open.probe->stop();
        state.PauseTiming();
        if (!failure.isEmpty()) {
            state.SkipWithError(qPrintable(failure));
            return;
        }
        figures.add(*open.probe);
        state.ResumeTiming();
    }
    figures.report(state);
}

// From the file's bytes to the first frame that shows the conversation's last message.
void BM_Open20MB(benchmark::State &state)
{
    auto component = contentView(state);
    if (!component)
        return;
    const QByteArray &bytes = bigConversationFile();
    Figures figures;
    double toEnd = 0, decodeMs = 0, createMs = 0, layoutMs = 0;
    for (auto _ : state) {
        QQuickWindow window;
        window.resize(720, 640);
        FrameProbe probe(&window);
        // The bytes are in memory: parsing them is part of the wait.
        const qint64 start = nowUs();
        probe.start();
        auto value = ConfaboDocument::fromContents(bytes, libraryBotSnapshots);
        const qint64 readAt = nowUs();
        LiveDocument document(std::move(*value));
        auto *view = qobject_cast<QQuickItem *>(component->createWithInitialProperties(
            {{QStringLiteral("document"), QVariant::fromValue(&document)}}));
        const qint64 createdAt = nowUs();
        view->setParentItem(window.contentItem());
        view->setSize(window.size());
        qint64 shownAt = -1;
        QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] {
            if (shownAt < 0 && showsEnd(view))
                shownAt = nowUs();
        });
        window.show();
        waitUntil([&] { return shownAt >= 0; });
        spinFrames(probe, 30);
        probe.stop();
        toEnd = std::max(toEnd, double(shownAt - start) / 1000.0);
        // Where the wait goes: the payload decoded, the view and its model made, the first frames.
        decodeMs = std::max(decodeMs, double(readAt - start) / 1000.0);
        createMs = std::max(createMs, double(createdAt - readAt) / 1000.0);
        layoutMs = std::max(layoutMs, double(shownAt - createdAt) / 1000.0);
        figures.add(probe);
        delete view;
    }
    // The stalls count the parse and the first layout, which hold the UI thread.
    figures.report(state);
    state.counters["first_end_frame_ms"] = toEnd;
    state.counters["decode_ms"] = decodeMs;
    state.counters["create_ms"] = createMs;
    state.counters["layout_ms"] = layoutMs;
}

// From Send to the request's body reaching the server.
void BM_Send(benchmark::State &state)
{
    measureOperation(state, [](OpenWindow &open) {
        enqueue(
            {200, {}, {}, std::chrono::milliseconds(0), ScriptedResponse::Behaviour::neverAnswer});
        QObject *conversation = open.conversation();
        conversation->setProperty("draft", QStringLiteral("one more question"));
        requestReceivedAt = 0;
        QMetaObject::invokeMethod(conversation, "send");
        waitUntil([] { return requestReceivedAt > 0; });
        spinFrames(*open.probe, 10);
        return requestReceivedAt > 0 ? QString() : QStringLiteral("no request arrived");
    });
}

// A reply of `bytes` arrives; only the frames after it left the server count.
QString receive(OpenWindow &open, const QString &text)
{
    // The reply waits until sending is long over, so that its frames are its own.
    enqueue({200,
             replyBody(text),
             {},
             std::chrono::milliseconds(1500),
             ScriptedResponse::Behaviour::answer});
    QObject *conversation = open.conversation();
    conversation->setProperty("draft", QStringLiteral("tell me more"));
    bool appended = false;
    QObject::connect(open.session->document(), &LiveDocument::responseAppended, open.view,
                     [&] { appended = true; });
    responseWrittenAt = 0;
    requestReceivedAt = 0;
    open.probe->stop();
    QMetaObject::invokeMethod(conversation, "send");
    waitUntil([] { return requestReceivedAt > 0; });
    spinFrames(*open.probe, 10);
    open.probe->start();
    waitUntil([&] { return appended && showsEnd(open.view); });
    spinFrames(*open.probe, 60);
    if (!appended)
        return QStringLiteral("no reply arrived");
    if (!open.session->document()->messages().endsWith(text))
        return QStringLiteral("the reply is not in the transcript");
    return {};
}

void BM_ReceiveReply(benchmark::State &state)
{
    const QString text = replyText(2000, true);
    measureOperation(state, [&](OpenWindow &open) { return receive(open, text); });
}

void BM_ReceiveReply50MB(benchmark::State &state)
{
    const QString text = replyText(50 * 1024 * 1024, true);
    measureOperation(state, [&](OpenWindow &open) { return receive(open, text); });
}

// Typing a word into the find bar, then stepping to the next matches.
void BM_Find(benchmark::State &state)
{
    measureOperation(state, [](OpenWindow &open) {
        QMetaObject::invokeMethod(open.view, "openFindBar");
        auto *findBar = open.view->property("findBar").value<QObject *>();
        auto *field = findBar->property("field").value<QObject *>();
        auto *finder = open.view->property("finder").value<QObject *>();
        const QString word = QStringLiteral("narrow");
        for (qsizetype i = 1; i <= word.size(); ++i) {
            field->setProperty("text", word.left(i));
            spinFrames(*open.probe, 5);
        }
        waitUntil([&] {
            return !finder->property("busy").toBool() && finder->property("count").toInt() > 0;
        });
        for (int i = 0; i < 5; ++i) {
            QMetaObject::invokeMethod(finder, "previous");
            spinFrames(*open.probe, 5);
        }
        spinFrames(*open.probe, 30);
        return finder->property("count").toInt() > 0 ? QString()
                                                     : QStringLiteral("find found nothing");
    });
}

void BM_Zoom(benchmark::State &state)
{
    measureOperation(state, [](OpenWindow &open) {
        Preferences *preferences = Preferences::instance();
        const double before = preferences->uiScale();
        for (int i = 0; i < 3; ++i) {
            preferences->zoomIn();
            spinFrames(*open.probe, 10);
        }
        const bool zoomed = preferences->uiScale() > before;
        for (int i = 0; i < 3; ++i) {
            preferences->zoomOut();
            spinFrames(*open.probe, 10);
        }
        preferences->resetZoom();
        return zoomed ? QString() : QStringLiteral("the zoom did not change");
    });
}

// The window's edge dragged in and out, a step each frame.
void BM_Resize(benchmark::State &state)
{
    measureOperation(state, [](OpenWindow &open) {
        for (int step = 0; step < 240; ++step) {
            const int phase = step % 120;
            const int offset = phase < 60 ? phase * 5 : (120 - phase) * 5;
            open.window->resize(720 - offset, 640 - offset / 2);
            spinFrames(*open.probe, 1);
        }
        return QString();
    });
}

// Page Up, once a frame, from the end toward the start.
void BM_PageUp(benchmark::State &state)
{
    const int pages = int(state.range(0));
    measureOperation(state, [pages](OpenWindow &open) {
        QQuickItem *list = messageList(open.view);
        const double endY = list->property("contentY").toDouble();
        for (int i = 0; i < pages && !list->property("atYBeginning").toBool(); ++i) {
            QMetaObject::invokeMethod(list, "pageUp");
            spinFrames(*open.probe, 1);
        }
        return list->property("contentY").toDouble() < endY ? QString()
                                                            : QStringLiteral("nothing scrolled");
    });
}

// One turn in a 200 MB conversation: sending, and a short reply coming back.
void BM_Turn200MB(benchmark::State &state)
{
    const QByteArray file = conversationFile(200);
    double peak = 0, before = 0;
    measureOperation(
        state,
        [&](OpenWindow &open) {
            const QString text = replyText(2000, true);
            resetPeakMemory();
            before = double(statusKilobytes("VmRSS:")) * 1024.0;
            enqueue({200,
                     replyBody(text),
                     {},
                     std::chrono::milliseconds(200),
                     ScriptedResponse::Behaviour::answer});
            bool appended = false;
            QObject::connect(open.session->document(), &LiveDocument::responseAppended, open.view,
                             [&] { appended = true; });
            open.conversation()->setProperty("draft", QStringLiteral("one more question"));
            QMetaObject::invokeMethod(open.conversation(), "send");
            waitUntil([&] { return appended && showsEnd(open.view); }, 120000);
            spinFrames(*open.probe, 30);
            open.session->finishWrites();
            peak = std::max(peak, double(statusKilobytes("VmHWM:")) * 1024.0);
            return appended ? QString() : QStringLiteral("no reply arrived");
        },
        file);
    // The window's resident size as the turn starts, and what the turn adds at its peak.
    state.counters["rss_at_start_MB"] = before / 1e6;
    state.counters["turn_peak_growth_x_file"] = (peak - before) / double(file.size());
}

// PSS with the 20 MB conversation open against an empty window, and after
// closing it and opening a small one, over open/close cycles.
void BM_Memory20MB(benchmark::State &state)
{
    auto component = contentView(state);
    if (!component)
        return;
    const QByteArray &big = bigConversationFile();
    const QByteArray small = smallConversationFile();
    // What the app's event loop and the script engine would have freed by then.
    const auto settledPss = [] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        engine->collectGarbage();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        malloc_trim(0);
        return pssMB();
    };
    double empty = 0, open = 0, afterFirst = 0, afterLast = 0;
    for (auto _ : state) {
        {
            OpenWindow window;
            if (!window.open(*component, small)) {
                state.SkipWithError("the small conversation did not open");
                return;
            }
            empty = settledPss();
        }
        for (int cycle = 0; cycle < int(state.range(0)); ++cycle) {
            {
                OpenWindow window;
                if (!window.open(*component, big)) {
                    state.SkipWithError("the conversation did not open at its end");
                    return;
                }
                open = std::max(open, settledPss());
            }
            OpenWindow window;
            window.open(*component, small);
            (cycle == 0 ? afterFirst : afterLast) = settledPss();
        }
    }
    const double fileMB = double(big.size()) / 1e6;
    state.counters["empty_PSS_MB"] = empty;
    state.counters["open_over_empty_x_file"] = (open - empty) / fileMB;
    state.counters["after_close_MB"] = afterLast;
    state.counters["growth_over_cycles_pct"] = 100.0 * (afterLast - afterFirst) / afterFirst;
}

} // namespace

// First, before the big replies and the 200 MB turn have used memory.
BENCHMARK(BM_Memory20MB)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Open20MB)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Send)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReceiveReply)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReceiveReply50MB)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Find)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Zoom)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Resize)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PageUp)->Arg(400)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Turn200MB)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    // The renderer the app picks on a machine without a GPU, unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchClock().start();
    QTemporaryDir dir;
    home = &dir;
    BotStore::setSharedPath(dir.filePath(QStringLiteral("bots.sqlite")));
    BotStore::shared().open();
    BotStore::shared().seedIfEmpty();
    if (!TestKeyring::setKey(QStringLiteral("sk-bench")))
        qFatal("no secret store: run this through tests/common/run-isolated");

    ServerThread serverThread;
    serverThread.startServing();
    Preferences::instance()->setOpenRouterBaseURL(server->baseURL());

    QQmlEngine qml;
    qml.addImportPath(QStringLiteral("qrc:/"));
    engine = &qml;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    serverThread.quit();
    serverThread.wait();
    return 0;
}
