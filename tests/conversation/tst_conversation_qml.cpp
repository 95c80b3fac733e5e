#include "livedocument.h"
#include "markdownrenderer.h"

#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Confabo_ConversationPlugin)
Q_IMPORT_QML_PLUGIN(Confabo_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Confabo_UiPlugin)
Q_IMPORT_QML_PLUGIN(Confabo_DocumentPlugin)

// A document for the list to follow. Setting text that extends the transcript
// appends it, as a reply does; any other text replaces it, as a reload does.
class TestTranscript : public QObject {
    Q_OBJECT
    Q_PROPERTY(LiveDocument *document READ document CONSTANT)
    Q_PROPERTY(QString text READ text WRITE setText)

public:
    LiveDocument *document() { return &m_document; }
    // A message's inline Markdown as rich text, as the model's richText role gives it.
    Q_INVOKABLE static QString richText(const QString &markdown)
    {
        return renderInlineMarkdown(markdown);
    }
    QString text() const { return m_document.messages(); }
    void setText(const QString &text)
    {
        const QString &now = m_document.messages();
        if (text.size() > now.size() && text.startsWith(now)) {
            m_document.appendMessages(text.sliced(now.size()));
            return;
        }
        ConfaboDocument value = m_document.value();
        value.messages = text;
        m_document.replaceValue(std::move(value));
    }

private:
    LiveDocument m_document{{}, this};
};

// Preferences live in a temporary config folder; the static modules load from qrc.
class Setup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable() { qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit()); }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        qmlRegisterSingletonType<TestTranscript>(
            "Confabo.Testing", 1, 0, "TestTranscript",
            [](QQmlEngine *, QJSEngine *) { return new TestTranscript; });
    }

private:
    QTemporaryDir m_config;
};

QUICK_TEST_MAIN_WITH_SETUP(conversation_qml, Setup)

#include "tst_conversation_qml.moc"
