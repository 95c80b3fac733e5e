#include "botstore.h"
#include "confabodocument.h"
#include "testhttpserver.h"
#include "testkeyring.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>

namespace {

QByteArray reply(const char *content)
{
    return QByteArray(R"({"choices":[{"message":{"content":")") + content + "\"}}]}";
}

} // namespace

// The real confabo binary in a real X server (Xvfb), driven by xdotool, against
// the loopback API server and the key in the test session's keyring.
class TestEndToEnd : public QObject {
    Q_OBJECT

    QProcess m_xvfb;
    QString m_display;
    QTemporaryDir m_home;
    TestHttpServer m_server;

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DISPLAY"_qs, m_display);
        env.insert(u"QT_QPA_PLATFORM"_qs, u"xcb"_qs);
        env.insert(u"HOME"_qs, m_home.path());
        env.insert(u"XDG_CONFIG_HOME"_qs, m_home.filePath(u"config"_qs));
        env.insert(u"XDG_DATA_HOME"_qs, m_home.filePath(u"data"_qs));
        env.insert(u"XDG_RUNTIME_DIR"_qs, m_home.filePath(u"runtime"_qs));
        return env;
    }

    // Runs xdotool and returns what it printed; waits for it to finish.
    QString xdotool(const QStringList &arguments, int timeoutMs = 15000) const
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(u"xdotool"_qs, arguments);
        process.waitForFinished(timeoutMs);
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    // The id of the first window whose title matches, waiting for it to appear.
    QString windowNamed(const QString &pattern) const
    {
        const QString ids =
            xdotool({u"search"_qs, u"--sync"_qs, u"--onlyvisible"_qs, u"--name"_qs, pattern});
        return ids.section(u'\n', 0, 0);
    }

    // There is no window manager: hands the keyboard to the window and returns once
    // the X server has moved it, so the keys that follow reach that window.
    void focus(const QString &window) const { xdotool({u"windowfocus"_qs, u"--sync"_qs, window}); }

    void typeInto(const QString &window, const QString &text) const
    {
        focus(window);
        xdotool({u"type"_qs, u"--delay"_qs, u"20"_qs, text});
        xdotool({u"key"_qs, u"Return"_qs});
    }

    std::unique_ptr<QProcess> startConfabo(const QStringList &arguments) const
    {
        return startConfabo(arguments, environment());
    }
    std::unique_ptr<QProcess>
    startConfabo(const QStringList &arguments, const QProcessEnvironment &env,
                 QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel) const
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(channels);
        process->start(QStringLiteral(CONFABO_BINARY), arguments);
        return process;
    }

    static QString messagesIn(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const std::optional<ConfaboDocument> document =
            ConfaboDocument::fromContents(file.readAll(), {});
        return document ? document->messages : QString();
    }

