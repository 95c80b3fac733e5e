#include "commandline.h"

#include <QProcess>
#include <QTest>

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
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
