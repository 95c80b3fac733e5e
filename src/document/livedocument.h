#pragma once

#include "chatmessage.h"
#include "confabodocument.h"

#include <initializer_list>
#include <optional>
#include <utility>

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The one live value of an open conversation, shared by its window, its menu
// commands and its in-flight requests. Every write replaces part of the value and
// marks it edited; whoever saves it calls markSaved with the revision it wrote.
class LiveDocument : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Documents are made by the application")
    Q_PROPERTY(QString messages READ messages NOTIFY messagesChanged)
    Q_PROPERTY(
        QString activeBotId READ activeBotIdText WRITE setActiveBotIdText NOTIFY activeBotIdChanged)
    Q_PROPERTY(bool edited READ isEdited NOTIFY editedChanged)

public:
    explicit LiveDocument(ConfaboDocument value = {}, QObject *parent = nullptr);

    const ConfaboDocument &value() const { return m_value; }
    const BotSnapshots &bots() const { return m_value.bots; }
    QUuid activeBotId() const { return m_value.activeBotId; }
    QString activeBotIdText() const;
    const QString &messages() const { return m_value.messages; }

    void setActiveBotId(const QUuid &id);
    void setActiveBotIdText(const QString &id);
    // Settles a stale active bot in memory only: not an edit of the person's, so
    // it marks nothing and is saved with their next change.
    void settleActiveBotId(const QUuid &id);
    // The file's new contents, read after another program changed it: the value
    // is replaced whole and counts as saved.
    void replaceValue(ConfaboDocument value);
    // Adds text at the end of the transcript (a sent turn): a follower of the
    // transcript can then read only the new text instead of comparing it whole.
    void appendMessages(const QString &text);
    // Appends a reply or an error block: a change worth saving at once.
    void appendResponse(const QString &block);
    // The same for a reply of this role: its block (after a blank line) is written
    // straight into the transcript, not built first, and the text handed in is
    // let go before anyone reads the transcript.
    void appendResponse(MessageRole role, QString text);

    // A reply's block written after a transcript away from the UI thread, for a
    // reply so long that writing it would hold up the window.
    struct GrownTranscript {
        quint64 revision = 0; // the transcript's revision it was grown from
        qsizetype from = 0;   // where the block starts
        QString text;
        // The messages of text from the grown transcript's appendResumePoint on,
        // parsed on the worker too; none when it has no such point.
        qsizetype resume = -1;
        QList<ChatMessage> tail;
    };
    // Pure, so that it runs on a worker; transcript is read, never changed.
    static GrownTranscript grow(const QString &transcript, quint64 revision, MessageRole role,
                                QString text);
    // Appends as appendResponse(role, text) would: the grown text takes the
    // transcript's place at once when nothing changed it meanwhile, otherwise its
    // block is appended after what was added.
    void appendGrown(GrownTranscript grown);
    // After appendGrown put its text in place, and until the next change: the
    // messages parsed from `resume` on, for a follower of the transcript to take
    // instead of parsing a long reply again. Nothing when there are none.
    std::optional<std::pair<qsizetype, QList<ChatMessage>>> takeParsedTail();

    // Counts changes of the transcript. When it moved by one since a follower last
    // looked and lastAppendFrom() is the length it saw, the change appended text there.
    quint64 messagesRevision() const { return m_messagesRevision; }
    // The transcript's length before its last change when that change was an append, else -1.
    qsizetype lastAppendFrom() const { return m_lastAppendFrom; }

    // Counts writes; a save that wrote revision r leaves the document clean only
    // when nothing changed since.
    quint64 revision() const { return m_revision; }
    bool isEdited() const { return m_savedRevision != m_revision; }
    void markSaved(quint64 revision);
    void markEdited();

    // Requests in flight keep a closed document alive until their text is in.
    bool hasPendingRequests() const { return m_pendingRequests > 0; }
    void beginRequest();
    void endRequest();

signals:
    void messagesChanged();
    // The transcript is about to outgrow its storage: whoever shares that storage
    // can let go now, so that it grows in place rather than being copied whole.
    // messagesChanged follows.
    void messagesAboutToMove();
    void activeBotIdChanged();
    void editedChanged();
    void changed();
    void responseAppended();
    void pendingRequestsChanged();

private:
    void touch();
    void write(std::initializer_list<QStringView> parts);
    void announceAppend();

    ConfaboDocument m_value;
    quint64 m_messagesRevision = 0;
    qsizetype m_lastAppendFrom = -1;
    quint64 m_revision = 0;
    quint64 m_savedRevision = 0;
    int m_pendingRequests = 0;
    // What appendGrown brought parsed, for the revision it made.
    quint64 m_parsedRevision = 0;
    std::optional<std::pair<qsizetype, QList<ChatMessage>>> m_parsedTail;
};
