// A stand-in launch of the app for the cross-process tests: hands its files to a
// running instance, or becomes it and prints every hand-off it receives.
// --patience=QUIET,TOTAL (milliseconds) shortens the wait on a silent owner.
#include "singleinstance.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList files = app.arguments().mid(1);
    const bool newWindow = files.removeAll(QStringLiteral("--new-window")) > 0;
    SingleInstance::Patience patience;
    const QString patienceOption = QStringLiteral("--patience=");
    if (!files.isEmpty() && files.first().startsWith(patienceOption)) {
        const QStringList bounds = files.takeFirst().mid(patienceOption.size()).split(u',');
        patience.quiet = std::chrono::milliseconds(bounds.value(0).toInt());
        patience.total = std::chrono::milliseconds(bounds.value(1).toInt());
    }
    SingleInstance instance(QDBusConnection::sessionBus(), patience);
    QTextStream out(stdout);
    switch (instance.start(files, newWindow)) {
    case SingleInstance::Role::HandedOff:
        out << "handed\n";
        return 0;
    case SingleInstance::Role::Unanswered:
        out << "unanswered\n";
        return 1;
    case SingleInstance::Role::Alone:
        out << "alone\n";
        return 0;
    case SingleInstance::Role::Primary:
        break;
    }
    out << "primary\n" << Qt::flush;
    QObject::connect(&instance, &SingleInstance::filesReceived, [&out](const QStringList &files) {
        out << QJsonDocument(QJsonArray::fromStringList(files)).toJson(QJsonDocument::Compact)
            << '\n'
            << Qt::flush;
    });
    QObject::connect(&instance, &SingleInstance::activated, [&out] {
        out << "activated\n" << Qt::flush;
    });
    return app.exec();
}
