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
    // False once a read found no secret store to ask; a save then stores nothing.
    Q_PROPERTY(
        bool secretStoreAvailable READ secretStoreAvailable NOTIFY secretStoreAvailableChanged)

public:
    explicit SettingsController(QObject *parent = nullptr);

    QString apiKey() const { return m_apiKey; }
    void setApiKey(const QString &apiKey);
    bool isLoaded() const { return m_loaded; }
    bool secretStoreAvailable() const { return m_secretStoreAvailable; }

    // Reads the stored key into apiKey ("" when there is none) and checks once
    // whether a secret store answers. Runs the store's calls to their end.
    Q_INVOKABLE void load();
    // Stores apiKey unchanged (empty removes the item); does nothing until load() finished.
    Q_INVOKABLE void save();

    void classBegin() override {}
    // Built from QML: the read starts from the event loop, not inside the
    // creation of the window's content.
    void componentComplete() override;

signals:
    void apiKeyChanged();
    void loadedChanged();
    void secretStoreAvailableChanged();

private:
    QString m_apiKey;
    bool m_loading = false;
    bool m_loaded = false;
    bool m_secretStoreAvailable = true;
};
