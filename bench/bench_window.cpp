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

// From the file's bytes to the conversation window's first frame on screen.
void BM_OpenToFirstFrame(benchmark::State &state)
{
    const QByteArray bytes = conversationFile(state.range(0) * 1024 * 1024);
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

} // namespace

BENCHMARK(BM_OpenToFirstFrame)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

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
