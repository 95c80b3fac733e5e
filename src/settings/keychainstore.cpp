/*
 * Turns QtKeychain's asynchronous jobs into blocking calls that load, replace or probe a secret.
 * Each function builds its job on the stack, lets runToEnd() spin a local event loop until it
 * finishes, and then reads the result from the job. Timers and queued calls still run during that
 * wait, so callers must expect other code to run before these functions return.
 */
#include "keychainstore.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QStringDecoder>
#include <qt6keychain/keychain.h>

namespace {

// Runs a job to its end without returning to the caller's event handling first.
void runToEnd(QKeychain::Job &job)
{
    // The jobs live on the callers' stacks and are read after they finish, so they must not delete
    // themselves.
    job.setAutoDelete(false);
    job.setInsecureFallback(false); // never fall back to a plain-text file
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    // User input is held back until the loop ends, not discarded.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

namespace KeychainStore {

QString serviceName()
{
    static const QString name = [] {
        const QString desktopId = QGuiApplication::desktopFileName();
        return desktopId.isEmpty() ? QStringLiteral("com.confabo") : desktopId;
    }();
    return name;
}

std::optional<QString> load(const QString &account)
{
    QKeychain::ReadPasswordJob job(serviceName());
    job.setKey(account);
    runToEnd(job);
    if (job.error() != QKeychain::NoError)
        return std::nullopt;
    // Stateless makes a sequence cut off at the end an error; the other flag keeps a leading byte
    // order mark in the text.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    // Decoding happens on conversion to QString, so hasError() means something only after this
    // line.
    QString text = decoder.decode(job.binaryData());
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

void save(const QString &account, const QString &value)
{
    QKeychain::DeletePasswordJob remove(serviceName());
    remove.setKey(account);
    // The result is ignored: having no item to delete must not prevent the write.
    runToEnd(remove);
    if (value.isEmpty())
        return;
    QKeychain::WritePasswordJob write(serviceName());
    write.setKey(account);
    write.setTextData(value);
    runToEnd(write);
}

bool isAvailable()
{
    QKeychain::ReadPasswordJob probe(serviceName());
    probe.setKey(QStringLiteral("availabilityProbe"));
    runToEnd(probe);
    return probe.error() == QKeychain::NoError || probe.error() == QKeychain::EntryNotFound;
}

} // namespace KeychainStore
