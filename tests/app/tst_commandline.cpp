/*
 * Checks command-line handling at two levels. The first tests call parseCommandLine and
 * localFileOf directly with tables of arguments; the later ones start the built binary, whose path
 * comes from the CONFABO_BINARY macro, and judge it by exit code, output, D-Bus name and written
 * files. Qt Test runs a slot once for each row that its _data partner adds, and QFETCH hands over
 * that row's columns. The process tests hand the child an edited copy of the environment, so the
 * test's own stays as it was. The running-app test needs a session bus on which the application's
 * name is free, and waits for the name to be released before the next row starts.
 */
#include "commandline.h"
#include "localfile.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <array>
#include <cstring>
#include <thread>

#include <linux/capability.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Gives an empty array both for an empty file and for one that cannot be opened, so a check for a
// non-empty beginning fails in either case.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test calls the private slots as tests, which is why the helper below stands outside that
// section.
class TestCommandLine : public QObject {
    Q_OBJECT

    // Whether another program of the same user (gcore, a debugger) may attach to
    // the process and read its memory: the kernel lets it only while the process
    // is dumpable. Root's CAP_SYS_PTRACE would attach anyway, so the probing
    // thread lays it down; the thread's end detaches it again, and a seized
    // process is never stopped.
    static bool debuggerMayAttach(qint64 pid)
    {
        // Written by the thread and read only after join(), so it needs no lock. A failed capget
        // or capset leaves it false, which the caller cannot tell from a refused attach.
        bool attached = false;
        // On Linux both capabilities and ptrace attachments belong to a single thread. Doing this
        // on the test's main thread would take the capability from all later rows and keep the
        // child attached.
        std::thread([&attached, pid] {
            // A pid of 0 in the header means the calling thread. Version 3 of the interface
            // spreads the capability bits over two 32-bit words, hence an array rather than one
            // struct.
            __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
            std::array<__user_cap_data_struct, _LINUX_CAPABILITY_U32S_3> caps{};
            if (syscall(SYS_capget, &header, caps.data()) != 0)
                return;
            // The sets were read first so that only this one bit changes when they are written
            // back. CAP_SYS_PTRACE is number 19, so the macros pick word 0 and bit 19.
            caps[CAP_TO_INDEX(CAP_SYS_PTRACE)].effective &= ~CAP_TO_MASK(CAP_SYS_PTRACE);
            if (syscall(SYS_capset, &header, caps.data()) != 0)
                return;
            // The kernel now decides by user and dumpable state alone, so success means that an
            // ordinary process of the same user could attach too.
            attached = ptrace(PTRACE_SEIZE, pid_t(pid), nullptr, nullptr) == 0;
        }).join();
        return attached;
    }

private slots:
    // The arguments leave out the program name, which parses() puts in front. The files and
    // newWindow columns count as expected results only in rows whose action is Run.
    void parses_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<CommandLine::Action>("action");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("newWindow");
        QTest::addRow("nothing") << QStringList{} << CommandLine::Action::Run << QStringList{}
                                 << false;
        // The URL is expected back exactly as given, with %20 still encoded; turning it into a
        // path is tested separately in localFiles().
        QTest::addRow("files and a URL")
            << QStringList{u"a.confabo"_s, u"file:///tmp/b%20c.confabo"_s}
            << CommandLine::Action::Run
            << QStringList{u"a.confabo"_s, u"file:///tmp/b%20c.confabo"_s} << false;
        // The -- itself must vanish from the files, and what follows it must not be read as an
        // option.
        QTest::addRow("a file named like an option, after --")
            << QStringList{u"--"_s, u"--help"_s} << CommandLine::Action::Run
            << QStringList{u"--help"_s} << false;
        QTest::addRow("new window")
            << QStringList{u"--new-window"_s} << CommandLine::Action::Run << QStringList{} << true;
        // The x documents a stray argument beside --help; parses() does not compare it, since the
        // action is not Run.
        QTest::addRow("help") << QStringList{u"--help"_s, u"x"_s} << CommandLine::Action::ShowHelp
                              << QStringList{u"x"_s} << false;
        // Here -v comes first and help is still expected, so the choice rests on precedence and
        // not on order.
        QTest::addRow("help wins over version")
            << QStringList{u"-v"_s, u"-h"_s} << CommandLine::Action::ShowHelp << QStringList{}
            << false;
        QTest::addRow("version") << QStringList{u"-v"_s} << CommandLine::Action::ShowVersion
                                 << QStringList{} << false;
        // A session manager restoring the session passes -session; none of Qt's
        // values may be taken for a file.
        QTest::addRow("Qt's options and their values left to Qt")
            << QStringList{u"-session"_s,  u"1234abcd"_s,
                           u"-reverse"_s,  u"-style"_s,
                           u"Fusion"_s,    u"-platform"_s,
                           u"xcb"_s,       u"--display"_s,
                           u":1"_s,        u"-qwindowgeometry"_s,
                           u"640x480"_s,   u"-qmljsdebugger=port:1"_s,
                           u"a.confabo"_s, u"--new-window"_s}
            << CommandLine::Action::Run << QStringList{u"a.confabo"_s} << true;
        // Read letter by letter, -reverse would contain a -v. It has to count as one option of
        // Qt's and leave neither a file nor an error behind.
        QTest::addRow("-reverse is not compacted -r -e -v -e -r -s -e")
            << QStringList{u"-reverse"_s} << CommandLine::Action::Run << QStringList{} << false;
        QTest::addRow("a single dash takes a long name")
            << QStringList{u"-version"_s} << CommandLine::Action::ShowVersion << QStringList{}
            << false;
        // The error must name the option; the text looked for is the bare name, without its
        // dashes.
        QTest::addRow("unknown option") << QStringList{u"--bogus"_s} << CommandLine::Action::Fail
                                        << QStringList{u"bogus"_s} << false;
        // The letters h and v are both valid on their own, yet -hv must fail as one unknown name
        // instead of showing help or the version.
        QTest::addRow("no compacted short options")
            << QStringList{u"-hv"_s} << CommandLine::Action::Fail << QStringList{u"hv"_s} << false;
        QTest::addRow("Qt's option without its value")
            << QStringList{u"-session"_s} << CommandLine::Action::Fail << QStringList{u"session"_s}
            << false;
    }

    // For a failure, `files` holds what the error names.
    void parses()
    {
        QFETCH(QStringList, arguments);
        QFETCH(CommandLine::Action, action);
        QFETCH(QStringList, files);
        QFETCH(bool, newWindow);
        // The list has the shape of QCoreApplication::arguments(), with the program name at index
        // 0.
        const CommandLine line = parseCommandLine(QStringList{u"confabo"_s} + arguments);
        QCOMPARE(line.action, action);
        // For the other actions the contents of files and newWindow are left open.
        if (action == CommandLine::Action::Run) {
            QCOMPARE(line.files, files);
            QCOMPARE(line.newWindow, newWindow);
        }
        // A new Fail row must put a name in files: value(0) of an empty list is an empty string,
        // which contains() finds in every text, so the check would pass without testing anything.
        if (action == CommandLine::Action::Fail)
            QVERIFY2(line.output.contains(files.value(0)), qPrintable(line.output));
    }

    void localFiles_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("path"); // empty: refused
        // Relative arguments resolve against the test's working directory, so the expected path is
        // built at run time. For example, a/../b.confabo must become here + /b.confabo, with the
        // a/.. folded away although the test creates no folder a.
        const QString here = QDir::currentPath();
        QTest::addRow("relative path") << u"a/../b.confabo"_s << here + u"/b.confabo"_s;
        // Read as a URL, notes: would be a scheme. A name like this must still be taken as a file
        // in the current folder.
        QTest::addRow("a colon in a name") << u"notes:1.confabo"_s << here + u"/notes:1.confabo"_s;
        QTest::addRow("absolute path") << u"/tmp/a b.confabo"_s << u"/tmp/a b.confabo"_s;
        // Percent encoding is undone for a URL, so %20 becomes a space; the plain path in the row
        // above already holds its space.
        QTest::addRow("file URL") << u"file:///tmp/a%20b.confabo"_s << u"/tmp/a b.confabo"_s;
        QTest::addRow("file URL naming localhost")
            << u"file://localhost/tmp/a.confabo"_s << u"/tmp/a.confabo"_s;
        QTest::addRow("scheme and host in capitals")
            << u"FILE://LocalHost/tmp/a.confabo"_s << u"/tmp/a.confabo"_s;
        // A file URL may name no host or localhost, in either case of letters; with another host
        // it is refused, since the path would belong to a different machine.
        QTest::addRow("file URL of another host") << u"file://server/tmp/a.confabo"_s << QString();
        QTest::addRow("web address") << u"https://example.com/a.confabo"_s << QString();
        QTest::addRow("other scheme") << u"sftp://host/a.confabo"_s << QString();
        // Without a slash after the scheme the URL gives no absolute path, and it is refused
        // rather than resolved against the current folder.
        QTest::addRow("relative file URL") << u"file:a.confabo"_s << QString();
    }

    void localFiles()
    {
        QFETCH(QString, argument);
        QFETCH(QString, path);
        const LocalFile file = localFileOf(argument);
        // Compared for refused arguments too, so a refusal must leave the path empty as well as
        // set an error.
        QCOMPARE(file.path, path);
        if (path.isEmpty()) {
            // The message has to quote the argument just as it was typed, so that the user can
            // tell which of several was refused.
            QVERIFY2(file.error.contains(argument), qPrintable(file.error));
            QVERIFY2(file.error.contains(u"only files"_s), qPrintable(file.error));
        } else {
            QVERIFY(file.error.isEmpty());
        }
    }

    // The real binary answers on a terminal with no display at all, in the
    // desktop's language.
    void answersWithoutADisplay_data()
    {
        // An empty language stands for English. The text is a fragment that may appear on either
        // output channel, and the expected exit code is 0 for an answer and 2 for a wrong option.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fromItsFolder"); // started as ./confabo
        QTest::addRow("help") << QStringList{u"--help"_s} << QString() << 0 << u"--new-window"_s
                              << false;
        QTest::addRow("help names the program as typed")
            << QStringList{u"--help"_s} << QString() << 0 << u"Usage: confabo [options]"_s << true;
        QTest::addRow("version") << QStringList{u"--version"_s} << QString() << 0
                                 << u"Confabo 0.1.0"_s << false;
        // The x is the value of -session; the parser has to step over it and still find --version
        // behind it.
        QTest::addRow("version among Qt's options")
            << QStringList{u"-reverse"_s, u"-session"_s, u"x"_s, u"--version"_s} << QString() << 0
            << u"Confabo 0.1.0"_s << false;
        QTest::addRow("unknown") << QStringList{u"--bogus"_s} << QString() << 2
                                 << u"Unknown option"_s << false;
        QTest::addRow("help in German")
            << QStringList{u"--help"_s} << u"de"_s << 0 << u"Diese Hilfe anzeigen"_s << false;
        QTest::addRow("error in German") << QStringList{u"--bogus"_s} << u"de"_s << 2
                                         << u"Versuchen Sie 'confabo --help'"_s << false;
    }

    void answersWithoutADisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, language);
        QFETCH(int, exitCode);
        QFETCH(QString, text);
        QFETCH(bool, fromItsFolder);
        QProcess confabo;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(u"DISPLAY"_s);
        environment.remove(u"WAYLAND_DISPLAY"_s);
        // A platform such as offscreen inherited from the test run would let a graphical start
        // succeed without a display and hide the very thing tested here.
        environment.remove(u"QT_QPA_PLATFORM"_s);
        // LC_ALL overrides LC_MESSAGES, which overrides LANG, so either one left over from the
        // caller's shell could defeat the language chosen below.
        environment.remove(u"LC_ALL"_s);
        environment.remove(u"LC_MESSAGES"_s);
        if (language.isEmpty()) {
            environment.insert(u"LANGUAGE"_s, u"en"_s);
            environment.insert(u"LANG"_s, u"C.UTF-8"_s);
        } else {
            environment.insert(u"LANGUAGE"_s, language);
            // The country is fixed: de gives de_DE.UTF-8, but a row for fr would give fr_DE.UTF-8.
            environment.insert(u"LANG"_s, language + u"_DE.UTF-8"_s);
        }
        confabo.setProcessEnvironment(environment);
        const QFileInfo binary(QStringLiteral(CONFABO_BINARY));
        if (fromItsFolder)
            confabo.setWorkingDirectory(binary.absolutePath());
        // The name with ./ in front is meant relative to the working directory set just above, the
        // way a user would type it in that folder.
        confabo.start(fromItsFolder ? u"./"_s + binary.fileName() : binary.filePath(), arguments);
        // A binary that opened a window instead of answering would keep running, and it is this
        // time limit that turns that into a failure.
        QVERIFY(confabo.waitForFinished(30000));
        QCOMPARE(confabo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(confabo.exitCode(), exitCode);
        const QString output = QString::fromLocal8Bit(confabo.readAllStandardOutput() +
                                                      confabo.readAllStandardError());
        QVERIFY2(output.contains(text), qPrintable(output));
        // Holds for every row: the program name is shown without the folder it was typed with, so
        // ./confabo appears as confabo. Expected texts of new rows must not contain ./ either.
        QVERIFY2(!output.contains(u"./"_s), qPrintable(output));
    }

    // The running app, started as a desktop would: Qt's options are left to Qt,
    // and its memory (which holds the API key) stays out of core dumps unless
    // asked for.
    void runningApp_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // Empty means that the variable is not set at all, not that it is set to an empty value.
        QTest::addColumn<QString>("allowDumps");
        QTest::addColumn<bool>("dumpable");
        QTest::addRow("plain start") << QStringList() << QString() << false;
        QTest::addRow("dumps asked for") << QStringList() << u"1"_s << true;
        QTest::addRow("only 1 asks for dumps") << QStringList() << u"yes"_s << false;
        QTest::addRow("restored by a session manager")
            << QStringList{u"-session"_s,  u"10abcdef"_s,         u"-reverse"_s,
                           u"-style"_s,    u"Fusion"_s,           u"-platform"_s,
                           u"offscreen"_s, u"-qwindowgeometry"_s, u"640x480"_s}
            << QString() << false;
    }

    void runningApp()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, allowDumps);
        QFETCH(bool, dumpable);
        // Yama's level 1 still lets a process attach to its own descendants, and the app is a
        // child of this test. From level 2 on the capability is needed, which the probe gives up,
        // so the dumpable row could not pass. Where the file does not exist, the test goes ahead.
        QFile scope(u"/proc/sys/kernel/yama/ptrace_scope"_s);
        if (scope.open(QIODevice::ReadOnly) && scope.readAll().trimmed().toInt() >= 2)
            QSKIP("this kernel lets no process of the user attach to another");
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY2(bus.isConnected(), "run the test through run-isolated, with a session bus");
        const QString name = u"com.confabo.Confabo"_s;
        // With another instance on the bus, the wait below would end at once and the call would
        // reach the wrong process.
        QVERIFY(!bus.interface()->isServiceRegistered(name));
        QProcess confabo;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        // A value inherited from the caller would otherwise decide the rows that expect the
        // variable to be unset.
        environment.remove(u"CONFABO_ALLOW_CORE_DUMPS"_s);
        if (!allowDumps.isEmpty())
            environment.insert(u"CONFABO_ALLOW_CORE_DUMPS"_s, allowDumps);
        confabo.setProcessEnvironment(environment);
        // The app's messages go straight to the test's own stderr, where they help to explain a
        // failure.
        confabo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        confabo.start(QStringLiteral(CONFABO_BINARY), arguments);
        QVERIFY(confabo.waitForStarted());
        // Asks with SIGTERM first and kills only after 30 seconds. The last wait collects a killed
        // process; after a clean end it has nothing left to wait for. A killed app does not report
        // NormalExit, so the checks further down notice it.
        const auto stop = [&confabo] {
            confabo.terminate();
            if (!confabo.waitForFinished(30000))
                confabo.kill();
            confabo.waitForFinished();
        };
        // A failing QVERIFY or QCOMPARE returns from the function at once; the guard then still
        // stops the app, which would otherwise hold the bus name into the next row.
        auto stopOnFailure = qScopeGuard(stop);
        // Up and serving the desktop's calls: well past the start of main.
        QTRY_VERIFY_WITH_TIMEOUT(bus.interface()->isServiceRegistered(name) ||
                                     confabo.state() == QProcess::NotRunning,
                                 30000);
        // The wait also ends when the process has died, so that an early crash shows at once and
        // not after 30 seconds. This line tells the two outcomes apart.
        QCOMPARE(confabo.state(), QProcess::Running);
        // The answer comes from its event loop: it is done starting and takes a
        // logout's SIGTERM as a clean end.
        const QDBusMessage answer =
            bus.call(QDBusMessage::createMethodCall(name, u"/com/confabo/Confabo"_s,
                                                    u"org.freedesktop.Application"_s, u"Activate"_s)
                         << QVariantMap(),
                     QDBus::Block, 30000);
        // A D-Bus error or a timeout comes back as an ErrorMessage, not as a reply.
        QCOMPARE(answer.type(), QDBusMessage::ReplyMessage);
        QCOMPARE(debuggerMayAttach(confabo.processId()), dumpable);
        // Dismissed first because stop() is now called by hand, so that the exit status can be
        // checked before the function ends.
        stopOnFailure.dismiss();
        stop();
        QCOMPARE(confabo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(confabo.exitCode(), 0);
        // The bus may notice the closed connection a little after the process ends, and the next
        // row insists on a free name.
        QTRY_VERIFY(!bus.interface()->isServiceRegistered(name));
    }

    // Scripts read this exact line; the logging category must not lead it.
    void unopenableLibraryLine()
    {
        QProcess confabo;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        // /dev/null is a device and not a folder, so creating anything below it fails even for
        // root, where a folder without write permission would not stop it.
        environment.insert(u"XDG_DATA_HOME"_s, u"/dev/null/confabo"_s); // no folder can be made
        confabo.setProcessEnvironment(environment);
        confabo.start(QStringLiteral(CONFABO_BINARY), {});
        QVERIFY(confabo.waitForFinished(30000));
        QCOMPARE(confabo.exitCode(), EXIT_FAILURE);
        const QList<QByteArray> lines = confabo.readAllStandardError().split('\n');
        // Searches with contains() and not startsWith(), so that a line with a prefix is still
        // found and the check below can fail with that line as its message.
        const auto line = std::find_if(lines.begin(), lines.end(), [](const QByteArray &l) {
            return l.contains("Failed to create ModelContainer: ");
        });
        // Must come before the iterator is used; when nothing matches, all of stderr is shown
        // instead.
        QVERIFY2(line != lines.end(), lines.join('\n').constData());
        QVERIFY2(line->startsWith("Failed to create ModelContainer: "), line->constData());
        // Strictly longer than the prefix, so that some text has to follow the colon and space.
        QVERIFY2(line->size() > qsizetype(strlen("Failed to create ModelContainer: ")),
                 "the line gives no reason");
    }

    // --export for scripts: no display, no window, a status that says how it went.
    void exportsWithoutADisplay_data()
    {
        QTest::addColumn<QStringList>("arguments"); // "IN" and "OUT" stand for the files
        // The rows expect 0 for a written export, 1 when reading or writing cannot be done, and 2
        // when the command line itself is wrong.
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("written"); // how the output begins, when written
        QTest::addColumn<QString>("message");    // on stderr
        // The heading is the input's file name, and the stored message "User: hello" becomes a
        // section User with the text hello.
        QTest::addRow("markdown") << QStringList{u"--export"_qs, u"markdown"_qs, u"IN"_qs,
                                                 u"OUT"_qs}
                                  << 0 << QByteArray("# in.confabo\n\n## User\n\nhello")
                                  << QString();
        QTest::addRow("html, the format joined on")
            << QStringList{u"--export=html"_qs, u"IN"_qs, u"OUT"_qs} << 0
            << QByteArray("<!DOCTYPE html>") << QString();
        QTest::addRow("pdf") << QStringList{u"--export"_qs, u"pdf"_qs, u"IN"_qs, u"OUT"_qs} << 0
                             << QByteArray("%PDF-") << QString();
        // The name is relative to the temporary folder the app is started in, where no such file
        // is created.
        QTest::addRow("unreadable input")
            << QStringList{u"--export"_qs, u"pdf"_qs, u"missing.confabo"_qs, u"OUT"_qs} << 1
            << QByteArray() << u"missing.confabo"_qs;
        // The parent folders do not exist in the temporary folder, so the export has to fail and
        // not create them.
        QTest::addRow("unwritable output")
            << QStringList{u"--export"_qs, u"html"_qs, u"IN"_qs, u"no/such/dir/out.html"_qs} << 1
            << QByteArray() << u"out.html"_qs;
        // Input and output are the same file; the last check of the test shows that the
        // conversation survived the attempt.
        QTest::addRow("the conversation itself")
            << QStringList{u"--export"_qs, u"markdown"_qs, u"IN"_qs, u"IN"_qs} << 1 << QByteArray()
            << u"conversation itself"_qs;
        QTest::addRow("unknown format")
            << QStringList{u"--export"_qs, u"odt"_qs, u"IN"_qs, u"OUT"_qs} << 2 << QByteArray()
            << u"odt"_qs;
        QTest::addRow("no output named") << QStringList{u"--export"_qs, u"pdf"_qs, u"IN"_qs} << 2
                                         << QByteArray() << u"OUTPUT"_qs;
    }

    void exportsWithoutADisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, written);
        QFETCH(QString, message);
        // New for each row and removed at its end, so no output of an earlier row can be mistaken
        // for this one's.
        QTemporaryDir dir;
        const QString in = dir.filePath(u"in.confabo"_qs);
        const QString out = dir.filePath(u"out"_qs);
        const QByteArray conversation =
            R"({"bots":[],"activeBotId":"6F0B1E7A-1C2D-4E5F-8A9B-0C1D2E3F4A5B","messages":"User: hello"})";
        QFile file(in);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(conversation);
        // Closing flushes the buffered bytes, so the app started below finds the whole
        // conversation on disk.
        file.close();
        // Only an argument that is exactly IN or OUT is replaced; --export=html and relative names
        // pass through unchanged.
        for (QString &argument : arguments)
            argument = argument == u"IN" ? in : argument == u"OUT" ? out : argument;

        QProcess confabo;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(u"DISPLAY"_qs);
        environment.remove(u"WAYLAND_DISPLAY"_qs);
        environment.remove(u"QT_QPA_PLATFORM"_qs);
        confabo.setProcessEnvironment(environment);
        confabo.setWorkingDirectory(dir.path());
        confabo.start(QStringLiteral(CONFABO_BINARY), arguments);
        QVERIFY(confabo.waitForFinished(60000));
        const QString errors = QString::fromLocal8Bit(confabo.readAllStandardError());
        QCOMPARE(confabo.exitStatus(), QProcess::NormalExit);
        // QVERIFY2 is used in place of QCOMPARE so that a wrong exit code is reported together
        // with what the app wrote to stderr.
        QVERIFY2(confabo.exitCode() == exitCode, qPrintable(errors));
        // An empty expectation means that no output file may be left behind, not even an empty
        // one. Otherwise only the beginning is compared, as the rest of a PDF or HTML file is not
        // fixed here.
        if (written.isEmpty())
            QVERIFY(!QFile::exists(out));
        else
            QVERIFY2(contents(out).startsWith(written), contents(out).left(200).constData());
        if (!message.isEmpty())
            QVERIFY2(errors.contains(message), qPrintable(errors));
        // Checked in every row, byte for byte: an export must never change the conversation it
        // reads, whether it succeeds or fails.
        QCOMPARE(contents(in), conversation);
    }
};

// Creates a QCoreApplication and no graphical one, so the test itself runs without a display.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
