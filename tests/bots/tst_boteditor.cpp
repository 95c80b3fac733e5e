/*
 * Exercises the bot editor both as a bare controller and through its QML view, with real storage,
 * a real keyring and real HTTP requests behind it. Each test starts with its own server, a stored
 * key and a library of two bots. It queues the server's reply, creates a controller or view, waits
 * for the load and then compares what the editor shows with what the library holds. The reply has
 * to be queued before the load that will use it, and signal spies have to exist before the change
 * they count. The QML engine and the shared library last for the whole run.
 */
#include "apikey.h"
#include "botdetailcontroller.h"
#include "botlibrarymodel.h"
#include "botlookup.h"
#include "botstore.h"
#include "confabodocument.h"
#include "modelservice.h"
#include "testhttpserver.h"
#include "testkeyring.h"
#include "uuidtext.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// The view tests import these modules by name from QML, which works only if the static plugins are
// linked in.
Q_IMPORT_QML_PLUGIN(Confabo_BotsPlugin)
Q_IMPORT_QML_PLUGIN(Confabo_UiPlugin)

using namespace std::chrono_literals;

namespace {

// The same words are expected from the controller's error, from its note and from the label in the
// view.
const QString noKeyText = QStringLiteral("Set API key in Settings");

// Makes one catalogue entry as JSON. The id and name are put between quotes without escaping, so
// they must not contain quotes or backslashes; context and pricing are inserted raw and must
// already be valid JSON.
QByteArray endpoint(const char *id, const char *name, const char *context, const char *pricing)
{
    return QByteArray(R"({"model_id":")") + id + R"(","model_name":")" + name +
           R"(","context_length":)" + context + R"(,"pricing":)" + pricing + "}";
}

// Two models, "Alpha Model" sorting first; Beta's endpoints fold to 131k and $0.50.
const QByteArray catalogue =
    R"({"data":[)" +
    endpoint("b/beta", "Beta Model", "8192", R"({"prompt":"0.000001","completion":"0"})") + "," +
    endpoint("b/beta", "Beta Model", "131072",
             R"({"prompt":"0.0000005","completion":"0.000002"})") +
    "," + endpoint("a/alpha", "Alpha Model", "4096", "{}") + "]}";
// Well-formed but with no models, unlike the bare "{}" used below, which lacks the list and cannot
// be decoded.
const QByteArray emptyCatalogue = R"({"data":[]})";

// How a load's error text is checked: a decoding failure carries the decoder's
// own words, so only their presence is known.
enum class ErrorText { Exactly, AnyFromDecoder };

} // namespace

// Lets the enum travel through a QVariant, which is how test data columns are stored. The macro
// specialises a template of Qt's and so must stand outside the unnamed namespace.
Q_DECLARE_METATYPE(ErrorText)

