#pragma once

#include "bot.h"
#include "chatservice.h"
#include "documentbinding.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

class BotLibraryModel;
class Preferences;

// The state and operations of one conversation window: which bot is active, when
// a turn can be sent, sending it, and recording the reply or failure in the
// transcript. Views bind to it and call its operations; it draws nothing.
class ConversationController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DocumentBinding *document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(QString inputText READ inputText WRITE setInputText NOTIFY inputTextChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY stateChanged)
    Q_PROPERTY(bool hasActiveBot READ hasActiveBot NOTIFY stateChanged)
    Q_PROPERTY(QString activeBotName READ activeBotName NOTIFY stateChanged)
    Q_PROPERTY(int activeLibraryRow READ activeLibraryRow NOTIFY stateChanged)

public:
    explicit ConversationController(QObject *parent = nullptr);
    // Tests hand in their own library, preferences and client.
    ConversationController(BotLibraryModel *library, Preferences *preferences,
                           ChatService chatService, QObject *parent = nullptr);

    DocumentBinding *document() const { return m_document; }
    void setDocument(DocumentBinding *document);
    QString inputText() const { return m_inputText; }
    void setInputText(const QString &text);
    bool isLoading() const { return m_isLoading; }

    // The library's copy of the document's active bot, else the document's own.
    std::optional<BotSnapshot> activeBot() const;
    bool hasActiveBot() const { return activeBot().has_value(); }
    QString activeBotName() const;
    // The active bot's row in the library list, or -1.
    int activeLibraryRow() const;
    bool canSend() const;

    // Appends the turn at once; the request leaves when a fresh read of the key answers.
    Q_INVOKABLE void send();
    Q_INVOKABLE void selectInitialBot();
    // The bot picker: makes the library bot at row the active one.
    Q_INVOKABLE void chooseLibraryBot(int row);
    // Shift-Return: a line feed at the end of the text, wherever the cursor is.
    Q_INVOKABLE void appendLineBreak();
    // Abandons the awaited reply: the request is aborted and whatever it still
    // brings is dropped. The user's turn stays in the transcript.
    Q_INVOKABLE void stop();

signals:
    void documentChanged();
    void inputTextChanged();
    void isLoadingChanged();
    void stateChanged();

private:
    void reconcileActiveBot();
    void rememberDefaultBot();
    void setLoading(bool loading);
    void watchLibrary();

    QPointer<DocumentBinding> m_document;
    BotLibraryModel *m_library;
    Preferences *m_preferences;
    ChatService m_chatService;
    QString m_inputText;
    bool m_isLoading = false;
    int m_libraryCount = 0;
    // The request in flight; its destruction cancels it. Owned by the document,
    // so that closing the window does not stop the reply.
    QPointer<QObject> m_request;
};
