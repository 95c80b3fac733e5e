#include "settingscontroller.h"

#include "keychainstore.h"

#include <QPointer>

namespace {
QString apiKeyAccount()
{
    return QString::fromUtf16(KeychainStore::apiKeyAccount);
}
} // namespace

SettingsController::SettingsController(QObject *parent) : QObject(parent) {}

void SettingsController::setApiKey(const QString &apiKey)
{
    if (apiKey == m_apiKey)
        return;
    m_apiKey = apiKey;
    emit apiKeyChanged();
}

void SettingsController::componentComplete()
{
    QMetaObject::invokeMethod(this, &SettingsController::load, Qt::QueuedConnection);
}

void SettingsController::load()
{
    if (m_loading || m_loaded)
        return;
    m_loading = true;
    // The store's calls wait in a nested event loop; the window, and this object
    // with it, may be gone when they return.
    QPointer<SettingsController> self(this);
    const std::optional<QString> stored = KeychainStore::load(apiKeyAccount());
    if (!self)
        return;
    // A key that was read proves the store is there; only an empty read needs the probe.
    const bool available = stored.has_value() || KeychainStore::isAvailable();
    if (!self)
        return;
    m_loading = false;
    setApiKey(stored.value_or(QString()));
    if (available != m_secretStoreAvailable) {
        m_secretStoreAvailable = available;
        emit secretStoreAvailableChanged();
    }
    m_loaded = true;
    emit loadedChanged();
}

void SettingsController::save()
{
    if (m_loaded)
        KeychainStore::save(apiKeyAccount(), m_apiKey);
}
