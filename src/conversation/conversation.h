#pragma once

#include "bot.h"
#include "chatservice.h"
#include "livedocument.h"
#include "messagelistmodel.h"
#include "streamedtext.h"
#include "transcriptfinder.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <optional>

class BotLibraryModel;
class Preferences;

// One conversation window's state: its document, the messages parsed from it,
// the draft, the reply it awaits and its find. Views bind to it and call its
// operations; it draws nothing.
class Conversation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LiveDocument *document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(MessageListModel *messages READ messages CONSTANT)
    Q_PROPERTY(TranscriptFinder *finder READ finder CONSTANT)
    // A streamed reply's text and reasoning so far, empty when none is coming in.
    Q_PROPERTY(StreamedText *streamedText READ streamedText CONSTANT)
    Q_PROPERTY(StreamedText *streamedReasoning READ streamedReasoning CONSTANT)
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
    Q_PROPERTY(bool awaitingReply READ isAwaitingReply NOTIFY awaitingReplyChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY canSendChanged)
    Q_PROPERTY(bool hasActiveBot READ hasActiveBot NOTIFY hasActiveBotChanged)
    Q_PROPERTY(QString activeBotName READ activeBotName NOTIFY activeBotNameChanged)
    Q_PROPERTY(int activeLibraryRow READ activeLibraryRow NOTIFY activeLibraryRowChanged)
    // The transcript ends with an error or an unanswered turn, and it can be sent again.
    Q_PROPERTY(bool canRetry READ canRetry NOTIFY canRetryChanged)
    // What the replies received in this window cost together; empty before the first.
    Q_PROPERTY(QString spentText READ spentText NOTIFY spentTextChanged)
    // The conversation's name as its window shows it, for the record of what replies cost.
    Q_PROPERTY(QString name MEMBER m_name NOTIFY nameChanged)
    // The find bar is open: only then is the transcript searched.
    Q_PROPERTY(bool findOpen READ isFindOpen NOTIFY findOpenChanged)

public:
    explicit Conversation(QObject *parent = nullptr);
    // Tests hand in their own library, preferences and client.
    Conversation(BotLibraryModel *library, Preferences *preferences, ChatService chatService,
                 QObject *parent = nullptr);

    LiveDocument *document() const { return m_document; }
    void setDocument(LiveDocument *document);
    MessageListModel *messages() { return &m_messages; }
    TranscriptFinder *finder() { return &m_finder; }
    StreamedText *streamedText() { return &m_streamedText; }
    StreamedText *streamedReasoning() { return &m_streamedReasoning; }
    QString draft() const { return m_draft; }
    void setDraft(const QString &text);
    // A reply is on its way into the document, whichever window asked for it.
    bool isAwaitingReply() const;

    // The library's copy of the document's active bot, else the document's own.
    std::optional<BotSnapshot> activeBot() const;
    bool hasActiveBot() const { return m_hasActiveBot; }
    QString activeBotName() const { return m_activeBotName; }
    // The active bot's row in the library list, or -1.
    int activeLibraryRow() const { return m_activeLibraryRow; }
    bool canSend() const { return m_canSend; }
    bool canRetry() const { return m_canRetry; }
    QString spentText() const { return m_spentText; }
    bool isFindOpen() const { return m_findOpen; }

    // Appends the turn at once; the request leaves when a fresh read of the key answers.
    Q_INVOKABLE void send();
    // Sends the conversation again without a new turn; the reply or the new error
    // is appended. Errors at the end of the transcript (the failed attempts) stay
    // there but do not go to the model.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void selectInitialBot();
    // The bot picker: makes the library bot at row the active one.
    Q_INVOKABLE void chooseLibraryBot(int row);
    // Shift-Return: a line feed at the end of the text, wherever the cursor is.
    Q_INVOKABLE void appendLineBreak();
    // Abandons the awaited reply: the request is aborted and whatever it still
    // brings is dropped. The user's turn stays in the transcript, and so does what
    // a streamed reply had brought, with a note that it was stopped.
    Q_INVOKABLE void stop();
    // A search starts at row origin (where the reader is) the first time the bar opens.
    Q_INVOKABLE void openFind(int origin);
    // Opens find on query with the occurrence-th match in a message current (a
    // place Find in Conversations found), whatever was searched before.
    Q_INVOKABLE void openFindAt(const QString &query, int messageIndex, int occurrence);
    // Closing forgets the query, so that the marks go and the next search starts afresh.
    Q_INVOKABLE void closeFind();

signals:
    void documentChanged();
    void draftChanged();
    void awaitingReplyChanged();
    void canSendChanged();
    void hasActiveBotChanged();
    void activeBotNameChanged();
    void activeLibraryRowChanged();
    void findOpenChanged();
    void canRetryChanged();
    void spentTextChanged();
    void nameChanged();

private:
    void reconcileActiveBot();
    void rememberDefaultBot();
    void watchLibrary();
    // Recomputes what is derived from the document, the library and the draft,
    // and tells each property that changed.
    void refresh();
    // The transcript's messages as they go to the model.
    QList<ChatMessage> sentMessages() const;
    // Sends messages to the active bot; the reply lands in the document.
    void request(const BotSnapshot &bot, const QList<ChatMessage> &messages);
    // Writes a reply (or, when grown, the transcript already written with it) and
    // its note into the document, and ends the request.
    static void land(const QPointer<LiveDocument> &document, const QPointer<Conversation> &self,
                     ChatReply reply, const QString &note,
                     std::optional<LiveDocument::GrownTranscript> grown);
    // A reply has been appended: its extras go to the message shown at messageIndex.
    void received(const ChatReply &reply, int messageIndex);
    // The one place a paid reply is written down, whether or not its window is still open.
    static void recordPaidReply(const ReplyUsage &usage, const QString &conversationName);
    // A piece of the streamed reply arrived; the view hears of it at its next frame.
    void streamed(QStringView text, QStringView reasoning);
    void showStreamed();
    // The streamed reply is over (appended, stopped or failed): its row goes.
    void endStream();

    QPointer<LiveDocument> m_document;
    BotLibraryModel *m_library;
    Preferences *m_preferences;
    ChatService m_chatService;
    MessageListModel m_messages;
    TranscriptFinder m_finder;
    QString m_draft;
    int m_libraryCount = 0;
    bool m_findOpen = false;
    bool m_canSend = false;
    bool m_canRetry = false;
    QString m_name;
    QString m_spentText;
    qint64 m_spentTokens = 0;
    double m_spentCost = 0;
    bool m_hasActiveBot = false;
    QString m_activeBotName;
    int m_activeLibraryRow = -1;
    // The request in flight; its destruction cancels it. Owned by the document,
    // so that closing the window does not stop the reply.
    QPointer<QObject> m_request;
    StreamedText m_streamedText;
    StreamedText m_streamedReasoning;
    QString m_arrivedText; // all of the streamed reply's text, shown or not
    QString m_arrivedReasoning;
    qsizetype m_shownText = 0; // how much of it the view has
    qsizetype m_shownReasoning = 0;
    QTimer m_frame; // at most one change of the streamed rows per frame
};
