#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Confabo_ConversationPlugin)
Q_IMPORT_QML_PLUGIN(Confabo_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Confabo_UiPlugin)

// Preferences live in a temporary config folder; the static modules load from qrc.
class Setup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable() { qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit()); }
    void qmlEngineAvailable(QQmlEngine *engine) { engine->addImportPath(QStringLiteral("qrc:/")); }

private:
    QTemporaryDir m_config;
};

QUICK_TEST_MAIN_WITH_SETUP(conversation_qml, Setup)

#include "tst_conversation_qml.moc"
