/*
 * Reads the key, asks the service about it and turns the answer into display texts. Both steps are
 * asynchronous and share one context object per refresh, so a newer refresh cancels whatever step
 * the older one had reached.
 */
#include "keybalance.h"

#include "apikey.h"
#include "costtext.h"
#include "keystatus.h"

namespace {

QString unknown()
{
    return QStringLiteral("—");
}

} // namespace

KeyBalance::KeyBalance(QObject *parent) : QObject(parent), m_used(unknown()), m_remaining(unknown())
{
}

void KeyBalance::refresh()
{
    // Goes first so that a late answer cannot overwrite the new state; on the first call the
    // pointer is null and delete does nothing.
    delete m_request;
    auto *request = new QObject(this);
    m_request = request;
    show(State::Loading, tr("Asking…"), tr("Asking…"), QString());
    ApiKey::instance()->readFresh(request, [this, request](const QString &key) {
        if (key.isEmpty())
            return show(State::NoKey, unknown(), unknown(),
                        tr("Set your API key above to see what it has used."));
        KeyStatusService::shared().fetch(
            key,
            [this](const Result<KeyStatus> &result) {
                if (!result.ok())
                    return show(State::Failed, unknown(), unknown(),
                                tr("OpenRouter could not be asked about the key: %1")
                                    .arg(result.error().text()));
                const KeyStatus &status = result.value();
                // A limit without a remaining amount counts as nothing left: zero of the limit.
                const QString remaining =
                    status.limit ? tr("%1 of %2")
                                       .arg(formatCost(status.limitRemaining.value_or(0)),
                                            formatCost(*status.limit))
                                 : tr("no limit set");
                show(State::Ready, formatCost(status.usage), remaining, QString());
            },
            request);
    });
}

void KeyBalance::show(State state, const QString &used, const QString &remaining,
                      const QString &message)
{
    // All four fields are set before the one signal they share, so its listeners never see a new
    // state with old texts.
    m_state = state;
    m_used = used;
    m_remaining = remaining;
    m_message = message;
    emit changed();
}