private slots:
    void initTestCase()
    {
        // The app's key lives under its desktop id; set it before the store is first asked.
        QGuiApplication::setDesktopFileName(u"com.confabo.Confabo"_qs);
        QVERIFY2(TestKeyring::available(), "no secret store: run the tests through scripts/test");
        m_xvfb.start(u"Xvfb"_qs, {u"-displayfd"_qs, u"1"_qs, u"-screen"_qs, u"0"_qs,
                                  u"1024x768x24"_qs, u"-nolisten"_qs, u"tcp"_qs});
        QVERIFY2(m_xvfb.waitForStarted(5000), "Xvfb is missing: scripts/setup installs it");
        QTRY_VERIFY_WITH_TIMEOUT(m_xvfb.canReadLine(), 10000);
        m_display = u":"_qs + QString::fromLatin1(m_xvfb.readLine()).trimmed();

        QDir(m_home.path()).mkpath(u"config/Confabo"_qs);
        QDir(m_home.path()).mkpath(u"runtime"_qs);
        QFile::setPermissions(m_home.filePath(u"runtime"_qs), QFileDevice::ReadOwner |
                                                                  QFileDevice::WriteOwner |
                                                                  QFileDevice::ExeOwner);
        QFile config(m_home.filePath(u"config/Confabo/Confabo.conf"_qs));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("[General]\nopenRouterBaseURL=" + m_server.baseURL().toUtf8() + "\n");
        config.close();

        QVERIFY(TestKeyring::write(u"sk-e2e"_qs));
    }

    void cleanupTestCase()
    {
        m_xvfb.terminate();
        m_xvfb.waitForFinished(5000);
    }

    void unopenableLibraryStopsTheApp()
    {
        QProcess app;
        QProcessEnvironment env = environment();
        env.insert(u"XDG_DATA_HOME"_qs, u"/dev/null/confabo"_qs); // no folder can be made here
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(CONFABO_BINARY), {});
        QVERIFY(app.waitForStarted());
        // With a display the message shows in a window first; Return closes it.
        const QString window = windowNamed(u"Confabo Can"_qs);
        QVERIFY2(!window.isEmpty(), "the library failure window did not appear");
        QVERIFY(!app.waitForFinished(500)); // it waits for the person
        focus(window);
        xdotool({u"key"_qs, u"Return"_qs});
        QVERIFY(app.waitForFinished(20000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), EXIT_FAILURE);
        QVERIFY(app.readAllStandardError().contains("Failed to create ModelContainer: "));
    }

    void replyLandsInTheSavedFile()
    {
        const QString path = m_home.filePath(u"chat.confabo"_qs);
        QVERIFY(!ConfaboDocument::createNew({}).writeFile(path));
        m_server.enqueue(200, reply("Hello from the model"));

        auto app = startConfabo({path});
        QVERIFY(app->waitForStarted());
        const QString window = windowNamed(u"chat.confabo"_qs);
        QVERIFY2(!window.isEmpty(), "the conversation window did not appear");

        // A second launch hands the same file to the running app and ends at once.
        auto second = startConfabo({path});
        QVERIFY(second->waitForFinished(10000));
        QCOMPARE(second->exitCode(), 0);

        typeInto(window, u"Hi there"_qs);
        QTRY_COMPARE_WITH_TIMEOUT(messagesIn(path),
                                  u"User: Hi there\n\nAssistant: Hello from the model"_qs, 20000);
        QCOMPARE(m_server.requests().size(), 1);
        QCOMPARE(m_server.requests().first().header("Authorization"), QByteArray("Bearer sk-e2e"));

        app->terminate();
        QVERIFY(app->waitForFinished(10000));
    }

    void untitledConversationSurvivesAKill()
    {
        m_server.enqueue(200, reply("Remember me"));
        auto app = startConfabo({});
        QVERIFY(app->waitForStarted());
        const QString window = windowNamed(u"^Untitled$"_qs);
        QVERIFY(!window.isEmpty());
        typeInto(window, u"Keep this"_qs);

        const QDir recovery(m_home.filePath(u"data/Confabo/Confabo/recovery"_qs));
        auto recovered = [&recovery] {
            const QStringList files = recovery.entryList({u"*.confabo"_qs}, QDir::Files);
            return files.size() == 1 ? messagesIn(recovery.filePath(files.first())) : QString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(recovered(), u"User: Keep this\n\nAssistant: Remember me"_qs,
                                  20000);

        ::kill(pid_t(app->processId()), SIGKILL);
        QVERIFY(app->waitForFinished(10000));

        auto again = startConfabo({});
        QVERIFY(again->waitForStarted());
        QVERIFY2(!windowNamed(u"^\\*Untitled$"_qs).isEmpty(),
                 "the recovered conversation did not reopen");
        QCOMPARE(recovered(), u"User: Keep this\n\nAssistant: Remember me"_qs);
        again->terminate();
        QVERIFY(again->waitForFinished(10000));
    }

    // A logout (SIGTERM) ends the app at once and cleanly: the conversation and the
    // half-typed message come back with the next start, and go again with the next logout.
    void logoutKeepsTheConversationAndTheDraft()
    {
        m_server.enqueue(200, reply("Noted"));
        const QDir recovery(m_home.filePath(u"data/Confabo/Confabo/recovery"_qs));
        for (const QString &name : recovery.entryList(QDir::Files))
            QFile::remove(recovery.filePath(name));
        auto app = startConfabo({});
        QVERIFY(app->waitForStarted());
        const QString window = windowNamed(u"^Untitled$"_qs);
        QVERIFY(!window.isEmpty());
        typeInto(window, u"First"_qs);
        auto copies = [&recovery] { return recovery.entryList({u"*.confabo"_qs}, QDir::Files); };
        QTRY_COMPARE_WITH_TIMEOUT(copies().size(), 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(messagesIn(recovery.filePath(copies().first())),
                                  u"User: First\n\nAssistant: Noted"_qs, 20000);
        xdotool({u"type"_qs, u"--delay"_qs, u"20"_qs, u"half a thought"_qs});

        auto draft = [&recovery] {
            const QStringList drafts = recovery.entryList({u"*.draft"_qs}, QDir::Files);
            QFile file(drafts.size() == 1 ? recovery.filePath(drafts.first()) : QString());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        auto logout = [&](QProcess &process) {
            ::kill(pid_t(process.processId()), SIGTERM);
            QVERIFY(process.waitForFinished(10000));
            QCOMPARE(process.exitStatus(), QProcess::NormalExit);
            QCOMPARE(process.exitCode(), 0);
        };
        // Keys are handled in order: once the settings window is up, the draft is in the field.
        xdotool({u"key"_qs, u"ctrl+comma"_qs});
        QVERIFY(!windowNamed(u"^Settings$"_qs).isEmpty());
        // Settings asks the configured server what the key has left; that request is
        // answered here, not by a later test's scripted answer.
        QTRY_VERIFY_WITH_TIMEOUT(
            std::any_of(m_server.requests().cbegin(), m_server.requests().cend(),
                        [](const RecordedRequest &request) {
                            return request.path == "/api/v1/key" &&
                                   request.header("Authorization") == "Bearer sk-e2e";
                        }),
            20000);
        logout(*app);
        QVERIFY2(draft().contains("half a thought"), draft().constData());
        QCOMPARE(copies().size(), 1);

        auto again = startConfabo({});
        QVERIFY(again->waitForStarted());
        QVERIFY(!windowNamed(u"^\\*Untitled$"_qs).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(draft().isEmpty(), 10000); // taken into the window
        logout(*again);
        QVERIFY2(draft().contains("half a thought"), "the draft was not back in the field");
        QCOMPARE(messagesIn(recovery.filePath(copies().first())),
                 u"User: First\n\nAssistant: Noted"_qs);
    }

    // The bots window reaches the configured server for the catalogue; a bot whose
    // model the catalogue lacks keeps it, in the library's file too.
    void botsWindowLoadsTheCatalogueAndKeepsTheModel()
    {
        m_server.enqueue(200, "{\"data\":[{\"model_id\":\"x/only\",\"model_name\":\"Only\","
                              "\"provider_name\":\"Groq\",\"context_length\":8192,"
                              "\"pricing\":{\"prompt\":\"0\",\"completion\":\"0\"}}]}");
        const qsizetype before = m_server.requests().size();
        auto app = startConfabo({});
        QVERIFY(app->waitForStarted());
        const QString window = windowNamed(u"Untitled"_qs);
        QVERIFY(!window.isEmpty());
        focus(window);
        xdotool({u"key"_qs, u"ctrl+b"_qs});
        QVERIFY2(!windowNamed(u"^Bots$"_qs).isEmpty(), "the bots window did not appear");

        QTRY_COMPARE_WITH_TIMEOUT(m_server.requests().size(), before + 1, 20000);
        const RecordedRequest &request = m_server.requests().last();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, QByteArray("/api/v1/endpoints/zdr"));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer sk-e2e"));

        BotStore store(m_home.filePath(u"data/Confabo/Confabo/bots.sqlite"_qs));
        QVERIFY(!store.open());
        auto models = [&store] {
            QStringList result;
            for (const Bot &bot : store.fetchAll().value_or(QList<Bot>{}))
                result.append(bot.model);
            return result;
        };
        // A clean exit writes whatever the library still held: an edit would be there.
        app->terminate();
        QVERIFY(app->waitForFinished(10000));
        QCOMPARE(models(), QStringList{QString::fromUtf16(Bot::defaultModel)});
    }

    // Qt's own file dialog, as on a desktop with no platform theme: it starts in
    // Documents with a name filled in, a typed name or absolute path is where the
    // file lands, and replacing a file asks first.
    void fallbackSaveDialogSavesWhereItShows()
    {
        const QDir home(m_home.path());
        QVERIFY(home.mkpath(u"Documents"_qs));
        QVERIFY(home.mkpath(u"elsewhere"_qs));
        QProcessEnvironment env = environment();
        env.insert(u"QT_QPA_PLATFORMTHEME"_qs, QString());
        env.remove(u"XDG_CURRENT_DESKTOP"_qs);
        // The app says when the dialog's name field has the keyboard: typing sooner,
        // on a loaded machine, would send the keys elsewhere.
        env.insert(u"QT_LOGGING_RULES"_qs, u"confabo.dialogs.debug=true"_qs);
        auto app = startConfabo({}, env, QProcess::SeparateChannels);
        QVERIFY(app->waitForStarted());
        QByteArray said;
        const auto nameFieldReady = [&] {
            said += app->readAllStandardError();
            return said.contains("the name field has the keyboard");
        };
        const QString window = windowNamed(u"Untitled$"_qs);
        QVERIFY(!window.isEmpty());
        xdotool({u"mousemove"_qs, u"--window"_qs, window, u"200"_qs, u"200"_qs});
        QTest::qWait(300);

        auto saveAs = [&](const QString &typed) {
            said.clear();
            xdotool({u"key"_qs, u"ctrl+shift+s"_qs});
            QTRY_VERIFY_WITH_TIMEOUT(nameFieldReady(), 30000);
            xdotool({u"key"_qs, u"ctrl+a"_qs});
            xdotool({u"type"_qs, u"--delay"_qs, u"20"_qs, typed});
            xdotool({u"key"_qs, u"Return"_qs});
        };
        saveAs(u"typed"_qs);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(home.filePath(u"Documents/typed.confabo"_qs)),
                                 10000);
        QVERIFY(!windowNamed(u"^typed.confabo$"_qs).isEmpty());

        saveAs(home.filePath(u"elsewhere/abs"_qs));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(home.filePath(u"elsewhere/abs.confabo"_qs)), 10000);

        const QString taken = home.filePath(u"elsewhere/taken.confabo"_qs);
        QVERIFY(!ConfaboDocument::createNew({}).writeFile(taken));
        const QString before = messagesIn(taken);
        saveAs(u"taken"_qs);
        QTest::qWait(800);
        xdotool({u"key"_qs, u"Escape"_qs}); // the replace prompt: keep the file
        QVERIFY(!windowNamed(u"^abs.confabo$"_qs).isEmpty());
        QCOMPARE(messagesIn(taken), before);

        app->terminate();
        QVERIFY(app->waitForFinished(10000));
    }
};

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
