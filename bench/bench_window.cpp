#include "botstore.h"
#include "confabodocument.h"
#include "conversationqmlmodules.h"
#include "livedocument.h"
#include "preferences.h"
#include "transcriptfixture.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <random>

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
