/*
 * Checks, with real processes and real D-Bus traffic, that a second launch passes its files or a
 * plain activation to the instance owning the service name, and what happens when that owner is
 * frozen, dead or out of reach. initTestCase starts a bus daemon and opens two named connections,
 * "first" for an owner living in this process and "second" for a client. The tests share that bus,
 * its address and one temporary folder, so nothing works before initTestCase has run. Child
 * processes report their role as a word on stdout, which the helpers read while running the event
 * loop.
 */
#include "singleinstance.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// Holds a non-ASCII ellipsis as UTF-8 bytes, so comparisons decode it with QString::fromUtf8.
constexpr auto waitingMessage = "Confabo is already running but not answering yet; waiting…";

// A child process that is ended whatever the test's outcome, woken first if it
// was stopped.
struct Child {
    QProcess process;

    // SIGSTOP cannot be caught, so the process freezes with its bus connection still open and
    // keeps the name while answering nothing. Call this only while the process runs: processId()
    // is 0 otherwise, and kill() with pid 0 signals the test's own process group.
    void stop() { ::kill(pid_t(process.processId()), SIGSTOP); }
    void wake() { ::kill(pid_t(process.processId()), SIGCONT); }
    // The stop takes effect some time after kill() returns, so callers poll this. Taking the text
    // after the last ')' keeps a command name with a parenthesis from confusing it: "12 (a)b) T 1"
    // leaves "T 1", which starts with T. An unreadable stat file counts as not stopped.
    bool isStopped() const
    {
        QFile stat(u"/proc/%1/stat"_s.arg(process.processId()));
        // The state follows the command name in parentheses: "pid (name) T ...".
        return stat.open(QIODevice::ReadOnly) &&
               stat.readAll().split(')').last().trimmed().startsWith('T');
    }
    ~Child()
    {
        // Without a running process there is no pid to signal, and wake() would reach the test's
        // own process group.
        if (process.state() == QProcess::NotRunning)
            return;
        wake();
        process.kill();
        process.waitForFinished();
    }
};

} // namespace

