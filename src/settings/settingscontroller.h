#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>

// The settings window's key state: the key field's text, read from the secret
// store when the window's content is built and written back as typed. Nothing is
// written before that read has finished, so a window that goes away early never
// replaces the stored key with the still-empty field.
class SettingsController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString apiKey READ apiKey WRITE setApiKey NOTIFY apiKeyChanged)
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY loadedChanged)

public:
    explicit SettingsController(QObject *parent = nullptr);

    QString apiKey() const { return m_apiKey; }
    void setApiKey(const QString &apiKey);
    bool isLoaded() const { return m_loaded; }

    // Asks for a fresh read of the stored key into apiKey ("" when there is none).
    Q_INVOKABLE void load();
    // Stores apiKey unchanged (empty removes the item); does nothing until load() finished.
    Q_INVOKABLE void save();

    void classBegin() override {}
    void componentComplete() override { load(); }

signals:
    void apiKeyChanged();
    void loadedChanged();

private:
    QString m_apiKey;
    bool m_loading = false;
    bool m_loaded = false;
};
