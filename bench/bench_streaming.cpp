// A long reply streamed into an open conversation window at 200 chunks a second
// from the loopback API server (in a thread of its own): the longest gap between
// frames while it streams, and the UI thread's CPU time against the wall clock.
// Runs inside tests/common/run-isolated (it stores a key in the private keyring):
//   tests/common/run-isolated build/bench/bench_streaming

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

#include <ctime>

namespace {

QQmlEngine *engine = nullptr;
TestHttpServer *server = nullptr;
QTemporaryDir *home = nullptr;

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
        server = &own;
        m_ready.release();
        exec();
        server = nullptr;
    }

private:
    QSemaphore m_ready;
};

double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

QList<QByteArray> chunksOf(const QString &text, qsizetype pieceLength)
{
    QList<QByteArray> chunks;
    for (qsizetype at = 0; at < text.size(); at += pieceLength) {
        const QJsonObject delta{{QStringLiteral("content"), text.mid(at, pieceLength)}};
        const QJsonObject choice{{QStringLiteral("index"), 0}, {QStringLiteral("delta"), delta}};
        chunks.append("data: " +
                      QJsonDocument(QJsonObject{{QStringLiteral("choices"), QJsonArray{choice}}})
                          .toJson(QJsonDocument::Compact) +
                      "\n\n");
    }
    chunks.append(": OPENROUTER PROCESSING\n\ndata: [DONE]\n\n");
    return chunks;
}

void BM_ReplyStreams(benchmark::State &state)
{
    QQmlComponent component(engine,
                            QUrl(QStringLiteral("qrc:/Confabo/Conversation/ContentView.qml")));
    if (component.isError()) {
        state.SkipWithError(qPrintable(component.errorString()));
        return;
    }
    const QString text = replyText(state.range(0), true);
    const qsizetype chunkCount = state.range(1);
    Preferences::instance()->setReplyFormatting(state.range(2) ? QStringLiteral("formatted")
                                                               : QStringLiteral("asWritten"));
    const QList<QByteArray> chunks = chunksOf(text, text.size() / chunkCount + 1);
    double longestGap = 0, landingGap = 0, afterLandingGap = 0, cpuShare = 0, frames = 0,
           seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            ScriptedResponse response{
                200, {}, {}, std::chrono::milliseconds(5), ScriptedResponse::Behaviour::chunks};
            response.chunks = chunks;
            QMetaObject::invokeMethod(
                server, [&response] { server->enqueue(std::move(response)); },
                Qt::BlockingQueuedConnection);
        }
        const QString path = home->filePath(QStringLiteral("streaming.confabo"));
        QFile::remove(path);
        DocumentSession session(ConfaboDocument::createNew(libraryBotSnapshots()), path, {}, 0);
        QQuickWindow window;
        window.resize(720, 640);
        // As the app's engine does: rows just outside the view are made over several frames.
        engine->setIncubationController(window.incubationController());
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
        auto *conversation = view->property("conversation").value<QObject *>();
        conversation->setProperty("draft", QStringLiteral("tell me everything"));

        auto *streamedRows = conversation->property("streamedText").value<QObject *>();
        auto *streamedReasoning = conversation->property("streamedReasoning").value<QObject *>();
        const auto lettingGo = [&] {
            return streamedRows->property("lettingGo").toBool() ||
                   streamedReasoning->property("lettingGo").toBool();
        };
        QElapsedTimer clock;
        qint64 lastFrame = -1, longest = 0, landing = -1, afterLanding = 0, frameCount = 0;
        bool streaming = false, landed = false;
        QEventLoop done;
        // Every frame asks for the next, so a gap between frames is time the UI was busy.
        // The first frame after the reply landed is counted apart: it shows the reply's rows;
        // so are the frames after it, while the streamed rows are let go of.
        QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] {
            const qint64 now = clock.elapsed();
            if (streaming && lastFrame >= 0 && !landed)
                longest = std::max(longest, now - lastFrame);
            if (streaming && landed && landing >= 0)
                afterLanding = std::max(afterLanding, now - lastFrame);
            if (streaming && landed && landing < 0)
                landing = now - lastFrame;
            if (streaming && landed && !lettingGo()) {
                streaming = false;
                done.quit();
            }
            lastFrame = now;
            ++frameCount;
            window.update();
        });
        QObject::connect(session.document(), &LiveDocument::responseAppended, &window,
                         [&] { landed = true; });
        state.ResumeTiming();
        clock.start();
        const double cpuStart = threadSeconds();
        streaming = true;
        window.update();
        QMetaObject::invokeMethod(conversation, "send");
        done.exec();
        streaming = false;
        const double cpu = threadSeconds() - cpuStart;
        const double wall = double(clock.elapsed()) / 1000.0;
        state.PauseTiming();
        longestGap = std::max(longestGap, double(longest));
        landingGap = std::max(landingGap, double(landing));
        afterLandingGap = std::max(afterLandingGap, double(afterLanding));
        cpuShare = std::max(cpuShare, cpu / wall);
        frames += double(frameCount);
        seconds += wall;
        session.finishWrites();
        const bool arrived = session.document()->messages().endsWith(text);
        delete view;
        if (!arrived) {
            state.SkipWithError("the reply is not in the transcript");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["longest_frame_gap_ms"] = longestGap;
    // The frame that shows the landed reply's rows in place of the streamed ones.
    state.counters["landing_frame_gap_ms"] = landingGap;
    // The frames after it, until the streamed rows are gone.
    state.counters["after_landing_gap_ms"] = afterLandingGap;
    state.counters["ui_thread_core_share"] = cpuShare;
    state.counters["frames_per_s"] = frames / seconds;
}

} // namespace

// 1024 chunks at 200 a second: about five seconds of streaming. A 1 MB reply in
// chunks of 1 KB (whole screens of text per frame), and 64 KB in chunks of 64
// characters, as a model writes: the last row then grows by a little each frame.
// The third argument asks for the Formatted view, where whole blocks are formatted.
BENCHMARK(BM_ReplyStreams)
    ->Args({1024 * 1024, 1024, 0})
    ->Args({64 * 1024, 1024, 0})
    ->Args({1024 * 1024, 1024, 1})
    ->Args({64 * 1024, 1024, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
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
    Preferences::instance()->setStreamReplies(true);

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