// The hand-off between launches over a private session bus of the test's own:
// the first instance in this process or in a process of its own, later launches
// always as separate processes, as the desktop starts them.
class TestSingleInstance : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir and therefore destroyed before it, so the processes are gone by the
    // time the temporary folder is removed.
    QProcess m_bus;
    // Stays unstarted on a machine without the keyring daemon; cleanupTestCase can still kill it
    // then, as that does nothing to a process that is not running.
    QProcess m_keyring;
    // Filled in by initTestCase from the daemon's output; start() falls back on it when given no
    // other address.
    QString m_address;

    // Looks up a connection opened earlier under this name by connectToBus; it opens none itself,
    // and an unknown name yields a disconnected one.
    static QDBusConnection connection(const QString &name) { return QDBusConnection(name); }

    // Starts from the machine's own environment, so programs are still found, then overrides what
    // would tie a child to the user's session, display, language or settings.
    QProcessEnvironment environment(const QString &busAddress) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, busAddress);
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        // The messages checked are the English ones (lists joined the C way), whatever this
        // machine's language.
        env.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
        // Home, settings, data and runtime folders all lie in the temporary folder, so a child
        // neither reads nor changes the user's own. sixFilesReachTheRunningApp relies on the data
        // folder to find the app's state file.
        env.insert(u"HOME"_s, m_dir.path());
        env.insert(u"XDG_CONFIG_HOME"_s, m_dir.filePath(u"config"_s));
        env.insert(u"XDG_DATA_HOME"_s, m_dir.filePath(u"data"_s));
        env.insert(u"XDG_RUNTIME_DIR"_s, m_dir.filePath(u"runtime"_s));
        return env;
    }

    void start(QProcess &process, const QString &program, const QStringList &arguments,
               const QString &busAddress = {}) const
    {
        process.setProcessEnvironment(environment(busAddress.isEmpty() ? m_address : busAddress));
        // Relative arguments are resolved against this folder, which the expected paths in the
        // tests are built from.
        process.setWorkingDirectory(m_dir.filePath(u"launch"_s));
        process.start(program, arguments);
    }

    // Runs a launch to its end while this thread keeps serving the bus.
    QByteArray launch(const QString &program, const QStringList &arguments, int *exitCode = nullptr,
                      const QString &busAddress = {}) const
    {
        QProcess process;
        // The spy's wait() runs the event loop, so a SingleInstance living in this thread can
        // answer the launch. QProcess::waitForFinished() would block the thread, and both sides
        // would wait on each other.
        QSignalSpy finished(&process, &QProcess::finished);
        start(process, program, arguments, busAddress);
        // A program that cannot be started never emits finished, so it also ends here after 20
        // seconds. The text returned matches none of the expected words, and exitCode keeps the
        // caller's value.
        if (!finished.wait(20000)) {
            process.kill();
            process.waitForFinished();
            return "did not finish";
        }
        // After a crash the exit code means nothing, so -1 stands for it and cannot be taken for
        // success.
        if (exitCode)
            *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return process.readAllStandardOutput().trimmed();
    }

    // Returns one line without its line break and leaves later output buffered for the next call.
    // The 10 seconds count anew after each piece of output; if they run out, whatever has arrived
    // is returned, possibly nothing, and the caller's comparison fails.
    static QByteArray readLine(QProcess &process)
    {
        QSignalSpy ready(&process, &QProcess::readyReadStandardOutput);
        while (!process.canReadLine() && ready.wait(10000)) {
        }
        return process.readLine().trimmed();
    }

    // Everything the process wrote on stderr so far, once it holds `text`.
    static QString waitForError(QProcess &process, const QString &text)
    {
        QString errors;
        // The caller checks what came; a text that never came shows in its failure.
        static_cast<void>(QTest::qWaitFor(
            [&] {
                // Reading empties the process's buffer, so the pieces are gathered here and the
                // search covers the whole text, even when it arrives in several parts.
                errors += QString::fromUtf8(process.readAllStandardError());
                return errors.contains(text);
            },
            30000));
        return errors;
    }

    // An owner of the name that answers nothing, as one stopped or busy for long.
    void startStoppedOwner(Child &owner) const
    {
        start(owner.process, QStringLiteral(SINGLE_INSTANCE_HOST), {});
        // The owner must hold the name before it is frozen; stopped any earlier, it would leave
        // the name free and the next launch would become primary.
        QCOMPARE(readLine(owner.process), QByteArray("primary"));
        owner.stop();
        // A failed check here leaves only this helper, not the test that called it, so callers
        // look at QTest::currentTestFailed() before going on.
        QTRY_VERIFY_WITH_TIMEOUT(owner.isStopped(), 10000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        for (const char *folder : {"launch", "config", "data", "runtime"})
            QVERIFY(QDir(m_dir.path()).mkpath(QString::fromLatin1(folder)));
        // A runtime folder is expected to be open to its owner alone, and programs may reject one
        // that others can enter.
        QFile::setPermissions(m_dir.filePath(u"runtime"_s), QFileDevice::ReadOwner |
                                                                QFileDevice::WriteOwner |
                                                                QFileDevice::ExeOwner);
        // Without forking, the daemon stays a child of this process and can be killed in
        // cleanupTestCase. It prints its address on descriptor 1, its stdout, where readLine picks
        // it up.
        m_bus.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s});
        QVERIFY2(m_bus.waitForStarted(), "dbus-daemon is needed");
        m_address = QString::fromUtf8(readLine(m_bus));
        QVERIFY(!m_address.isEmpty());
        // Two separate connections give this process two identities on the bus, so it can be the
        // owner and the caller at once.
        QVERIFY(QDBusConnection::connectToBus(m_address, u"first"_s).isConnected());
        QVERIFY(QDBusConnection::connectToBus(m_address, u"second"_s).isConnected());
        // A real secret store on the private bus, so that opening a window reads the key as it
        // would.
        const QString keyring = QStandardPaths::findExecutable(u"gnome-keyring-daemon"_s);
        if (!keyring.isEmpty()) {
            start(m_keyring, keyring,
                  {u"--foreground"_s, u"--unlock"_s, u"--components=secrets"_s});
            // The daemon reads the unlocking password from stdin up to the end of input, so the
            // channel has to be closed before it goes on.
            m_keyring.write("test");
            m_keyring.closeWriteChannel();
            // Waiting for the name ensures that the store is there before a test starts the app.
            QTRY_VERIFY_WITH_TIMEOUT(connection(u"first"_s)
                                         .interface()
                                         ->isServiceRegistered(u"org.freedesktop.secrets"_s),
                                     10000);
        }
    }

    void cleanupTestCase()
    {
        QDBusConnection::disconnectFromBus(u"first"_s);
        QDBusConnection::disconnectFromBus(u"second"_s);
        // The keyring is a client of the bus, so it is ended before the bus is.
        for (QProcess *process : {&m_keyring, &m_bus}) {
            process->kill();
            process->waitForFinished();
        }
    }

    void handsFilesToRunningInstance_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("received"); // empty: an activation
        const QString launchFolder = m_dir.filePath(u"launch"_s);
        QTest::addRow("plain second launch") << QStringList() << QStringList();
        QTest::addRow("absolute paths kept in order")
            << QStringList{u"/b/two.confabo"_s, u"/a/one.confabo"_s}
            << QStringList{u"/b/two.confabo"_s, u"/a/one.confabo"_s};
        // No such file exists; the expected path comes from joining folder and name, so handing
        // over does not depend on the file being there.
        QTest::addRow("relative path resolved against the launch folder")
            << QStringList{u"notes/chat.confabo"_s}
            << QStringList{launchFolder + u"/notes/chat.confabo"_s};
        // "/a/./b/../c.confabo" loses "./" and then "b/..", leaving "/a/c.confabo". The empty
        // argument must not turn into the launch folder itself.
        QTest::addRow("dots cleaned, empty argument skipped")
            << QStringList{u"/a/./b/../c.confabo"_s, QString()} << QStringList{u"/a/c.confabo"_s};
        QTest::addRow("file URL taken as it is")
            << QStringList{u"file:///tmp/from%20a%20file%20manager.confabo"_s}
            << QStringList{u"/tmp/from a file manager.confabo"_s};
        QTest::addRow("file URL naming localhost")
            << QStringList{u"file://localhost/tmp/a.confabo"_s} << QStringList{u"/tmp/a.confabo"_s};
        QTest::addRow("web address handed over as it is, for the app to refuse")
            << QStringList{u"https://example.com/a.confabo"_s}
            << QStringList{u"https://example.com/a.confabo"_s};
        // "notes:1.confabo" could be parsed as a URL with the scheme "notes", so this row pins
        // down that it is joined to the launch folder instead.
        QTest::addRow("a colon in a relative name is still a path")
            << QStringList{u"notes:1.confabo"_s}
            << QStringList{launchFolder + u"/notes:1.confabo"_s};
        // In a plain path "%" and "#" are ordinary characters; treating it as a URL would decode
        // the one and cut the name at the other.
        QTest::addRow("blanks, quotes, percent and non-ASCII survive")
            << QStringList{u"/tmp/my \"chat\" 100% ü 🙂#1.confabo"_s}
            << QStringList{u"/tmp/my \"chat\" 100% ü 🙂#1.confabo"_s};
    }
    void handsFilesToRunningInstance()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, received);
        SingleInstance first(connection(u"first"_s));
        QCOMPARE(first.start({}), SingleInstance::Role::Primary);
        QSignalSpy files(&first, &SingleInstance::filesReceived);
        QSignalSpy activations(&first, &SingleInstance::activated);

        QCOMPARE(launch(QStringLiteral(SINGLE_INSTANCE_HOST), arguments), QByteArray("handed"));
        // The signal may arrive after the launch has ended, hence the retry. Waiting for a total
        // of one accepts either kind, and the branch below then checks that it was the right one.
        QTRY_COMPARE(files.size() + activations.size(), 1);
        if (received.isEmpty())
            QCOMPARE(activations.size(), 1);
        else
            QCOMPARE(files.at(0).at(0).toStringList(), received);
    }

    // --new-window with files: the files, then an untitled window besides.
    void newWindowComesWithTheFiles()
    {
        SingleInstance first(connection(u"first"_s));
        QCOMPARE(first.start({}), SingleInstance::Role::Primary);
        QSignalSpy files(&first, &SingleInstance::filesReceived);
        QSignalSpy activations(&first, &SingleInstance::activated);

        QCOMPARE(
            launch(QStringLiteral(SINGLE_INSTANCE_HOST), {u"--new-window"_s, u"/a/one.confabo"_s}),
            QByteArray("handed"));
        // Only the activation is waited for. The files are then compared without a retry, so they
        // must have arrived by the time the activation has.
        QTRY_COMPARE(activations.size(), 1);
        QCOMPARE(files.size(), 1);
        QCOMPARE(files.at(0).at(0).toStringList(), QStringList{u"/a/one.confabo"_s});
    }

    void answersTheDesktopsCalls_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<QStringList>("received");
        QTest::addColumn<int>("activations");
        const QVariantMap platformData{{u"desktop-startup-id"_s, u"x"_s}};
        // The app refuses the web address in its window; it must not vanish here.
        QTest::addRow("Open makes local files paths, keeps web addresses")
            << u"Open"_s
            << QVariantList{QStringList{u"file:///a/b%20c.txt"_s, u"https://example.com/x"_s,
                                        u"file://localhost/a/d.txt"_s},
                            platformData}
            << QStringList{u"/a/b c.txt"_s, u"https://example.com/x"_s, u"/a/d.txt"_s} << 0;
        // The list holds one empty string rather than no entries, and it must lead neither to a
        // file nor to an activation.
        QTest::addRow("Open with nothing in it does nothing")
            << u"Open"_s << QVariantList{QStringList{u""_s}, platformData} << QStringList() << 0;
        QTest::addRow("Activate") << u"Activate"_s << QVariantList{platformData} << QStringList()
                                  << 1;
        QTest::addRow("the new-window action")
            << u"ActivateAction"_s << QVariantList{u"new-window"_s, QVariantList(), platformData}
            << QStringList() << 1;
        QTest::addRow("an unknown action does nothing")
            << u"ActivateAction"_s
            << QVariantList{u"delete-everything"_s, QVariantList(), platformData} << QStringList()
            << 0;
    }
    void answersTheDesktopsCalls()
    {
        QFETCH(QString, method);
        QFETCH(QVariantList, arguments);
        QFETCH(QStringList, received);
        QFETCH(int, activations);
        SingleInstance first(connection(u"first"_s));
        QCOMPARE(first.start({}), SingleInstance::Role::Primary);
        QSignalSpy files(&first, &SingleInstance::filesReceived);
        QSignalSpy activated(&first, &SingleInstance::activated);

        // Sends from the "second" connection to the owner on "first". The call is asynchronous
        // because the owner lives in this same thread: a blocking call would hold up the thread
        // that has to answer it.
        auto call = [](const QString &name, const QVariantList &args) {
            QDBusMessage message = QDBusMessage::createMethodCall(
                QString::fromLatin1(SingleInstance::serviceName),
                QString::fromLatin1(SingleInstance::objectPath),
                QString::fromLatin1(SingleInstance::interfaceName), name);
            message.setArguments(args);
            return connection(u"second"_s).asyncCall(message);
        };
        QDBusPendingCall reply = call(method, arguments);
        QTRY_VERIFY(reply.isFinished());
        QVERIFY2(!reply.isError(), qPrintable(reply.error().message()));
        // A later activation marks the end of whatever the first call delivered.
        call(u"Activate"_s, {QVariantMap()});
        // The extra one is the marker call: a row expecting no activation waits for 0 + 1 = 1, the
        // "Activate" row for 1 + 1 = 2. Messages from one connection arrive in order, so the files
        // of the first call are in by then.
        QTRY_COMPARE(activated.size(), activations + 1);
        QCOMPARE(files.size(), received.isEmpty() ? 0 : 1);
        if (!received.isEmpty())
            QCOMPARE(files.at(0).at(0).toStringList(), received);
    }

    void deliveryWaitsForTheEventLoop()
    {
        // Opening a window may run the event loop; inside the bus call it would re-enter it.
        SingleInstance first(connection(u"first"_s));
        QSignalSpy files(&first, &SingleInstance::filesReceived);
        first.queueOpen({u"file:///one.txt"_s});
        first.queueOpen({u"file:///two.txt"_s});
        // The event loop has not run since the two calls, so nothing may have been emitted yet.
        // Afterwards each call gives a signal of its own, in the order queued, rather than one
        // merged list.
        QCOMPARE(files.size(), 0);
        QTRY_COMPARE(files.size(), 2);
        QCOMPARE(files.at(0).at(0).toStringList(), QStringList{u"/one.txt"_s});
        QCOMPARE(files.at(1).at(0).toStringList(), QStringList{u"/two.txt"_s});
    }

    void withoutABusEveryLaunchRunsAlone()
    {
        // No connection was opened under this name, so the object gets a disconnected one.
        SingleInstance disconnected{QDBusConnection(u"not connected"_s)};
        QCOMPARE(disconnected.start({}), SingleInstance::Role::Alone);
        // Nothing listens at this path in the temporary folder, so the separate process fails to
        // connect, which tests the same outcome from outside.
        const QString noBus = u"unix:path="_s + m_dir.filePath(u"no-bus-here"_s);
        QCOMPARE(launch(QStringLiteral(SINGLE_INSTANCE_HOST), {u"/a.txt"_s}, nullptr, noBus),
                 QByteArray("alone"));
    }

    void nameIsFreeOnceTheOwnerDies()
    {
        QProcess owner;
        start(owner, QStringLiteral(SINGLE_INSTANCE_HOST), {});
        QCOMPARE(readLine(owner), QByteArray("primary"));
        // SIGKILL leaves the owner no chance to release the name; the bus frees it when the
        // connection closes.
        owner.kill();
        QVERIFY(owner.waitForFinished());

        QProcess next;
        start(next, QStringLiteral(SINGLE_INSTANCE_HOST), {u"/after/crash.txt"_s});
        QCOMPARE(readLine(next), QByteArray("primary"));
        next.kill();
        QVERIFY(next.waitForFinished());
    }

    // While the owner is silent the files stay with it: the launch waits, says so
    // after a quiet spell, and at the end of its patience fails naming them, never
    // opening them in a second process.
    void givesUpOnASilentOwner_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("notOpened");
        QTest::addRow("a file") << QStringList{u"shared.confabo"_s}
                                << u"“shared.confabo” has not been opened."_s;
        // A relative name is reported as it was typed, while a file URL is shown as its decoded
        // path. With two files the verb changes from "has" to "have".
        QTest::addRow("files, one given as a URL")
            << QStringList{u"a.confabo"_s, u"file:///tmp/b%20c.confabo"_s}
            << u"“a.confabo”, “/tmp/b c.confabo” have not been opened."_s;
        QTest::addRow("no file") << QStringList() << u"No window was opened."_s;
    }
    void givesUpOnASilentOwner()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, notOpened);
        Child owner;
        startStoppedOwner(owner);
        if (QTest::currentTestFailed())
            return;

        Child next;
        // The second number is far below the 120000 used in waitsForAStoppedOwner, because this
        // launch is meant to give up and that one to keep waiting.
        start(next.process, QStringLiteral(SINGLE_INSTANCE_HOST),
              QStringList{u"--patience=200,3000"_s} + arguments);
        // Blocking this thread is fine here, since the owner is another process and nothing in
        // this one has to answer.
        QVERIFY(next.process.waitForFinished(30000));
        QCOMPARE(next.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(next.process.exitCode(), 1);
        QCOMPARE(next.process.readAllStandardOutput().trimmed(), QByteArray("unanswered"));
        const QString errors = QString::fromUtf8(next.process.readAllStandardError());
        const qsizetype waiting = errors.indexOf(QString::fromUtf8(waitingMessage));
        const qsizetype gaveUp =
            errors.indexOf(u"confabo: Confabo is running but did not answer. "_s + notOpened);
        // indexOf gives -1 for a missing text. As waiting must be at least 0 and gaveUp greater
        // still, both messages have to be present, the waiting one first.
        QVERIFY2(waiting >= 0 && gaveUp > waiting, qPrintable(errors));
    }

    // The launch waits on a stopped owner for as long as it takes, with no window of
    // its own meanwhile; the owner gets the file when it wakes, and a launch whose
    // owner died takes the name instead.
    void waitsForAStoppedOwner_data()
    {
        QTest::addColumn<bool>("ownerWakes");
        QTest::addRow("the owner wakes and takes the file") << true;
        QTest::addRow("the owner dies and the launch takes the name") << false;
    }
    void waitsForAStoppedOwner()
    {
        QFETCH(bool, ownerWakes);
        Child owner;
        startStoppedOwner(owner);
        if (QTest::currentTestFailed())
            return;

        Child next;
        start(next.process, QStringLiteral(SINGLE_INSTANCE_HOST),
              {u"--patience=200,120000"_s, u"shared.confabo"_s});
        // Once this message is out, the launch has met the silent owner and is waiting, so waking
        // or killing the owner below hits it in that state.
        const QString errors = waitForError(next.process, QString::fromUtf8(waitingMessage));
        QVERIFY2(errors.contains(QString::fromUtf8(waitingMessage)), qPrintable(errors));
        QCOMPARE(next.process.state(), QProcess::Running);
        // Reading stderr left stdout untouched, so empty output here shows that the launch has
        // announced no role yet.
        QCOMPARE(next.process.readAllStandardOutput(), QByteArray());

        if (ownerWakes) {
            owner.wake();
            const QString expected = m_dir.filePath(u"launch/shared.confabo"_s);
            // The owner's "primary" line was consumed in startStoppedOwner, so this is its next
            // one: the received files as an array, with the path already made absolute by the
            // launch.
            QCOMPARE(readLine(owner.process), u"[\"%1\"]"_s.arg(expected).toUtf8());
            QVERIFY(next.process.waitForFinished(30000));
            QCOMPARE(next.process.exitCode(), 0);
            QCOMPARE(next.process.readAllStandardOutput().trimmed(), QByteArray("handed"));
        } else {
            // SIGKILL ends a stopped process too, so it need not be woken, which would let it take
            // the file first.
            owner.process.kill();
            QVERIFY(owner.process.waitForFinished());
            QCOMPARE(readLine(next.process), QByteArray("primary"));
        }
    }

    // The real app, handed one file after another by real launches: it stays up
    // and opens each file in a window of its own.
    void sixFilesReachTheRunningApp()
    {
        QProcess app;
        start(app, QStringLiteral(CONFABO_BINARY), {});
        // Until the app owns the name, a launch could become the first instance itself and would
        // then not return.
        QTRY_VERIFY_WITH_TIMEOUT(
            connection(u"second"_s)
                .interface()
                ->isServiceRegistered(QString::fromLatin1(SingleInstance::serviceName)),
            20000);
        QStringList paths;
        for (int i = 1; i <= 6; ++i) {
            const QString path = m_dir.filePath(u"launch/notes %1.txt"_s.arg(i));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("User: note " + QByteArray::number(i));
            file.close();
            paths.prepend(path);
            // Stays at -1 if launch() times out, so the comparison below fails instead of passing
            // by accident.
            int exitCode = -1;
            // Only the file name is passed; it is resolved against the launch folder, where the
            // file was just written.
            launch(QStringLiteral(CONFABO_BINARY), {QFileInfo(path).fileName()}, &exitCode);
            QCOMPARE(exitCode, 0);
            QCOMPARE(app.state(), QProcess::Running);
        }
        // Each file opened gets a window and a place among the recent files (a later
        // save may reorder them).
        std::sort(paths.begin(), paths.end());
        const QString state = m_dir.filePath(u"data/Confabo/Confabo/state.ini"_s);
        // The app writes this file from another process, so each poll builds a new QSettings to
        // read what has been saved since. Both lists are sorted, which leaves the order of the
        // entries out of the comparison.
        auto recent = [&state] {
            QStringList files =
                QSettings(state, QSettings::IniFormat).value(u"recentFiles"_s).toStringList();
            std::sort(files.begin(), files.end());
            return files;
        };
        QTRY_COMPARE_WITH_TIMEOUT(recent(), paths, 20000);
        QCOMPARE(app.state(), QProcess::Running);
        app.terminate();
        QVERIFY(app.waitForFinished());
    }
};

// Provides an event loop without a GUI, so the test process needs no display; windows are opened
// only by the app it starts.
QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
