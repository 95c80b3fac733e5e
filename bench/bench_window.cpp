#include "botstore.h"
#include "confabodocument.h"
#include "documentbinding.h"
#include "transcriptfixture.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

Q_IMPORT_QML_PLUGIN(Confabo_BotsPlugin)
Q_IMPORT_QML_PLUGIN(Confabo_ConversationPlugin)
Q_IMPORT_QML_PLUGIN(Confabo_DocumentPlugin)
Q_IMPORT_QML_PLUGIN(Confabo_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Confabo_UiPlugin)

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
    const QString unit = spaces ? QStringLiteral("A sentence of an answer that goes on. ")
                                : QStringLiteral("unbroken");
    QString reply;
    reply.reserve(bytes + 64);
    while (reply.size() < bytes) {
        reply += unit.repeated(spaces ? 20 : 100);
        if (spaces)
            reply += QStringLiteral("\n\n");
    }
    document.messages = QStringLiteral("User: tell me everything\n\nAssistant: ") + reply;
    return document.encode();
}

// From the file's bytes to the conversation window's first frame on screen.
void openToFirstFrame(benchmark::State &state, const QByteArray &bytes)
{
    QQmlComponent component(engine,
                            QUrl(QStringLiteral("qrc:/Confabo/Conversation/ContentView.qml")));
    if (component.isError()) {
        state.SkipWithError(qPrintable(component.errorString()));
        return;
    }
    for (auto _ : state) {
        DocumentBinding document(*ConfaboDocument::fromContents(bytes, libraryBotSnapshots));
        QQuickWindow window;
        window.resize(720, 640);
        auto *view = qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            {{QStringLiteral("document"), QVariant::fromValue(&document)}}));
        view->setParentItem(window.contentItem());
        view->setSize(window.size());
        QEventLoop loop;
        QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
        window.show();
        loop.exec();
        delete view;
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_OpenToFirstFrame(benchmark::State &state)
{
    openToFirstFrame(state, conversationFile(state.range(0) * 1024 * 1024));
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
