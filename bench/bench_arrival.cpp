// A big reply arriving in an open conversation window, from the loopback API
// server: how long after it lands the window shows it, the longest gap between
// frames and the longest the UI thread was kept from a 16 ms timer, and the peak
// memory against the reply's size. Runs inside tests/common/run-isolated (it
// stores a key in the private keyring):
//   tests/common/run-isolated build/bench/bench_arrival --benchmark_repetitions=3

#include "botstore.h"
#include "confabodocument.h"
#include "conversationqmlmodules.h"
#include "documentsession.h"
#include "preferences.h"
#include "testhttpserver.h"
#include "testkeyring.h"
#include "transcriptfixture.h"

#include <QDebug>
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

#include <atomic>

#include <malloc.h>

namespace {

QQmlEngine *engine = nullptr;
TestHttpServer *server = nullptr;
QTemporaryDir *home = nullptr;
std::atomic<qint64> responseWrittenAt{0};

QElapsedTimer &benchClock()
{
    static QElapsedTimer timer;
    return timer;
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
        QObject::connect(&own, &TestHttpServer::responseWritten, &own,
                         [] { responseWrittenAt = benchClock().elapsed(); });
        server = &own;
        m_ready.release();
        exec();
        server = nullptr;
    }

private:
    QSemaphore m_ready;
};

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

// Starts the peak resident size afresh from the current one, with the memory
// earlier rounds freed given back, so that reusing it does not hide a peak.
void resetPeakMemory()
{
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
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

struct Measures {
    qint64 sentAt = 0, appendedAt = -1, shownAt = -1;
    qint64 lastFrame = -1, longestFrameGap = 0, longestGapAfterArrival = 0;
    qint64 lastTick = -1, longestTimerDelay = 0;
};

void arrive(benchmark::State &state, qsizetype bytes, bool spaces, const QString &before = {})
{
    QQmlComponent component(engine,
                            QUrl(QStringLiteral("qrc:/Confabo/Conversation/ContentView.qml")));
    if (component.isError()) {
        state.SkipWithError(qPrintable(component.errorString()));
        return;
    }
    const QString text = replyText(bytes, spaces);
    const qsizetype utf8Size = text.toUtf8().size();
    const QByteArray body = replyBody(text);
    double arrivalToShown = 0, longestGap = 0, longestArrivalGap = 0, longestDelay = 0, peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            ScriptedResponse response{200, body, {}, {}, {}};
            QMetaObject::invokeMethod(
                server, [&response] { server->enqueue(std::move(response)); },
                Qt::BlockingQueuedConnection);
        }
        const QString path = home->filePath(QStringLiteral("arrival.confabo"));
        QFile::remove(path);
        ConfaboDocument value = ConfaboDocument::createNew(libraryBotSnapshots());
        value.messages = before;
        DocumentSession session(std::move(value), path, {}, 0);
        QQuickWindow window;
        window.resize(720, 640);
        auto *view = qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            {{QStringLiteral("document"), QVariant::fromValue(session.document())}}));
        view->setParentItem(window.contentItem());
        view->setSize(window.size());
        {
            QEventLoop shown;
            QObject::connect(&window, &QQuickWindow::frameSwapped, &shown, &QEventLoop::quit);
            window.show();
            shown.exec();
        }
        auto *controller = view->property("controller").value<QObject *>();
        controller->setProperty("inputText", QStringLiteral("tell me everything"));

        Measures m;
        QEventLoop done;
        // Every frame asks for the next, so a gap between frames is time the UI was busy.
        QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] {
            const qint64 now = benchClock().elapsed();
            if (m.lastFrame >= 0)
                m.longestFrameGap = std::max(m.longestFrameGap, now - m.lastFrame);
            // Frames that end after the answer went out: the sending is over.
            if (m.lastFrame >= 0 && responseWrittenAt > 0 && now > responseWrittenAt)
                m.longestGapAfterArrival = std::max(m.longestGapAfterArrival, now - m.lastFrame);
            m.lastFrame = now;
            if (m.appendedAt >= 0 && m.shownAt < 0) {
                m.shownAt = now;
                // Long enough for the scroll to the end and the rows it builds.
                QTimer::singleShot(1500, &done, &QEventLoop::quit);
            }
            window.update();
        });
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout, &window, [&] {
            const qint64 now = benchClock().elapsed();
            if (m.lastTick >= 0)
                m.longestTimerDelay = std::max(m.longestTimerDelay, now - m.lastTick - 16);
            m.lastTick = now;
        });
        QObject::connect(session.document(), &LiveDocument::responseAppended, &window,
                         [&] { m.appendedAt = benchClock().elapsed(); });

        resetPeakMemory();
        const qint64 baseline = statusKilobytes("VmRSS:");
        state.ResumeTiming();
        responseWrittenAt = 0;
        m.sentAt = benchClock().elapsed();
        ticker.start(16);
        window.update();
        QMetaObject::invokeMethod(controller, "send");
        done.exec();
        ticker.stop();
        state.PauseTiming();

        arrivalToShown += double(m.shownAt - responseWrittenAt);
        longestGap = std::max(longestGap, double(m.longestFrameGap));
        longestArrivalGap = std::max(longestArrivalGap, double(m.longestGapAfterArrival));
        longestDelay = std::max(longestDelay, double(m.longestTimerDelay));
        peak = std::max(peak, double(statusKilobytes("VmHWM:") - baseline) * 1024.0);
        session.finishWrites();
        const bool arrived = session.document()->messages().endsWith(text);
        if (!arrived)
            qWarning() << "not arrived:" << session.document()->messages().right(300);
        delete view;
        if (!arrived) {
            state.SkipWithError("the reply is not in the transcript");
            break;
        }
        state.ResumeTiming();
    }
    using benchmark::Counter;
    state.counters["arrival_to_shown_ms"] = Counter(arrivalToShown, Counter::kAvgIterations);
    state.counters["longest_frame_gap_ms"] = longestGap;
    state.counters["gap_after_arrival_ms"] = longestArrivalGap;
    state.counters["longest_timer_delay_ms"] = longestDelay;
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["peak_x_reply"] = peak / double(utf8Size);
}

void BM_ReplyArrives(benchmark::State &state)
{
    arrive(state, state.range(0) * 1024 * 1024, true);
}

void BM_UnbrokenReplyArrives(benchmark::State &state)
{
    arrive(state, state.range(0) * 1024 * 1024, false);
}

// A short reply at the end of a long conversation: the cost must not follow the
// transcript's length.
void BM_ReplyEndsLongConversation(benchmark::State &state)
{
    arrive(state, 64 * 1024, true, makeTranscript(state.range(0) * 1024 * 1024));
}

} // namespace

BENCHMARK(BM_ReplyArrives)
    ->Arg(1)
    ->Arg(5)
    ->Arg(50)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ReplyEndsLongConversation)
    ->Arg(20)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_UnbrokenReplyArrives)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char **argv)
{
    // The renderer the app picks on a machine without a GPU, unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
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
