// Not a test: draws the bot editor in each state of its model row and with its
// toast, in both schemes (without a key, as the library's last bot), into PNG files to look at.
// Needs a keyring (run it through the test session script). Usage: editor_screenshots OUTDIR
#include "botdetailcontroller.h"
#include "botlibrarymodel.h"
#include "botstore.h"
#include "modelservice.h"
#include "testhttpserver.h"
#include "testkeyring.h"
#include "uuidtext.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// These modules are linked statically and must be named here for the QML below to import them.
Q_IMPORT_QML_PLUGIN(Confabo_AppPlugin)
Q_IMPORT_QML_PLUGIN(Confabo_BotsPlugin)
Q_IMPORT_QML_PLUGIN(Confabo_UiPlugin)

namespace {

// lib and botId are required and so must be given at creation. The alias lets the C++ code reach
// the editor inside the window, to switch off deletion and to call its controller.
const char window[] = R"(
import QtQuick
import Confabo.App
import Confabo.Bots

ThemedWindow {
    id: window
    required property BotLibraryModel lib
    required property string botId
    readonly property alias editor: editor
    width: 520
    height: 660
    visible: true
    BotDetailView {
        id: editor
        anchors.fill: parent
        library: window.lib
        botId: window.botId
        canDelete: true
    }
}
)";

// Prices are per token and written as strings: 0.00000059 comes to $0.59 for a million tokens. The
// last model has zero prices, so the list also holds a free one.
const QByteArray catalogue = R"({"data":[
 {"model_id":"meta-llama/llama-3.3-70b-instruct","model_name":"Meta: Llama 3.3 70B Instruct",
  "context_length":131072,"pricing":{"prompt":"0.00000059","completion":"0.00000079"}},
 {"model_id":"qwen/qwen3-32b","model_name":"Qwen: Qwen3 32B","context_length":40960,
  "pricing":{"prompt":"0.0000001","completion":"0.0000003"}},
 {"model_id":"google/gemma-2-9b-it","model_name":"Google: Gemma 2 9B","context_length":8192,
  "pricing":{"prompt":"0","completion":"0"}}]})";

// The same catalogue without the bot's model (it left the zero-data-retention list).
const QByteArray catalogueWithoutTheBotsModel = R"({"data":[
 {"model_id":"qwen/qwen3-32b","model_name":"Qwen: Qwen3 32B","context_length":40960,
  "pricing":{"prompt":"0.0000001","completion":"0.0000003"}},
 {"model_id":"google/gemma-2-9b-it","model_name":"Google: Gemma 2 9B","context_length":8192,
  "pricing":{"prompt":"0","completion":"0"}}]})";

// One picture's setup. The response is queued only when hasKey is set, and toast asks for an
// export just before the picture is taken.
struct Shot {
    const char *name;
    bool hasKey;
    ScriptedResponse response;
    bool toast = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QTemporaryDir dir;
    BotStore store(dir.filePath(QStringLiteral("bots.sqlite")));
    store.open();
    QList<Bot> bots{
        Bot::make(QStringLiteral("Tutor"), QStringLiteral("meta-llama/llama-3.3-70b-instruct"),
                  QStringLiteral("You are a patient tutor.\nExplain one step at a time, "
                                 "and ask a question before moving on."))};
    store.save(bots, {});
    BotLibraryModel library(store);
    // The id is made together with the bot, so it has to be read from the list and cannot be
    // written into the QML as a constant.
    const QString botId = UuidText::toText(bots.first().id);

    // The first response is never answered, which holds the editor in its loading state for as
    // long as the picture takes. The row without a key leaves its response empty because it is not
    // queued.
    const QList<Shot> shots{
        {"loading", true, {200, {}, {}, {}, ScriptedResponse::Behaviour::neverAnswer}},
        {"catalogue", true, {200, catalogue}},
        {"unlisted", true, {200, catalogueWithoutTheBotsModel}},
        {"nokey", false, {}},
        {"error", true, {401, R"({"error":{"message":"No auth credentials found","code":401}})"}},
        {"toast", true, {200, catalogue}, true},
    };
    for (const Shot &shot : shots) {
        for (const bool dark : {false, true}) {
            // A new server for each picture keeps an unanswered request or an unused reply from
            // reaching the next one.
            TestHttpServer server;
            const QString base = server.baseURL();
            // The service is given a function that returns the address. It captures the string by
            // value, so it does not depend on this local.
            ModelService::resetShared([base] { return base; });
            // The key and the reply must both be in place before the view is created, since the
            // view loads its catalogue by itself. An empty string stands for no key.
            TestKeyring::setKey(shot.hasKey ? QStringLiteral("sk-shots") : QString());
            if (shot.hasKey)
                server.enqueue(shot.response);

            QQmlEngine engine;
            engine.addImportPath(QStringLiteral("qrc:/"));
            QQmlComponent component(&engine);
            component.setData(window, QUrl(QStringLiteral("qrc:/shots/Editor.qml")));
            std::unique_ptr<QQuickWindow> view(
                qobject_cast<QQuickWindow *>(component.createWithInitialProperties(
                    {{QStringLiteral("lib"), QVariant::fromValue(&library)},
                     {QStringLiteral("botId"), botId}})));
            if (!view) {
                qWarning("%s", qPrintable(component.errorString()));
                return 1;
            }
            view->setProperty("dark", dark);
            // The last bot of a library cannot be deleted.
            if (!shot.hasKey)
                view->property("editor").value<QQuickItem *>()->setProperty("canDelete", false);
            if (!QTest::qWaitForWindowExposed(view.get()))
                return 1;
            // A fixed pause fits every state, including the one that never finishes loading and so
            // offers no condition to wait for.
            QTest::qWait(400);
            if (shot.toast) {
                // The export is called on the controller directly, which also replaces the
                // clipboard's content. The second pause lets the toast fade in before the picture.
                view->property("editor")
                    .value<QQuickItem *>()
                    ->property("controller")
                    .value<BotDetailController *>()
                    ->exportToClipboard();
                QTest::qWait(500);
            }
            // The row without a key gives editor-nokey-light.png and editor-nokey-dark.png; the
            // six rows make twelve pictures.
            const QString path =
                QStringLiteral("%1/editor-%2-%3.png")
                    .arg(out, QString::fromLatin1(shot.name), dark ? u"dark" : u"light");
            view->grabWindow().save(path);
            qInfo().noquote() << path;
        }
    }
    // Leaves the session's keyring without the key used for the pictures.
    TestKeyring::setKey(QString());
    return 0;
}
