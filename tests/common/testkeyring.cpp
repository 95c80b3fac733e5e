/*
 * Turns QtKeychain's asynchronous jobs into calls that return when the store has answered. run()
 * waits up to 20 seconds in a nested event loop and hands the finished job back, so the callers
 * can read its error and data. The text functions go through the byte functions as UTF-8, while
 * setKey goes through the shared ApiKey instead.
 */
#include "testkeyring.h"

#include "apikey.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <memory>

namespace {

// Runs a job and waits for its answer.
template <typename JobType> std::unique_ptr<JobType> run(std::unique_ptr<JobType> job)
{
    // The unique_ptr owns the job, so the job must not delete itself after finishing.
    job->setAutoDelete(false);
    // Without a secret store the job must fail, not fall back to plain-text settings.
    job->setInsecureFallback(false);
    job->setKey(ApiKey::account);
    QSignalSpy finished(job.get(), &QKeychain::Job::finished);
    job->start();
    if (!finished.wait(20000))
        qWarning("the secret store did not answer");
    return job;
}

} // namespace

namespace TestKeyring {

std::optional<QByteArray> readBytes()
{
    auto job = run(std::make_unique<QKeychain::ReadPasswordJob>(ApiKey::serviceName()));
    if (job->error() != QKeychain::NoError)
        return std::nullopt;
    return job->binaryData();
}

std::optional<QString> read()
{
    const std::optional<QByteArray> bytes = readBytes();
    return bytes ? std::optional(QString::fromUtf8(*bytes)) : std::nullopt;
}

bool writeBytes(const QByteArray &bytes)
{
    auto remove = run(std::make_unique<QKeychain::DeletePasswordJob>(ApiKey::serviceName()));
    // A missing item is fine, since the aim is only that none is left.
    if (remove->error() != QKeychain::NoError && remove->error() != QKeychain::EntryNotFound)
        return false;
    if (bytes.isEmpty())
        return true;
    auto write = std::make_unique<QKeychain::WritePasswordJob>(ApiKey::serviceName());
    write->setBinaryData(bytes);
    return run(std::move(write))->error() == QKeychain::NoError;
}

bool write(const QString &text)
{
    return writeBytes(text.toUtf8());
}

bool available()
{
    auto probe = run(std::make_unique<QKeychain::ReadPasswordJob>(ApiKey::serviceName()));
    return probe->error() == QKeychain::NoError || probe->error() == QKeychain::EntryNotFound;
}

bool setKey(const QString &text)
{
    ApiKey::instance()->store(text);
    bool answered = false;
    QObject context;
    ApiKey::instance()->readFresh(&context, [&answered](const QString &) { answered = true; });
    return QTest::qWaitFor([&answered] { return answered; }, 20000);
}

bool spinsEventLoop(const std::function<void()> &call)
{
    bool inside = false;
    bool ranInside = false;
    QObject context;
    // The timer can fire only if call() processes events. Otherwise context is destroyed on
    // return, which cancels the timer before it could touch the dead locals.
    QTimer::singleShot(0, &context, [&] { ranInside = inside; });
    inside = true;
    call();
    inside = false;
    return ranInside;
}

} // namespace TestKeyring
