#include "commandline.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void parses_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<CommandLine::Action>("action");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("newWindow");
        QTest::addRow("nothing") << QStringList{} << CommandLine::Action::Run << QStringList{}
                                 << false;
        QTest::addRow("files and a URL")
            << QStringList{u"a.confabo"_qs, u"file:///tmp/b%20c.confabo"_qs}
            << CommandLine::Action::Run
            << QStringList{u"a.confabo"_qs, u"file:///tmp/b%20c.confabo"_qs} << false;
        QTest::addRow("a file named like an option, after --")
            << QStringList{u"--"_qs, u"--help"_qs} << CommandLine::Action::Run
            << QStringList{u"--help"_qs} << false;
        QTest::addRow("new window")
            << QStringList{u"--new-window"_qs} << CommandLine::Action::Run << QStringList{} << true;
        QTest::addRow("help") << QStringList{u"--help"_qs, u"x"_qs} << CommandLine::Action::ShowHelp
                              << QStringList{u"x"_qs} << false;
        QTest::addRow("version") << QStringList{u"-v"_qs} << CommandLine::Action::ShowVersion
                                 << QStringList{} << false;
        QTest::addRow("unknown option")
            << QStringList{u"--bogus"_qs} << CommandLine::Action::Fail << QStringList{} << false;
    }

    void parses()
    {
        QFETCH(QStringList, arguments);
        QFETCH(CommandLine::Action, action);
        QFETCH(QStringList, files);
        QFETCH(bool, newWindow);
        const CommandLine line = parseCommandLine(QStringList{u"confabo"_qs} + arguments);
        QCOMPARE(line.action, action);
        if (action == CommandLine::Action::Run) {
            QCOMPARE(line.files, files);
            QCOMPARE(line.newWindow, newWindow);
        }
        if (action == CommandLine::Action::Fail)
            QVERIFY(line.output.contains(u"bogus"_qs));
    }

    // The real binary answers on a terminal with no display at all.
    void answersWithoutADisplay_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("text");
        QTest::addRow("help") << u"--help"_qs << 0 << u"--new-window"_qs;
        QTest::addRow("version") << u"--version"_qs << 0 << u"Confabo 0.1.0"_qs;
        QTest::addRow("unknown") << u"--bogus"_qs << 2 << u"Unknown option"_qs;
    }

    void answersWithoutADisplay()
    {
        QFETCH(QString, option);
        QFETCH(int, exitCode);
        QFETCH(QString, text);
        QProcess confabo;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(u"DISPLAY"_qs);
        environment.remove(u"WAYLAND_DISPLAY"_qs);
        environment.remove(u"QT_QPA_PLATFORM"_qs);
        confabo.setProcessEnvironment(environment);
        confabo.start(QStringLiteral(CONFABO_BINARY), {option});
        QVERIFY(confabo.waitForFinished(30000));
        QCOMPARE(confabo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(confabo.exitCode(), exitCode);
        const QString output = QString::fromLocal8Bit(confabo.readAllStandardOutput() +
                                                      confabo.readAllStandardError());
        QVERIFY2(output.contains(text), qPrintable(output));
    }

    // --export for scripts: no display, no window, a status that says how it went.
    void exportsWithoutADisplay_data()
    {
        QTest::addColumn<QStringList>("arguments"); // "IN" and "OUT" stand for the files
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("written"); // how the output begins, when written
        QTest::addColumn<QString>("message");    // on stderr
        QTest::addRow("markdown") << QStringList{u"--export"_qs, u"markdown"_qs, u"IN"_qs,
                                                 u"OUT"_qs}
                                  << 0 << QByteArray("# in.confabo\n\n## User\n\nhello")
                                  << QString();
        QTest::addRow("html, the format joined on")
            << QStringList{u"--export=html"_qs, u"IN"_qs, u"OUT"_qs} << 0
            << QByteArray("<!DOCTYPE html>") << QString();
        QTest::addRow("pdf") << QStringList{u"--export"_qs, u"pdf"_qs, u"IN"_qs, u"OUT"_qs} << 0
                             << QByteArray("%PDF-") << QString();
        QTest::addRow("unreadable input")
            << QStringList{u"--export"_qs, u"pdf"_qs, u"missing.confabo"_qs, u"OUT"_qs} << 1
            << QByteArray() << u"missing.confabo"_qs;
        QTest::addRow("unwritable output")
            << QStringList{u"--export"_qs, u"html"_qs, u"IN"_qs, u"no/such/dir/out.html"_qs} << 1
            << QByteArray() << u"out.html"_qs;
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
        QTemporaryDir dir;
        const QString in = dir.filePath(u"in.confabo"_qs);
        const QString out = dir.filePath(u"out"_qs);
        const QByteArray conversation =
            R"({"bots":[],"activeBotId":"6F0B1E7A-1C2D-4E5F-8A9B-0C1D2E3F4A5B","messages":"User: hello"})";
        QFile file(in);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(conversation);
        file.close();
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
        QVERIFY2(confabo.exitCode() == exitCode, qPrintable(errors));
        if (written.isEmpty())
            QVERIFY(!QFile::exists(out));
        else
            QVERIFY2(contents(out).startsWith(written), contents(out).left(200).constData());
        if (!message.isEmpty())
            QVERIFY2(errors.contains(message), qPrintable(errors));
        QCOMPARE(contents(in), conversation);
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
