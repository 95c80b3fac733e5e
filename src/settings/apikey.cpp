/*
 * Works through a queue of keychain jobs one at a time and keeps the key that the latest read
 * returned. store() queues a delete, a write if there is text, and a read; reload() and
 * readFresh() join a read at the back of the queue or add one. runNext() starts the front step
 * unless one is running or the queue is held, and finishFront() removes it, publishes a read's
 * result and moves on. A step stays in the queue while its job runs, which isBusy() and
 * isStoring() depend on.
 */
#include "apikey.h"
#include "utf8text.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <qt6keychain/keychain.h>

#include <algorithm>
#include <utility>

namespace {

ApiKey *&sharedSlot()
{
    static ApiKey *shared = nullptr;
    return shared;
}

} // namespace

QString ApiKey::serviceName()
{
    // Worked out once, at the first call; a desktop file name set later has no effect on it.
    static const QString name = [] {
        const QString desktopId = QGuiApplication::desktopFileName();
        return desktopId.isEmpty() ? QStringLiteral("com.confabo") : desktopId;
    }();
    return name;
}

ApiKey::ApiKey(QObject *parent) : ApiKey(parent, false) {}

ApiKey::ApiKey(QObject *parent, bool held) : QObject(parent), m_held(held)
{
    // m_held is already set here, so a held holder queues this read without starting it.
    reload();
}

ApiKey *ApiKey::instance()
{
    ApiKey *&shared = sharedSlot();
    if (!shared)
        shared = new ApiKey(nullptr);
    return shared;
}

ApiKey *ApiKey::create(QQmlEngine *, QJSEngine *)
{
    ApiKey *shared = instance();
    QQmlEngine::setObjectOwnership(shared, QQmlEngine::CppOwnership);
    return shared;
}

void ApiKey::resetInstance()
{
    // The slot is cleared before the deletion, so it never points at a dying holder.
    delete std::exchange(sharedSlot(), nullptr);
}

void ApiKey::holdSharedSteps()
{
    ApiKey *&shared = sharedSlot();
    // Holding an existing holder does not stop a job already running; only the steps after it
    // wait.
    if (shared)
        shared->m_held = true;
    else
        shared = new ApiKey(nullptr, true);
}

void ApiKey::releaseSharedSteps()
{
    ApiKey *shared = instance();
    shared->m_held = false;
    shared->runNext();
}

ApiKey::Step &ApiKey::queueRead()
{
    // A read still to come, or the running one with nothing queued behind it,
    // answers for everything asked before it: both follow every earlier store.
    if (m_steps.empty() || m_steps.back().kind != Step::Read)
        m_steps.push_back(Step{Step::Read, {}, {}});
    // The reference outlives runNext(), since a job finishes from the event loop and cannot remove
    // the step before the caller has used it.
    Step &read = m_steps.back();
    runNext();
    return read;
}

void ApiKey::reload()
{
    queueRead();
}

void ApiKey::store(const QString &text)
{
    // store("k") queues Delete, Write, Read; store("") queues Delete, Read.
    m_steps.push_back(Step{Step::Delete, {}, {}});
    if (!text.isEmpty())
        m_steps.push_back(Step{Step::Write, text, {}});
    queueRead();
}

bool ApiKey::isStoring() const
{
    return std::any_of(m_steps.begin(), m_steps.end(),
                       [](const Step &step) { return step.kind != Step::Read; });
}

void ApiKey::readFresh(QObject *context, KeyCallback callback)
{
    queueRead().waiters.append(Waiter{context, std::move(callback)});
}

void ApiKey::runNext()
{
    if (m_running || m_held || m_steps.empty())
        return;
    m_running = true;
    startFront();
}

void ApiKey::startFront()
{
    const Step &step = m_steps.front();
    QKeychain::Job *job = nullptr;
    if (step.kind == Step::Read) {
        job = new QKeychain::ReadPasswordJob(serviceName());
    } else if (step.kind == Step::Delete) {
        job = new QKeychain::DeletePasswordJob(serviceName());
    } else {
        auto *write = new QKeychain::WritePasswordJob(serviceName());
        write->setTextData(step.text);
        job = write;
    }
    job->setKey(account);
    job->setAutoDelete(true);
    job->setInsecureFallback(false); // never fall back to a plain-text file
    // Jobs start from the event loop, so nobody is called back inside their own call.
    connect(job, &QKeychain::Job::finished, this,
            [this, read = step.kind == Step::Read](QKeychain::Job *done) {
                const QKeychain::Error error = done->error();
                const bool answered =
                    error == QKeychain::NoError || error == QKeychain::EntryNotFound;
                QString key;
                if (read && error == QKeychain::NoError)
                    key = Utf8Text::decode(
                              static_cast<QKeychain::ReadPasswordJob *>(done)->binaryData())
                              .value_or(QString());
                finishFront(answered, key);
            });
    job->start();
}

void ApiKey::finishFront(bool storeAnswered, const QString &key)
{
    // Taken out before any signal or callback, since those may queue further steps or start the
    // next job; the runNext() at the end then does nothing.
    Step step = std::move(m_steps.front());
    m_steps.pop_front();
    m_running = false;
    // Write and delete outcomes are silent: the read queued behind them tells.
    if (step.kind != Step::Read && !isStoring())
        emit storesFinished();
    if (step.kind == Step::Read) {
        const State state = storeAnswered ? State::Ready : State::NoSecretStore;
        if (state != m_state || key != m_key) {
            // Both members are updated before the first signal, so slots see a matching pair.
            // Replacing key "a" with "b" emits only changed().
            const bool hadKey = hasKey();
            const bool stateMoved = std::exchange(m_state, state) != state;
            m_key = key;
            if (stateMoved)
                emit stateChanged();
            if (hasKey() != hadKey)
                emit hasKeyChanged();
            emit changed();
        }
        for (const Waiter &waiter : std::as_const(step.waiters)) {
            if (waiter.context)
                waiter.callback(key);
        }
    }
    runNext();
}