// The bot editor's controller and view against a real library store, the test
// session's keyring and the loopback API server.
class TestBotEditor : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Counts the tests so that each opens a database file of its own in the shared temporary
    // folder and finds no bots from an earlier one.
    int m_run = 0;
    // The library keeps using this store, so the store is created before it and destroyed after
    // it.
    std::unique_ptr<BotStore> m_store;
    std::unique_ptr<BotLibraryModel> m_library;
    std::unique_ptr<TestHttpServer> m_server;

    static QString idOf(const BotLibraryModel &library, const QString &name)
    {
        // Finds a bot by name, so the tests keep names unique within a library.
        return BotLookup::idOf(library.bots(), name);
    }
    QString modelOf(const BotLibraryModel &library, const QString &name) const
    {
        // Reads the model from the library and not from the controller, so a test sees what was
        // really written. The name must exist: the parsed id and the bot found are used unchecked.
        return library.botWithId(UuidText::parse(idOf(library, name)).value())->model;
    }
    static void fillLibrary(BotLibraryModel &library)
    {
        // Rows move up as they are removed, so taking row 0 until the count is zero empties the
        // library. The shared library needs this, as it still holds the bots of the previous data
        // row.
        while (library.count() > 0)
            library.removeRow(0);
        // Neither bot's model is in any catalogue served here, so a test that needs a listed model
        // sets one itself. Alpha is row 0 and Beta row 1.
        library.addBot(u"Alpha"_qs, u"x/unknown"_qs, u"Be brief."_qs);
        library.addBot(u"Beta"_qs, u"gone/model"_qs, QString());
    }
    std::unique_ptr<BotDetailController> makeController(const QString &botName)
    {
        // The controller uses m_library by pointer and must be gone before cleanup; as a local of
        // the test it is. Nothing is fetched until the test calls loadModels.
        auto controller = std::make_unique<BotDetailController>(m_library.get());
        controller->setBotId(idOf(*m_library, botName));
        return controller;
    }
    // Waits for a load to come back; the loading flag goes up, then down.
    static bool waitForLoad(const BotDetailController &controller, QSignalSpy &loading)
    {
        // The spy must be made before the load starts, since the count of 2 stands for both
        // changes of the flag. One spy serves one load: after a second the count would be 4. A
        // load that takes over 5 seconds gives false.
        return QTest::qWaitFor([&] { return loading.count() == 2; }, 5000) &&
               !controller.isLoadingModels();
    }

    // The editor view in a window of its own, on the shared library.
    struct View {
        // The window owns root once makeView has attached it, so root stays a plain pointer and is
        // valid only as long as this View.
        std::unique_ptr<QQuickWindow> window = std::make_unique<QQuickWindow>();
        QQuickItem *root = nullptr;
        // Looks an item up by its objectName anywhere below root. The result is null if there is
        // none or if it is not a T.
        template <typename T = QQuickItem> T *item(const char *name) const
        {
            return root->findChild<T *>(QString::fromLatin1(name));
        }
        BotDetailController *controller() const
        {
            return root->property("controller").value<BotDetailController *>();
        }
    };
    // Lives as long as the test object and so outlasts every View made from it.
    QQmlEngine m_engine;
    // Without a library the view edits the shared one.
    View makeView(const QString &botId, BotLibraryModel *library = nullptr)
    {
        QQmlComponent component(&m_engine);
        // The inline source gets a made-up qrc URL as its base. The view has a fixed size because
        // nothing ties it to the window it is placed in.
        component.setData("import QtQuick\nimport Confabo.Bots\n"
                          "BotDetailView { width: 480; height: 640 }",
                          QUrl(u"qrc:/tst_boteditor/View.qml"_qs));
        View view;
        QVariantMap properties{{u"botId"_qs, botId}};
        if (library)
            properties.insert(u"library"_qs, QVariant::fromValue(library));
        view.root = qobject_cast<QQuickItem *>(component.createWithInitialProperties(properties));
        // On failure the view comes back with a null root, which is why every test checks root
        // before it touches an item.
        if (!view.root) {
            qWarning().noquote() << component.errorString();
            return view;
        }
        // Two different parents are needed: the object parent makes the window delete the view,
        // and the item parent puts it into the window's scene. The window is not shown here; tests
        // that send keys or wait for exposure show it themselves.
        view.root->setParent(view.window.get());
        view.root->setParentItem(view.window->contentItem());
        view.window->resize(480, 640);
        return view;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(TestKeyring::available(), "no secret store: run the tests through scripts/test");
        // The path must be set before the shared store is first opened on the next line. Views
        // made without a library of their own work on this one.
        BotStore::setSharedPath(m_dir.filePath(u"shared.sqlite"_qs));
        QVERIFY(!BotStore::shared().open());
        m_engine.addImportPath(u"qrc:/"_qs);
    }
    void init()
    {
        // The server comes first because its address goes into the service. The address is
        // captured by value, so the service needs nothing from this scope.
        m_server = std::make_unique<TestHttpServer>();
        const QString base = m_server->baseURL();
        ModelService::resetShared([base] { return base; }, nullptr, 2s);
        QVERIFY(TestKeyring::setKey(u"sk-test"_qs));
        // The store has to be open before the library is built on it and filled.
        m_store = std::make_unique<BotStore>(m_dir.filePath(u"bots-%1.sqlite"_qs.arg(++m_run)));
        QVERIFY(!m_store->open());
        m_library = std::make_unique<BotLibraryModel>(*m_store);
        fillLibrary(*m_library);
    }
    void cleanup()
    {
        // Library, then store: the reverse of their creation, because the library refers to the
        // store. The key goes last, so no test finds one left by another.
        m_library.reset();
        m_store.reset();
        m_server.reset();
        QVERIFY(TestKeyring::setKey(QString()));
    }

    void noKeyFetchesNothing()
    {
        // Takes away the key that init stored.
        QVERIFY(TestKeyring::setKey(QString()));
        const auto controller = makeController(u"Beta"_qs);
        QSignalSpy loading(controller.get(), &BotDetailController::isLoadingModelsChanged);
        controller->loadModels();
        // The missing key is reported some time after loadModels returns, hence the wait. By then
        // the loading flag must not have moved at all, so the editor does not flash a loading
        // state.
        QTRY_COMPARE(controller->modelError(), noKeyText);
        QCOMPARE(loading.count(), 0);
        QVERIFY(m_server->requests().isEmpty());
        QVERIFY(controller->availableModels().isEmpty());
        QCOMPARE(modelOf(*m_library, u"Beta"_qs), u"gone/model"_qs);

        // A load with a key, after it, is the only request the server ever sees.
        QVERIFY(TestKeyring::setKey(u"sk-test"_qs));
        m_server->enqueue(200, catalogue);
        controller->loadModels();
        // The spy still stood at 0 after the attempt without a key, so the two changes awaited
        // here belong to this load alone.
        QVERIFY(waitForLoad(*controller, loading));
        QCOMPARE(m_server->requests().size(), 1);
    }

    void loadOutcome_data()
    {
        // models counts the catalogue's entries after folding. index is the position of the bot's
        // model among them, with -1 for none.
        QTest::addColumn<QString>("botModel");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<ErrorText>("errorCheck");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("models");
        QTest::addColumn<QString>("modelAfter");
        QTest::addColumn<int>("index");
        const ErrorText exactly = ErrorText::Exactly;
        // The plain body of the reply ends up inside the message, and for a refused key a hint
        // about Settings follows it.
        QTest::addRow("failure") << u"gone/model"_qs << 401 << QByteArray("bad key") << exactly
                                 << u"API error: bad key. Check the API key in Settings."_qs << 0
                                 << u"gone/model"_qs << -1;
        // The body is valid JSON but has no list of models, so the load fails although the status
        // is 200.
        QTest::addRow("undecodable")
            << u"gone/model"_qs << 200 << QByteArray("{}") << ErrorText::AnyFromDecoder << QString()
            << 0 << u"gone/model"_qs << -1;
        QTest::addRow("empty catalogue") << u"gone/model"_qs << 200 << emptyCatalogue << exactly
                                         << QString() << 0 << u"gone/model"_qs << -1;
        // A model the catalogue lacks stays the bot's: only the person's pick changes it.
        QTest::addRow("model missing") << u"gone/model"_qs << 200 << catalogue << exactly
                                       << QString() << 2 << u"gone/model"_qs << -1;
        // A bot with no model is not called unlisted: the catalogue has two models and the index
        // is -1, but the empty id makes the expected flag false.
        QTest::addRow("empty model")
            << QString() << 200 << catalogue << exactly << QString() << 2 << QString() << -1;
        // The three endpoints fold into two models and Alpha Model sorts first, so b/beta is at
        // index 1.
        QTest::addRow("model listed")
            << u"b/beta"_qs << 200 << catalogue << exactly << QString() << 2 << u"b/beta"_qs << 1;
    }
    void loadOutcome()
    {
        QFETCH(QString, botModel);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(ErrorText, errorCheck);
        QFETCH(QString, error);
        QFETCH(int, models);
        QFETCH(QString, modelAfter);
        QFETCH(int, index);

        m_library->setModel(m_library->rowOfId(idOf(*m_library, u"Beta"_qs)), botModel);
        // Saving now clears the change just made, so the check for unsaved changes at the end can
        // only be tripped by the load.
        QVERIFY(m_library->saveNow());
        m_server->enqueue(status, body);
        const auto controller = makeController(u"Beta"_qs);
        QSignalSpy loading(controller.get(), &BotDetailController::isLoadingModelsChanged);
        controller->loadModels();
        // With a key known the flag is already up when loadModels returns, before any event is
        // handled.
        QVERIFY(controller->isLoadingModels());
        QVERIFY(waitForLoad(*controller, loading));

        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(m_server->requests().at(0).path, QByteArray("/api/v1/endpoints/zdr"));
        QCOMPARE(m_server->requests().at(0).header("Authorization"), QByteArray("Bearer sk-test"));
        if (errorCheck == ErrorText::AnyFromDecoder)
            QVERIFY(!controller->modelError().isEmpty());
        else
            QCOMPARE(controller->modelError(), error);
        QCOMPARE(controller->availableModels().size(), models);
        QCOMPARE(controller->availableModelsList().size(), models);
        QCOMPARE(modelOf(*m_library, u"Beta"_qs), modelAfter);
        QCOMPARE(controller->model(), modelAfter);
        QCOMPARE(controller->currentModelIndex(), index);
        QCOMPARE(controller->hasCurrentModelInfo(), index >= 0);
        // Only a model of its own that a loaded catalogue lacks is noted.
        QCOMPARE(controller->modelUnlisted(), models > 0 && index < 0 && !modelAfter.isEmpty());
        // There is info to look into only when the model was found; with -1 the pointer must not
        // be followed.
        if (index >= 0)
            QCOMPARE(controller->currentModelInfo()->id, modelAfter);
        // Showing the catalogue edits nothing: the store keeps the bot's model.
        QVERIFY(!m_library->hasUnsavedChanges());
        // Read from the database itself, so this covers what was stored and not just the model in
        // memory.
        const QList<Bot> stored = m_store->fetchAll().value();
        for (const Bot &bot : stored) {
            if (bot.name == u"Beta"_qs)
                QCOMPARE(bot.model, modelAfter);
        }
    }

    void catalogueListsEntriesInOrder()
    {
        m_server->enqueue(200, catalogue);
        const auto controller = makeController(u"Beta"_qs);
        QSignalSpy loading(controller.get(), &BotDetailController::isLoadingModelsChanged);
        controller->loadModels();
        QVERIFY(waitForLoad(*controller, loading));
        // Alpha's pricing is an empty object, and a price that is not given reads as free; its
        // 4096 tokens are shown as 4k.
        const QVariantList list = controller->availableModelsList();
        // Each row tells the model's context and its prices, as the info section does.
        QCOMPARE(
            list.at(0).toMap(),
            (QVariantMap{{u"id"_qs, u"a/alpha"_qs},
                         {u"name"_qs, u"Alpha Model"_qs},
                         {u"details"_qs, u"4k context · free in · free out per 1M tokens"_qs}}));
        // Beta's two endpoints are folded value by value: the larger context, 131072, gives 131k;
        // the lower prompt price, 0.0000005 a token, gives $0.50 for a million; the lower
        // completion price is 0 and reads as free. The row thus mixes values of both endpoints.
        QCOMPARE(
            list.at(1).toMap(),
            (QVariantMap{{u"id"_qs, u"b/beta"_qs},
                         {u"name"_qs, u"Beta Model"_qs},
                         {u"details"_qs, u"131k context · $0.50 in · free out per 1M tokens"_qs}}));
        // The bot's own gone/model has no entry to describe, so a listed model is chosen first.
        controller->setModel(u"b/beta"_qs);
        const OpenRouterModel info = controller->currentModelInfoOrEmpty();
        QCOMPARE(info.formattedContextLength(), u"131k"_qs);
        QCOMPARE(info.formattedPromptPrice(), u"$0.50"_qs);
        QCOMPARE(info.formattedCompletionPrice(), u"free"_qs);
    }

    // Names sort as a person reads them, and a typed prefix finds the first name
    // that starts with all of it.
    static QByteArray numberedCatalogue()
    {
        QByteArray body = R"({"data":[)";
        // Deliberately out of order. The ids follow this array and not the sorted list, so "Qwen
        // 72B" is m/3 and "Model 11" is m/4, which the picker test relies on.
        const char *names[] = {"Model 108", "NVIDIA Nemo", "model 2",
                               "Qwen 72B",  "Model 11",    "Qwen 7B"};
        for (int i = 0; i < 6; ++i) {
            const QByteArray id = "m/" + QByteArray::number(i);
            // The comma goes before every entry but the first, which keeps the list valid JSON.
            body += (i ? "," : "") + endpoint(id.constData(), names[i], "1000", "{}");
        }
        return body + "]}";
    }
    void catalogueSortsNaturallyAndFindsByPrefix()
    {
        m_server->enqueue(200, numberedCatalogue());
        const auto controller = makeController(u"Beta"_qs);
        QSignalSpy loading(controller.get(), &BotDetailController::isLoadingModelsChanged);
        controller->loadModels();
        QVERIFY(waitForLoad(*controller, loading));
        QStringList shown;
        for (const OpenRouterModel &model : controller->availableModels())
            shown.append(model.name);
        // Digits compare as numbers, 2 before 11 before 108 and 7 before 72, and case does not
        // count, or "model 2" would not come before "Model 11".
        QCOMPARE(shown, (QStringList{u"model 2"_qs, u"Model 11"_qs, u"Model 108"_qs,
                                     u"NVIDIA Nemo"_qs, u"Qwen 7B"_qs, u"Qwen 72B"_qs}));
        // The result is an index into the sorted list. "qwen" meets "Qwen 7B" at 4 first, while
        // "Qwen 72" passes over it to 5.
        QCOMPARE(controller->modelIndexWithPrefix(u"qwen"_qs), 4);
        QCOMPARE(controller->modelIndexWithPrefix(u"Qwen 72"_qs), 5);
        QCOMPARE(controller->modelIndexWithPrefix(u"MODEL 1"_qs), 1);
        // The whole prefix must match: "Qx" does not fall back to the names in Q. An empty prefix
        // gives -1 as well, although every name starts with it.
        QCOMPARE(controller->modelIndexWithPrefix(u"Qx"_qs), -1);
        QCOMPARE(controller->modelIndexWithPrefix(QString()), -1);
    }

    // Letters typed on the picker go together: closed, it takes the first model
    // whose name starts with them; open, it highlights it for Return.
    void pickerSearchesTheWholeTypedPrefix()
    {
        m_server->enqueue(200, numberedCatalogue());
        const View view = makeView(idOf(*m_library, u"Beta"_qs), m_library.get());
        QVERIFY(view.root);
        view.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.window.get()));
        auto *picker = view.item("modelPicker");
        QTRY_VERIFY(picker->isVisible());
        // The typed letters go to whichever item has the focus, so the picker must have it first.
        picker->forceActiveFocus(Qt::TabFocusReason);
        const auto type = [&view](const char *text) {
            for (; *text; ++text)
                QTest::keyClick(view.window.get(), *text);
        };
        // The space is part of the search here because letters came just before it. The result
        // must be "Qwen 72B"; stopping at "qwen 7" would have given "Qwen 7B".
        type("qwen 72");
        QTRY_COMPARE(modelOf(*m_library, u"Beta"_qs), u"m/3"_qs);
        QCOMPARE(picker->property("displayText").toString(), u"Qwen 72B"_qs);

        // A pause ends the search; Space then opens the list.
        QTRY_COMPARE(picker->property("typed").toString(), QString());
        QTest::keyClick(view.window.get(), Qt::Key_Space);
        auto *popup = picker->property("popup").value<QObject *>();
        QTRY_VERIFY(popup->property("opened").toBool());
        type("model 1");
        // Index 1 is "Model 11". While the list is open a search only moves the highlight, and the
        // bot's model changes with Return below.
        QTRY_COMPARE(picker->property("highlightedIndex").toInt(), 1);
        QTest::keyClick(view.window.get(), Qt::Key_Return);
        QTRY_COMPARE(modelOf(*m_library, u"Beta"_qs), u"m/4"_qs);
    }

    // A long prompt scrolls inside its box, which takes the window's free height:
    // typing at its end keeps the caret in view.
    void longPromptKeepsTheCaretInView()
    {
        m_server->enqueue(200, catalogue);
        const View view = makeView(idOf(*m_library, u"Beta"_qs), m_library.get());
        QVERIFY(view.root);
        // The view does not follow the window's size, so both are made 900 high.
        view.window->resize(480, 900);
        view.root->setHeight(900);
        view.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.window.get()));
        auto *area = view.item("systemPromptArea");
        auto *box = view.item("systemPromptScroll");
        QString prompt;
        // Each line is a little over 40 characters, so the loop ends after about ninety lines, far
        // more than the box can show.
        for (int line = 0; prompt.size() < 4000; ++line)
            prompt += u"Line %1 of a long system prompt that wraps.\n"_qs.arg(line);
        area->setProperty("text", prompt);
        // The box must have taken up the free height before the caret is judged, as its height is
        // the limit used below.
        QTRY_VERIFY2(box->height() > 400, qPrintable(QString::number(box->height())));
        area->forceActiveFocus();
        area->setProperty("cursorPosition", int(prompt.size()));
        // A real key press is used because the question is whether typing scrolls the text;
        // setting the text from code would not show that.
        QTest::keyClick(view.window.get(), Qt::Key_X);
        QTRY_VERIFY(area->property("text").toString().endsWith(u'x'));
        const QRectF caret = area->property("cursorRectangle").toRectF();
        // The lambda runs again on every try. It maps the caret from the text area, which moves as
        // it scrolls, into the box, where 0 to the box's height is what can be seen. The caret
        // read above serves only the failure message.
        QTRY_VERIFY2(
            [&] {
                const QRectF shown =
                    area->mapRectToItem(box, area->property("cursorRectangle").toRectF());
                return shown.top() >= 0 && shown.bottom() <= box->height();
            }(),
            qPrintable(QString::number(caret.y())));
    }

    // Without a key the row asks for one; a key stored meanwhile (as the settings
    // window stores it) loads the catalogue at once.
    void keyStoredWhileOpenLoadsTheCatalogue()
    {
        QVERIFY(TestKeyring::setKey(QString()));
        // ApiKey is one object for the whole run, so it is made to read the emptied keyring before
        // the controller asks it.
        ApiKey::instance()->reload();
        const auto controller = makeController(u"Beta"_qs);
        controller->loadModels();
        QTRY_COMPARE(controller->modelNote(), noKeyText);
        // Queued before the key is stored, because storing it sets off the load without another
        // call.
        m_server->enqueue(200, catalogue);
        ApiKey::instance()->store(u"sk-later"_qs);
        QTRY_COMPARE(controller->availableModels().size(), 2);
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(m_server->requests().at(0).header("Authorization"), QByteArray("Bearer sk-later"));
        QCOMPARE(controller->modelNote(), QString());
    }

    // A later selection keeps the catalogue; no bot's model changes, neither the one
    // shown when the load began nor the one shown when it ended.
    void selectionMovesDuringAndAfterLoad()
    {
        // The 200 ms delay keeps the answer back until the selection below has moved.
        m_server->enqueue({200, catalogue, {}, 200ms});
        const auto controller = makeController(u"Beta"_qs);
        QSignalSpy loading(controller.get(), &BotDetailController::isLoadingModelsChanged);
        controller->loadModels();
        controller->setBotId(idOf(*m_library, u"Alpha"_qs));
        QVERIFY(waitForLoad(*controller, loading));

        QCOMPARE(modelOf(*m_library, u"Beta"_qs), u"gone/model"_qs);
        QCOMPARE(modelOf(*m_library, u"Alpha"_qs), u"x/unknown"_qs);
        QCOMPARE(controller->availableModels().size(), 2);
        // Alpha's x/unknown is not in the catalogue either, so nothing is selected in the list.
        QCOMPARE(controller->currentModelIndex(), -1);
        QVERIFY(!controller->hasCurrentModelInfo());

        // Made after the load so that it counts only what the next selection causes.
        QSignalSpy current(controller.get(), &BotDetailController::currentModelChanged);
        controller->setBotId(idOf(*m_library, u"Beta"_qs));
        // The index is -1 before and after, yet the signal must come, because the model shown
        // changes from x/unknown to gone/model.
        QCOMPARE(current.count(), 1);
        QCOMPARE(controller->currentModelIndex(), -1);
        QCOMPARE(controller->model(), u"gone/model"_qs);
        QCOMPARE(controller->availableModels().size(), 2);
        QCOMPARE(m_server->requests().size(), 1);
        // Still the two changes of the one load: moving between bots does not fetch again.
        QCOMPARE(loading.count(), 2);
    }

    void destroyedBeforeAnswer()
    {
        // The answer is held back for 300 ms so that the controller can be destroyed while its
        // request is open.
        m_server->enqueue({200, catalogue, {}, 300ms});
        auto controller = makeController(u"Beta"_qs);
        controller->loadModels();
        // Waits until the server has the request; otherwise the controller might be gone before
        // anything was sent, and the case meant here would not occur.
        QTRY_COMPARE(m_server->requests().size(), 1);
        controller.reset();
        // Once no connection is open no answer can still be on its way, so the model compared next
        // is final.
        QTRY_COMPARE(m_server->openConnections(), 0);
        QCOMPARE(modelOf(*m_library, u"Beta"_qs), u"gone/model"_qs);
    }

    // The key is read afresh for every load; an editor gone before it answers asks nothing.
    void destroyedDuringTheKeyRead()
    {
        // Meant for the second editor. Were the first to send a request after all, it would use up
        // this reply.
        m_server->enqueue(200, catalogue);
        // Differs from the key that init stored, so the header checked at the end shows that this
        // one was read.
        QVERIFY(TestKeyring::write(u"sk-fresh"_qs));
        auto controller = makeController(u"Beta"_qs);
        // loadModels must return without running an event loop of its own. If it did run one, the
        // key read could finish inside the call and there would be no pending read to destroy the
        // editor in.
        QVERIFY(!TestKeyring::spinsEventLoop([&] { controller->loadModels(); }));
        QVERIFY(ApiKey::instance()->isBusy());
        controller.reset();
        // The read is left to finish and does deliver a key, which proves that the lack of
        // requests comes from the missing editor and not from a missing key.
        QTRY_VERIFY(!ApiKey::instance()->isBusy());
        QVERIFY(ApiKey::instance()->hasKey());
        QVERIFY(m_server->requests().isEmpty());

        // The next editor's load is the only request the server ever sees.
        controller = makeController(u"Beta"_qs);
        QSignalSpy loading(controller.get(), &BotDetailController::isLoadingModelsChanged);
        controller->loadModels();
        QVERIFY(waitForLoad(*controller, loading));
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(m_server->requests().at(0).header("Authorization"), QByteArray("Bearer sk-fresh"));
    }

    // Fields are read and written by the bot's id, wherever its row moves.
    void followsTheBotThroughEdits()
    {
        const auto controller = makeController(u"Beta"_qs);
        QSignalSpy nameChanged(controller.get(), &BotDetailController::nameChanged);
        QSignalSpy promptChanged(controller.get(), &BotDetailController::systemPromptChanged);
        QSignalSpy modelChanged(controller.get(), &BotDetailController::currentModelChanged);

        // The library keeps its rows in order of name, so Beta, renamed "Aardvark", moves from row
        // 1 to row 0, ahead of Alpha.
        controller->setName(u"Aardvark"_qs);
        QCOMPARE(m_library->index(0).data(BotLibraryModel::NameRole).toString(), u"Aardvark"_qs);
        QCOMPARE(controller->name(), u"Aardvark"_qs);
        QCOMPARE(nameChanged.count(), 1);
        // Each field has its own signal and an edit raises only that one, so the view refreshes no
        // more than it must.
        QCOMPARE(promptChanged.count(), 0);

        controller->setSystemPrompt(u"Answer in verse."_qs);
        QCOMPARE(m_library->index(0).data(BotLibraryModel::SystemPromptRole).toString(),
                 u"Answer in verse."_qs);
        QCOMPARE(promptChanged.count(), 1);
        QCOMPARE(nameChanged.count(), 1);
        QCOMPARE(modelChanged.count(), 0);

        // Another bot's edit and a move of rows leave this bot's fields alone.
        m_library->setName(1, u"0 first"_qs);
        // The former Alpha now sorts first and has pushed the edited bot down to row 1.
        QCOMPARE(m_library->index(0).data(BotLibraryModel::NameRole).toString(), u"0 first"_qs);
        QCOMPARE(nameChanged.count(), 1);
        QCOMPARE(promptChanged.count(), 1);

        // The row is looked up again because the earlier edits moved it; a remembered number would
        // now hit the other bot.
        m_library->setModel(m_library->rowOfId(controller->botId()), u"m/new"_qs);
        QCOMPARE(controller->model(), u"m/new"_qs);
        QCOMPARE(nameChanged.count(), 1);
        QCOMPARE(promptChanged.count(), 1);
        QCOMPARE(modelChanged.count(), 1);

        m_library->removeRow(m_library->rowOfId(controller->botId()));
        QVERIFY(!controller->hasBot());
        QCOMPARE(controller->name(), QString());
        // Losing the bot empties the name, and that counts as the second change.
        QCOMPARE(nameChanged.count(), 2);
        controller->setName(u"ghost"_qs); // no bot: nothing to write
        QCOMPARE(m_library->count(), 1);
        QCOMPARE(m_library->index(0).data(BotLibraryModel::NameRole).toString(), u"0 first"_qs);
    }

    void exportWritesPrettyJson()
    {
        const int row = m_library->rowOfId(idOf(*m_library, u"Beta"_qs));
        // The new name still sorts after Alpha, so row stays valid for the two calls that follow.
        m_library->setName(row, u"Tutor \"T\""_qs);
        m_library->setModel(row, u"meta-llama/llama-3.3-70b-instruct"_qs);
        // The line break must come out escaped, while the accented letter and the emoji, which
        // takes two UTF-16 units, must come out as they are.
        m_library->setSystemPrompt(row, u"Line one\nLine two \u00e9 \U0001F600"_qs);
        const auto controller = makeController(u"Tutor \"T\""_qs);
        // Known old text, so a match below can only come from this export.
        QGuiApplication::clipboard()->setText(u"old"_qs);

        controller->exportToClipboard();
        const QString text = QGuiApplication::clipboard()->text();
        // Compared character by character: the order of the keys, the two-space indent, the space
        // before each colon and the escaped slash are all part of the format.
        const QString expected = u"{\n"
                                 u"  \"id\" : \"%1\",\n"
                                 u"  \"name\" : \"Tutor \\\"T\\\"\",\n"
                                 u"  \"model\" : \"meta-llama\\/llama-3.3-70b-instruct\",\n"
                                 u"  \"systemPrompt\" : \"Line one\\nLine two \u00e9 \U0001F600\"\n"
                                 u"}"_qs.arg(controller->botId());
        QCOMPARE(text, expected);
        // The exported id is in upper case, which holds only if the controller's own id is.
        QCOMPARE(controller->botId(), controller->botId().toUpper());
        QCOMPARE(controller->toastMessage(), u"Copied to clipboard"_qs);

        // Read back through the conversation file decoder.
        const std::optional<ConfaboDocument> content =
            ConfaboDocument::decode(u"{\"bots\":[%1],\"activeBotId\":\"%2\",\"messages\":\"\"}"_qs
                                        .arg(text, controller->botId())
                                        .toUtf8());
        // The exported text was spliced in as the only entry of bots, so a successful decode shows
        // that an export can stand in a conversation file unchanged.
        QVERIFY(content);
        QCOMPARE(content->bots.size(), 1);
        QCOMPARE(content->bots.at(0),
                 m_library->botWithId(UuidText::parse(controller->botId()).value())->snapshot());
    }

    // Each export starts its own timer and the first to end hides the toast,
    // whichever export started it: an hour-long timer never holds it up.
    void toastEndsWithTheFirstTimer_data()
    {
        QTest::addColumn<int>("firstMs");
        QTest::addColumn<int>("secondMs");
        // 20 ms against an hour: whichever export has the short time, only its timer can end
        // within the test.
        QTest::addRow("the first export's ends first") << 20 << 3600000;
        QTest::addRow("the second export's ends first") << 3600000 << 20;
    }
    void toastEndsWithTheFirstTimer()
    {
        QFETCH(int, firstMs);
        QFETCH(int, secondMs);
        const auto controller = makeController(u"Alpha"_qs);
        QCOMPARE(controller->toastDuration(), 2s);
        QSignalSpy toast(controller.get(), &BotDetailController::toastMessageChanged);
        // The duration counts from the moment of an export, so the change made before the second
        // export leaves the first one's timer as it was.
        controller->setToastDuration(std::chrono::milliseconds(firstMs));
        controller->exportToClipboard();
        controller->setToastDuration(std::chrono::milliseconds(secondMs));
        controller->exportToClipboard();
        QCOMPARE(controller->toastMessage(), u"Copied to clipboard"_qs);
        // The second export sets the same text while it is still showing, so no further change is
        // signalled.
        QCOMPARE(toast.count(), 1);
        // The wait gives up after five seconds by default, so an hour-long timer could not satisfy
        // it.
        QVERIFY(toast.wait());
        QCOMPARE(controller->toastMessage(), QString());
        QCOMPARE(toast.count(), 2);
    }

    void viewModelRow_data()
    {
        QTest::addColumn<bool>("hasKey");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // row names the one of the three model rows that should remain visible. An empty note
        // marks the case with a catalogue, where the picker is checked instead.
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("note");
        QTest::addRow("no key") << false << 0 << QByteArray() << u"modelNote"_qs << noKeyText;
        QTest::addRow("failure") << true << 500 << QByteArray("down") << u"modelNote"_qs
                                 << u"API error: down"_qs;
        QTest::addRow("empty catalogue") << true << 200 << emptyCatalogue << u"modelNote"_qs
                                         << u"The model catalogue is empty"_qs;
        QTest::addRow("catalogue") << true << 200 << catalogue << u"modelPicker"_qs << QString();
    }
    void viewModelRow()
    {
        QFETCH(bool, hasKey);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, row);
        QFETCH(QString, note);

        // The view below is made without a library and so edits the shared one. That one outlives
        // each data row, which is why it is filled afresh.
        BotLibraryModel &library = *BotLibraryModel::instance();
        fillLibrary(library);
        library.setModel(library.rowOfId(idOf(library, u"Beta"_qs)), u"b/beta"_qs);
        // With a key the reply is delayed by 150 ms, long enough for the loading row to be seen
        // first.
        if (!hasKey)
            QVERIFY(TestKeyring::setKey(QString()));
        else
            m_server->enqueue({status, body, {}, 150ms});

        const View view = makeView(idOf(library, u"Beta"_qs));
        QVERIFY(view.root);
        const QStringList rows{u"modelLoading"_qs, u"modelPicker"_qs, u"modelNote"_qs};
        // Gathers all visible rows, so comparing with a list of one name also proves that the
        // other two are hidden. An item can count as visible although its window was never shown.
        const auto shownRows = [&] {
            QStringList shown;
            for (const QString &name : rows) {
                if (view.item(name.toLatin1())->isVisible())
                    shown.append(name);
            }
            return shown;
        };
        // Without a key nothing is loaded, so a loading row is expected only when there is one.
        if (hasKey)
            QCOMPARE(shownRows(), QStringList{u"modelLoading"_qs});
        QTRY_COMPARE(shownRows(), QStringList{row});
        auto *info = view.item("modelInfoSection");
        QCOMPARE(info->isVisible(), row == u"modelPicker"_qs);
        if (note.isEmpty()) {
            QCOMPARE(view.item("modelPicker")->property("currentIndex").toInt(), 1);
            QCOMPARE(view.item("modelPicker")->property("displayText").toString(),
                     u"Beta Model"_qs);
            // Each info line holds an inner item named "value" beside its label; that item's text
            // is what is compared.
            const auto value = [&](const char *name) {
                return view.item(name)
                    ->findChild<QQuickItem *>(u"value"_qs)
                    ->property("text")
                    .toString();
            };
            QCOMPARE(value("contextValue"), u"131k"_qs);
            QCOMPARE(value("inputPriceValue"), u"$0.50 / 1M tokens"_qs);
            QCOMPARE(value("outputPriceValue"), u"free / 1M tokens"_qs);
        } else {
            QCOMPARE(view.item("modelNote")->property("text").toString(), note);
        }
        // A failed load still shows the bot's model, and Retry loads again.
        QCOMPARE(view.item("modelRetry")->isVisible(), status == 500);
        QCOMPARE(view.item("modelKept")->isVisible(), status == 500);
        if (status == 500) {
            QCOMPARE(view.item("modelKept")->property("text").toString(), u"b/beta"_qs);
            // The second reply is queued before the click, since the click starts the load that
            // consumes it.
            m_server->enqueue(200, catalogue);
            QMetaObject::invokeMethod(view.item("modelRetry"), "clicked");
            QTRY_VERIFY(view.item("modelPicker")->isVisible());
            QCOMPARE(view.item("modelPicker")->property("displayText").toString(),
                     u"Beta Model"_qs);
        }
    }

    // A bot with no model gets one only from the person's pick.
    void viewAsksForAModelWhenTheBotHasNone()
    {
        m_library->setModel(m_library->rowOfId(idOf(*m_library, u"Beta"_qs)), QString());
        // Saved first, so that a model filled in by the view itself would show up as an unsaved
        // change below.
        QVERIFY(m_library->saveNow());
        m_server->enqueue(200, catalogue);
        const View view = makeView(idOf(*m_library, u"Beta"_qs), m_library.get());
        QVERIFY(view.root);
        auto *picker = view.item("modelPicker");
        QTRY_VERIFY(picker->isVisible());
        QCOMPARE(picker->property("displayText").toString(), u"Choose a model"_qs);
        QVERIFY(!view.item("modelUnlistedNote")->isVisible());
        QVERIFY(!view.item("modelInfoSection")->isVisible());
        QVERIFY(!m_library->hasUnsavedChanges());

        // ComboBox emits activated when a person picks an entry, so emitting it stands in for that
        // pick; entry 0 is Alpha Model.
        QMetaObject::invokeMethod(picker, "activated", Q_ARG(int, 0));
        QCOMPARE(modelOf(*m_library, u"Beta"_qs), u"a/alpha"_qs);
        QCOMPARE(picker->property("displayText").toString(), u"Alpha Model"_qs);
    }

    // A model's name is shown as it is in the open list, "&" and all.
    void modelNamesKeepTheirAmpersand()
    {
        m_server->enqueue(200,
                          R"({"data":[)" + endpoint("f/free", "Free & Easy", "8192", "{}") + "]}");
        const View view = makeView(idOf(*m_library, u"Beta"_qs), m_library.get());
        QVERIFY(view.root);
        view.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.window.get()));
        auto *picker = view.item("modelPicker");
        QTRY_VERIFY(picker->isVisible());
        auto *popup = picker->property("popup").value<QObject *>();
        QMetaObject::invokeMethod(popup, "open");
        auto *list = popup->property("contentItem").value<QQuickItem *>();
        QQuickItem *first = nullptr;
        // The list makes its entries only when it needs them, so itemAtIndex may give null at
        // first; the macro repeats the call until there is an entry.
        QTRY_VERIFY(QMetaObject::invokeMethod(list, "itemAtIndex",
                                              Q_RETURN_ARG(QQuickItem *, first), Q_ARG(int, 0)) &&
                    first);
        // In a control's text a single "&" marks the shortcut letter and is not drawn, so it takes
        // a doubled one to show one.
        QCOMPARE(first->property("text").toString(), u"Free && Easy"_qs);
    }

    // The toast shows above the row of actions, not over the button that called it.
    void toastLeavesTheActionsUncovered()
    {
        m_server->enqueue(200, catalogue);
        const View view = makeView(idOf(*m_library, u"Beta"_qs), m_library.get());
        QVERIFY(view.root);
        view.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.window.get()));
        view.controller()->exportToClipboard();
        auto *toast = view.item("toast");
        // At full opacity the toast has finished appearing, and its place can be measured.
        QTRY_COMPARE(toast->opacity(), 1.0);
        // The toast and the buttons have different parents, so their rectangles are compared in
        // the scene's coordinates.
        const QRectF shown = toast->mapRectToScene(toast->boundingRect());
        for (const char *name : {"duplicateButton", "exportButton", "deleteButton"}) {
            auto *button = view.item(name);
            QVERIFY2(!shown.intersects(button->mapRectToScene(button->boundingRect())), name);
        }
    }

    // Loaded once when shown; a new selection, typing and picking all write
    // straight into the library the view was given.
    void viewEditsTheSelectedBot()
    {
        BotLibraryModel &library = *m_library;
        m_server->enqueue(200, catalogue);
        View view = makeView(idOf(library, u"Beta"_qs), &library);
        QVERIFY(view.root);
        // The load must be over before the spy below is made, or its falling flag would be counted
        // as a reload.
        QTRY_VERIFY(view.item("modelPicker")->isVisible());
        QCOMPARE(modelOf(library, u"Beta"_qs), u"gone/model"_qs);
        // With the key known, a load raises the flag at once: none may start again.
        QSignalSpy reloads(view.controller(), &BotDetailController::isLoadingModelsChanged);

        view.root->setProperty("botId", idOf(library, u"Alpha"_qs));
        auto *picker = view.item("modelPicker");
        // The bot's own model shows in the picker, with a note that the catalogue lacks it.
        QCOMPARE(picker->property("currentIndex").toInt(), -1);
        QCOMPARE(picker->property("displayText").toString(), u"x/unknown"_qs);
        auto *unlisted = view.item("modelUnlistedNote");
        QVERIFY(unlisted);
        QVERIFY(unlisted->isVisible());
        QCOMPARE(unlisted->property("text").toString(), u"not offered with zero data retention"_qs);
        QVERIFY(!view.item("modelInfoSection")->isVisible());
        // Selecting another bot needs no new fetch: the flag did not move and the server has still
        // seen one request.
        QCOMPARE(reloads.count(), 0);
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(modelOf(library, u"Alpha"_qs), u"x/unknown"_qs);

        // Entry 1 is Beta Model. The pick must reach the library and also clear the note about the
        // unlisted model.
        QMetaObject::invokeMethod(picker, "activated", Q_ARG(int, 1));
        QCOMPARE(modelOf(library, u"Alpha"_qs), u"b/beta"_qs);
        QCOMPARE(picker->property("currentIndex").toInt(), 1);
        QCOMPARE(picker->property("displayText").toString(), u"Beta Model"_qs);
        QVERIFY(!unlisted->isVisible());
        QVERIFY(view.item("modelInfoSection")->isVisible());
        // An outside change of the model still moves the picker.
        library.setModel(library.rowOfId(idOf(library, u"Alpha"_qs)), u"a/alpha"_qs);
        QCOMPARE(picker->property("currentIndex").toInt(), 0);

        // From here on real keys are sent, which needs a window on screen.
        view.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.window.get()));
        auto *name = view.item("nameField");
        name->forceActiveFocus();
        name->setProperty("cursorPosition", 0);
        // "ZAlpha" sorts after "Beta", so this single key moves the bot to row 1 while its field
        // is being edited, and the Backspace below moves it back.
        QTest::keyClick(view.window.get(), 'Z');
        QCOMPARE(idOf(library, u"ZAlpha"_qs), view.root->property("botId").toString());
        // The cursor stays behind the typed letter. Had the field been refilled from the library
        // after the edit, it could have jumped.
        QCOMPARE(name->property("cursorPosition").toInt(), 1);
        // Typing that moves the bot's row keeps the text and the cursor.
        QTest::keyClick(view.window.get(), Qt::Key_Backspace);
        QTest::keyClick(view.window.get(), '0');
        QCOMPARE(library.index(0).data(BotLibraryModel::NameRole).toString(), u"0Alpha"_qs);
        QCOMPARE(name->property("text").toString(), u"0Alpha"_qs);
        QCOMPARE(name->property("cursorPosition").toInt(), 1);

        view.item("systemPromptArea")->setProperty("text", u"Be terse."_qs);
        QCOMPARE(view.controller()->systemPrompt(), u"Be terse."_qs);
        QCOMPARE(
            library.botWithId(UuidText::parse(view.controller()->botId()).value())->systemPrompt,
            u"Be terse."_qs);

        // These signals are declared in QML and have no C++ member pointer, so the spies take them
        // by their text signature.
        QSignalSpy duplicate(view.root, SIGNAL(duplicateRequested()));
        QSignalSpy remove(view.root, SIGNAL(deleteRequested()));
        QMetaObject::invokeMethod(view.item("duplicateButton"), "clicked");
        QMetaObject::invokeMethod(view.item("deleteButton"), "clicked");
        QCOMPARE(duplicate.count(), 1);
        QCOMPARE(remove.count(), 1);
        QVERIFY(view.item("deleteButton")->isEnabled());
        view.root->setProperty("canDelete", false);
        QVERIFY(!view.item("deleteButton")->isEnabled());

        QVERIFY(!view.item("toast")->property("shown").toBool());
        QMetaObject::invokeMethod(view.item("exportButton"), "clicked");
        QVERIFY(view.item("toast")->property("shown").toBool());
        // The shown property changes with the click itself, while the opacity is animated and has
        // to be waited for.
        QTRY_COMPARE(view.item("toast")->property("opacity").toDouble(), 1.0);
        // Checked once more at the end: selecting, picking, typing and exporting together caused
        // no second load.
        QCOMPARE(reloads.count(), 0);
        QCOMPARE(m_server->requests().size(), 1);
    }
};

// The macro creates the GUI application before the test object, whose QML engine and windows
// depend on it.
QTEST_MAIN(TestBotEditor)

#include "tst_boteditor.moc"
