#include "singleinstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace std::chrono_literals;

// Two instances in one process: the hand-off blocks, so the second launch runs on
// a thread of its own while the first one serves on this thread's event loop.
class TestSingleInstance : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;

    static std::future<bool> launchSecond(const QString &path, const QStringList &files)
    {
        return std::async(std::launch::async, [path, files] {
            SingleInstance second(path);
            return second.handOff(files, 5000);
        });
    }

    static bool finishes(std::future<bool> &result)
    {
        QElapsedTimer clock;
        clock.start();
        while (result.wait_for(0ms) != std::future_status::ready) {
            if (clock.elapsed() > 10000)
                return false;
            QTest::qWait(5);
        }
        return true;
    }

    // Sends raw bytes and reports what came back before the server let go.
    static QByteArray sendRaw(const QString &path, const QByteArray &bytes)
    {
        QLocalSocket peer;
        peer.connectToServer(path);
        if (!peer.waitForConnected(1000))
            return "not connected";
        peer.write(bytes);
        QByteArray reply;
        QElapsedTimer clock;
        clock.start();
        while (peer.state() != QLocalSocket::UnconnectedState && clock.elapsed() < 10000) {
            QTest::qWait(5);
            reply += peer.readAll();
        }
        reply += peer.readAll();
        return peer.state() == QLocalSocket::UnconnectedState ? reply : "still connected";
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath("confabo.socket");
    }

    void handsFilesToRunningInstance_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("received");
        const QString cwd = QDir::currentPath();
        QTest::addRow("plain second launch") << QStringList() << QStringList();
        QTest::addRow("absolute paths kept in order")
            << QStringList{"/b/two.confabo", "/a/one.confabo"}
            << QStringList{"/b/two.confabo", "/a/one.confabo"};
        QTest::addRow("relative path resolved against the launch folder")
            << QStringList{"notes/chat.confabo"} << QStringList{cwd + "/notes/chat.confabo"};
        QTest::addRow("dots cleaned, empty argument skipped")
            << QStringList{"/a/./b/../c.confabo", ""} << QStringList{"/a/c.confabo"};
        QTest::addRow("blanks, quotes and non-ASCII survive")
            << QStringList{"/tmp/my \"chat\" ü 🙂.confabo"}
            << QStringList{"/tmp/my \"chat\" ü 🙂.confabo"};
    }
    void handsFilesToRunningInstance()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, received);
        SingleInstance first(m_path);
        QVERIFY(first.listen());
        QSignalSpy spy(&first, &SingleInstance::filesReceived);

        auto result = launchSecond(m_path, arguments);
        QVERIFY(finishes(result));
        QVERIFY(result.get());
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toStringList(), received);
    }

    void handOffFailsWhenNobodyListens()
    {
        SingleInstance second(m_path);
        QVERIFY(!second.handOff({"/a.confabo"}, 1000));
        SingleInstance disabled{QString()};
        QVERIFY(!disabled.handOff({}, 1000));
        QVERIFY(!disabled.listen());
    }

    void handOffGivesUpOnAHungInstance()
    {
        // Accepts connections but never runs its event loop during the hand-off.
        QLocalServer hung;
        QVERIFY(hung.listen(m_path));
        SingleInstance second(m_path);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!second.handOff({"/a.confabo"}, 300));
        QVERIFY(clock.elapsed() < 3000);
    }

    void secondListenerLeavesFirstInPlace()
    {
        SingleInstance first(m_path);
        QVERIFY(first.listen());
        SingleInstance second(m_path);
        QVERIFY(!second.listen());
        QSignalSpy spy(&first, &SingleInstance::filesReceived);
        auto result = launchSecond(m_path, {"/x.confabo"});
        QVERIFY(finishes(result));
        QVERIFY(result.get());
        QCOMPARE(spy.size(), 1);
    }

    void staleSocketIsReplaced()
    {
        // What a crashed process leaves behind: a bound socket file nobody accepts on.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray encoded = QFile::encodeName(m_path);
        qstrncpy(address.sun_path, encoded.constData(), sizeof address.sun_path);
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(fd);
        QVERIFY(QFile::exists(m_path));

        SingleInstance second(m_path);
        QVERIFY(!second.handOff({"/a.confabo"}, 1000));
        QVERIFY(second.listen());
        QSignalSpy spy(&second, &SingleInstance::filesReceived);
        auto result = launchSecond(m_path, {"/a.confabo"});
        QVERIFY(finishes(result));
        QVERIFY(result.get());
        QCOMPARE(spy.size(), 1);
    }

    void socketIsPrivateToTheUser()
    {
        SingleInstance first(m_path);
        QVERIFY(first.listen());
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(m_path).constData(), &info), 0);
        QVERIFY(S_ISSOCK(info.st_mode));
        QCOMPARE(info.st_mode & 077, 0u);
    }

    void malformedInputIsIgnored_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray big(SingleInstance::maxMessageBytes, 'a');
        QTest::addRow("not JSON") << QByteArray("hello\n");
        QTest::addRow("array") << QByteArray("[\"/a\"]\n");
        QTest::addRow("no files key") << QByteArray("{\"paths\":[\"/a\"]}\n");
        QTest::addRow("extra key") << QByteArray("{\"files\":[\"/a\"],\"x\":1}\n");
        QTest::addRow("files not a list") << QByteArray("{\"files\":\"/a\"}\n");
        QTest::addRow("number in list") << QByteArray("{\"files\":[\"/a\",3]}\n");
        QTest::addRow("relative path") << QByteArray("{\"files\":[\"a.confabo\"]}\n");
        QTest::addRow("resource path") << QByteArray("{\"files\":[\":/qt/qml/Main.qml\"]}\n");
        QTest::addRow("URL") << QByteArray("{\"files\":[\"file:///a\"]}\n");
        QTest::addRow("empty path") << QByteArray("{\"files\":[\"\"]}\n");
        QTest::addRow("NUL in path") << QByteArray("{\"files\":[\"/a\\u0000b\"]}\n");
        QTest::addRow("invalid UTF-8") << QByteArray("{\"files\":[\"/a\xff\xfe\"]}\n");
        QTest::addRow("bytes after the message") << QByteArray("{\"files\":[]}\n{\"files\":[]}\n");
        QTest::addRow("no end of line") << QByteArray("{\"files\":[]}");
        QTest::addRow("oversized, no end of line") << "{\"files\":[\"/" + big;
        QTest::addRow("oversized line") << "{\"files\":[\"/" + big + "\"]}\n";
    }
    void malformedInputIsIgnored()
    {
        QFETCH(QByteArray, bytes);
        SingleInstance first(m_path);
        first.setReadTimeout(300);
        QVERIFY(first.listen());
        QSignalSpy spy(&first, &SingleInstance::filesReceived);

        QCOMPARE(sendRaw(m_path, bytes), QByteArray());
        QCOMPARE(spy.size(), 0);

        // The instance still serves well-formed launches afterwards.
        auto result = launchSecond(m_path, {"/ok.confabo"});
        QVERIFY(finishes(result));
        QVERIFY(result.get());
        QCOMPARE(spy.size(), 1);
    }

    void silentPeerDoesNotBlock()
    {
        SingleInstance first(m_path);
        first.setReadTimeout(60000);
        QVERIFY(first.listen());
        QSignalSpy spy(&first, &SingleInstance::filesReceived);

        QLocalSocket silent;
        silent.connectToServer(m_path);
        QVERIFY(silent.waitForConnected(1000));
        auto result = launchSecond(m_path, {"/a.confabo"});
        QVERIFY(finishes(result));
        QVERIFY(result.get());
        QCOMPARE(spy.size(), 1);
        QCOMPARE(silent.state(), QLocalSocket::ConnectedState);

        // Later peers get the shorter allowance and are let go when it runs out.
        first.setReadTimeout(200);
        QLocalSocket late;
        late.connectToServer(m_path);
        QVERIFY(late.waitForConnected(1000));
        QTRY_COMPARE_WITH_TIMEOUT(late.state(), QLocalSocket::UnconnectedState, 5000);
    }

    void floodOfPeersIsCapped()
    {
        SingleInstance first(m_path);
        first.setReadTimeout(60000);
        QVERIFY(first.listen());
        std::vector<std::unique_ptr<QLocalSocket>> peers;
        for (int i = 0; i < SingleInstance::maxPendingPeers * 3; ++i) {
            peers.push_back(std::make_unique<QLocalSocket>());
            peers.back()->connectToServer(m_path);
            QVERIFY(peers.back()->waitForConnected(1000));
            QTest::qWait(1);
        }
        auto connected = [&] {
            return std::count_if(peers.begin(), peers.end(), [](const auto &peer) {
                return peer->state() == QLocalSocket::ConnectedState;
            });
        };
        QTRY_VERIFY_WITH_TIMEOUT(connected() <= SingleInstance::maxPendingPeers, 5000);
        QVERIFY(connected() > 0);
    }

    // Separate processes, as real launches are; the first one dies without
    // cleaning up, as after a crash.
    void handsOffBetweenProcessesAndSurvivesACrash()
    {
        const QString launchFolder = m_dir->filePath("launch");
        QVERIFY(QDir().mkpath(launchFolder));
        auto start = [this, &launchFolder](QProcess &process, const QStringList &files) {
            process.setWorkingDirectory(launchFolder);
            process.start(SINGLE_INSTANCE_HOST, QStringList{m_path} + files);
            return process.waitForStarted(5000);
        };
        auto readLine = [](QProcess &process) {
            while (!process.canReadLine() && process.waitForReadyRead(10000)) {
            }
            return process.readLine().trimmed();
        };

        QProcess first;
        QVERIFY(start(first, {}));
        QCOMPARE(readLine(first), QByteArray("listening"));

        QProcess second;
        QVERIFY(start(second, {"chat.confabo", "/abs/other.confabo"}));
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(second.readAllStandardOutput().trimmed(), QByteArray("handed"));
        const QByteArray expected =
            "[\"" + launchFolder.toUtf8() + "/chat.confabo\",\"/abs/other.confabo\"]";
        QCOMPARE(readLine(first), expected);

        first.kill();
        QVERIFY(first.waitForFinished(5000));
        QVERIFY(QFile::exists(m_path));

        QProcess third;
        QVERIFY(start(third, {"/after/crash.confabo"}));
        QCOMPARE(readLine(third), QByteArray("listening"));
        third.kill();
        third.waitForFinished(5000);
    }

    void defaultPathIsPrivate_data()
    {
        QTest::addColumn<int>("runtimeMode");  // -1: unset
        QTest::addColumn<int>("fallbackMode"); // -1: not there yet
        QTest::addColumn<QString>("expectedFolder");
        QTest::addRow("runtime folder") << 0700 << -1 << "runtime";
        QTest::addRow("runtime folder open to others") << 0755 << -1 << "fallback";
        QTest::addRow("no runtime folder") << -1 << -1 << "fallback";
        QTest::addRow("own fallback folder reused") << -1 << 0700 << "fallback";
        QTest::addRow("fallback folder open to others") << -1 << 0777 << "";
    }
    void defaultPathIsPrivate()
    {
        QFETCH(int, runtimeMode);
        QFETCH(int, fallbackMode);
        QFETCH(QString, expectedFolder);
        const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray savedTemp = qgetenv("TMPDIR");
        auto restore = qScopeGuard([&] {
            qputenv("XDG_RUNTIME_DIR", savedRuntime);
            qputenv("TMPDIR", savedTemp);
        });

        const QString runtime = m_dir->filePath("runtime");
        const QString temp = m_dir->filePath("temp");
        const QString fallback = temp + "/confabo-" + QString::number(::geteuid());
        QVERIFY(QDir().mkpath(temp));
        if (runtimeMode >= 0) {
            QVERIFY(QDir().mkpath(runtime));
            QCOMPARE(::chmod(QFile::encodeName(runtime).constData(), mode_t(runtimeMode)), 0);
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        } else {
            qunsetenv("XDG_RUNTIME_DIR");
        }
        if (fallbackMode >= 0) {
            QVERIFY(QDir().mkpath(fallback));
            QCOMPARE(::chmod(QFile::encodeName(fallback).constData(), mode_t(fallbackMode)), 0);
        }
        qputenv("TMPDIR", QFile::encodeName(temp));

        const QString path = SingleInstance::defaultSocketPath();
        if (expectedFolder.isEmpty()) {
            QCOMPARE(path, QString());
            return;
        }
        const QString folder = expectedFolder == "runtime" ? runtime : fallback;
        QCOMPARE(path, folder + "/confabo.socket");
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &info), 0);
        QCOMPARE(info.st_mode & 077, 0u);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
