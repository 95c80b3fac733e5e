#include "botlibrarymodel.h"
#include "botstore.h"
#include "caretblink.h"
#include "httpexchange.h"
#include "livedocument.h"
#include "preferences.h"
#include "testhttpserver.h"
#include "testkeyring.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Confabo_ConversationPlugin)
Q_IMPORT_QML_PLUGIN(Confabo_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Confabo_UiPlugin)
Q_IMPORT_QML_PLUGIN(Confabo_BotsPlugin)
Q_IMPORT_QML_PLUGIN(Confabo_DocumentPlugin)

// What the window tests need from outside QML: documents, the library's contents
// and an API server that holds its answer.
class TestSupport : public QObject {
    Q_OBJECT

public:
    Q_INVOKABLE LiveDocument *newDocument(const QString &messages)
    {
        ConfaboDocument value = ConfaboDocument::createNew(libraryBotSnapshots());
        value.messages = messages;
        auto *document = new LiveDocument(value, this);
        QQmlEngine::setObjectOwnership(document, QQmlEngine::CppOwnership);
        return document;
    }
    Q_INVOKABLE void setLibrary(const QStringList &names)
    {
        BotLibraryModel *library = BotLibraryModel::instance();
        while (library->count() > 0)
            library->removeRow(0);
        for (const QString &name : names)
            library->addBot(name, QStringLiteral("m/") + name, QString());
        library->saveNow();
    }
    // The next request gets no answer, so the window keeps waiting.
    Q_INVOKABLE void holdNextRequest()
    {
        m_server.enqueue({200, {}, {}, {}, ScriptedResponse::Behaviour::neverAnswer});
        Preferences::instance()->setOpenRouterBaseURL(m_server.baseURL());
    }
    // The next request gets this answer.
    Q_INVOKABLE void answerNext(int status, const QString &body)
    {
        m_server.enqueue(status, body.toUtf8());
        Preferences::instance()->setOpenRouterBaseURL(m_server.baseURL());
    }
    // The next request gets these server-sent event chunks, apart ms apart, and
    // then nothing more: the stream stays open.
    // Held open after the chunks unless finished: a stream that ends by its own events.
    Q_INVOKABLE void streamNext(const QStringList &chunks, int apart, bool finished = false)
    {
        ScriptedResponse response{200,
                                  {},
                                  {},
                                  std::chrono::milliseconds(apart),
                                  finished ? ScriptedResponse::Behaviour::chunks
                                           : ScriptedResponse::Behaviour::chunksThenHold};
        for (const QString &chunk : chunks)
            response.chunks.append(chunk.toUtf8());
        m_server.enqueue(response);
        Preferences::instance()->setOpenRouterBaseURL(m_server.baseURL());
    }
    Q_INVOKABLE void appendResponse(LiveDocument *document, const QString &block)
    {
        document->appendResponse(block);
    }
    Q_INVOKABLE int requestCount() const { return int(m_server.requests().size()); }
    // Stores the key and waits until the app's holder has read it back.
    Q_INVOKABLE bool setKey(const QString &key) { return TestKeyring::setKey(key); }

private:
    TestHttpServer m_server;
};

constexpr int caretBlinkTimeoutMs = 200;

class Setup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toLocal8Bit());
        BotStore::setSharedPath(m_home.filePath(QStringLiteral("bots.sqlite")));
        BotStore::shared().open();
        TestKeyring::setKey(QStringLiteral("sk-test"));
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        // As in the app, the caret stops blinking when left alone; here soon.
        new CaretBlink(caretBlinkTimeoutMs, engine);
        engine->addImportPath(QStringLiteral("qrc:/"));
        qmlRegisterSingletonType<TestSupport>(
            "Confabo.Testing", 1, 0, "TestSupport",
            [](QQmlEngine *, QJSEngine *) { return new TestSupport; });
    }
    // The tests sent through the shared network manager: it goes, with its HTTP
    // thread, while events are still delivered, so the leak check finds nothing of it.
    void cleanupTestCase()
    {
        delete &defaultNetworkAccessManager();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

private:
    QTemporaryDir m_home;
};

QUICK_TEST_MAIN_WITH_SETUP(contentview_qml, Setup)

#include "tst_contentview_qml.moc"
