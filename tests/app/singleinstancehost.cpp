// A stand-in launch of the app for the cross-process tests: hands its files to a
// running host, or becomes the host and prints every hand-off it receives.
#include "singleinstance.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty())
        return 2;
    SingleInstance instance(arguments.takeFirst());
    QTextStream out(stdout);
    if (instance.handOff(arguments)) {
        out << "handed\n";
        return 0;
    }
    if (!instance.listen())
        return 3;
    out << "listening\n" << Qt::flush;
    QObject::connect(&instance, &SingleInstance::filesReceived, [&out](const QStringList &files) {
        out << QJsonDocument(QJsonArray::fromStringList(files)).toJson(QJsonDocument::Compact)
            << '\n'
            << Qt::flush;
    });
    return app.exec();
}
