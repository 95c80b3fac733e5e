// Reads or writes one Secret Service item through QtKeychain, as the app does:
//   keyringprobe read <service> <account>          prints the secret; exit 3 when absent
//   keyringprobe write <service> <account> <secret>
// Writing is for the isolation check's stand-in for a person's desktop only: it
// refuses unless the session bus is the one inside CONFABO_FAKE_PERSON_ROOT.
#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QTextStream>

#include <cstdlib>

namespace {

bool onFakePersonsBus()
{
    const QByteArray root = qgetenv("CONFABO_FAKE_PERSON_ROOT");
    return !root.isEmpty() && qgetenv("DBUS_SESSION_BUS_ADDRESS") == "unix:path=" + root + "/bus";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool write = args.size() == 5 && args[1] == u"write";
    if (!write && !(args.size() == 4 && args[1] == u"read")) {
        QTextStream(stderr) << "usage: keyringprobe read <service> <account> | write <service> "
                               "<account> <secret>\n";
        return 2;
    }
    if (write && !onFakePersonsBus()) {
        QTextStream(stderr) << "keyringprobe: refusing to write outside the stand-in desktop\n";
        return 2;
    }

    QKeychain::Job *job = nullptr;
    if (write) {
        auto *writeJob = new QKeychain::WritePasswordJob(args[2], &app);
        writeJob->setTextData(args[4]);
        job = writeJob;
    } else {
        job = new QKeychain::ReadPasswordJob(args[2], &app);
    }
    job->setAutoDelete(false);
    job->setKey(args[3]);
    int status = EXIT_FAILURE;
    QObject::connect(job, &QKeychain::Job::finished, &app, [&] {
        if (job->error() == QKeychain::EntryNotFound) {
            status = 3;
        } else if (job->error() != QKeychain::NoError) {
            QTextStream(stderr) << "keyringprobe: " << job->errorString() << '\n';
        } else {
            if (!write)
                QTextStream(stdout)
                    << static_cast<QKeychain::ReadPasswordJob *>(job)->textData() << '\n';
            status = EXIT_SUCCESS;
        }
        app.quit();
    });
    job->start();
    app.exec();
    return status;
}
