#include "settingscontroller.h"

#include "passwordfieldaccessible.h"

#include "apikey.h"

SettingsController::SettingsController(QObject *parent) : QObject(parent)
{
    // Made ahead of the view's key field, so the field's accessible view hides the key.
    PasswordFieldAccessible::install();
}

void SettingsController::setApiKey(const QString &apiKey)
{
    if (apiKey == m_apiKey)
        return;
    m_apiKey = apiKey;
    emit apiKeyChanged();
}

void SettingsController::load()
{
    if (m_loading || m_loaded)
        return;
    m_loading = true;
    ApiKey::instance()->readFresh(this, [this](const QString &key) {
        m_loading = false;
        setApiKey(key);
        m_loaded = true;
        emit loadedChanged();
    });
}

void SettingsController::save()
{
    if (m_loaded)
        ApiKey::instance()->store(m_apiKey);
}
