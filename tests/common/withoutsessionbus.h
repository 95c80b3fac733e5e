#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

// Runs one test function of this program again in a child whose session bus does
// not exist: a path inside the test's private folder, where nothing listens, so
// no secret store answers. The child sees `marker` set. True when it passed.
inline bool passesWithoutSessionBus(const char *marker, const QString &testFunction)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + qEnvironmentVariable("CONFABO_TEST_ROOT") +
                           QStringLiteral("/no-bus"));
    environment.insert(QString::fromLatin1(marker), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {testFunction});
    return child.waitForFinished(60000) && child.exitStatus() == QProcess::NormalExit &&
           child.exitCode() == 0;
}
