#pragma once

#include "chatmessage.h"
#include "messagepieces.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <utility>
#include <vector>

#include "livedocument.h"

// The parsed messages of one transcript, for the conversation window's list. A
// row is a message, or a piece of a long one (see messagepieces.h); whole-message
// operations take the message's index. Rows are changed in place: an appended
// reply inserts rows, a grown last message changes its rows only, and rows that
// did not change keep their id and their rendered text. The model follows a
// document, which says when a change appended text: then only the last open
// block is parsed again, so a reply costs the same in a short and in a long
// conversation. Any other change parses the transcript whole.
class MessageListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    // The document whose transcript the model shows.
    Q_PROPERTY(LiveDocument *document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged) // messages, not rows
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY countChanged)
    // Replies rendered from Markdown blocks (formattedmarkdown.h) rather than as
    // written; user and error messages always stay as written.
    Q_PROPERTY(bool formatted READ formatted WRITE setFormatted NOTIFY formattedChanged)

public:
    enum Roles {
        MessageIdRole =
            Qt::UserRole + 1, // the message's id (text), kept while its message is unchanged
        RoleRole,             // "User", "Assistant" or "Error"
        ContentRole,          // the row's text: the trimmed message, or its piece of a long one
        RichTextRole,         // the row's text rendered from inline Markdown (markdownrenderer.h)
        MessageIndexRole,     // the index of the row's message in the transcript
        FirstPieceRole,       // whether the row starts its message (and shows its role)
        LastPieceRole,        // whether the row ends its message
        AfterBlankLineRole,   // whether a blank line separates the row from the one before
        PieceKindRole,    // "inline" (as written), "formatted" (blocks) or "code" (a code block)
        CodeLanguageRole, // a code row's language, from its fence; else empty
        UsageLineRole,    // on a reply's last row: model, provider, tokens and cost, or empty
        UsageDetailRole,  // the usage line's breakdown of the tokens
        ReasoningRole,    // on a reply's first row: the model's reasoning, or empty
    };
    Q_ENUM(Roles)

    // What came with a reply received while the window is open. Kept in memory
    // only (the file has no place for it), with the message it belongs to.
    struct ReplyExtras {
        QString usageLine;
        QString usageDetail;
        QString reasoning;
    };

    explicit MessageListModel(QObject *parent = nullptr);

    LiveDocument *document() const { return m_document; }
    void setDocument(LiveDocument *document);
    bool formatted() const { return m_formatted; }
    void setFormatted(bool formatted);

    int count() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const ChatMessage &message(int messageIndex) const { return m_rows[messageIndex].message; }
    // Every message, in order; their texts are shared with the rows, not copied.
    QList<ChatMessage> messageList() const;
    // The rows show the document's transcript as it is now.
    bool followsDocument() const
    {
        return !m_document || m_documentRevision == m_document->messagesRevision();
    }

    // The whole text of a message, however many rows show it; empty when out of range.
    Q_INVOKABLE QString messageText(int messageIndex) const;
    // Attaches extras to a message for as long as the model keeps it.
    void setReplyExtras(int messageIndex, const ReplyExtras &extras);
    // The first row of a message, or -1.
    Q_INVOKABLE int firstRowOfMessage(int messageIndex) const;
    // The Markdown a row is rendered from: a stretch of its message's text. Holds
    // the message's text, so it stays valid and can be read on any thread.
    struct RowSource {
        QString message;
        qsizetype start = 0;
        qsizetype length = 0;
        QStringView markdown() const { return QStringView(message).sliced(start, length); }
        // A formatted row's rendering: rich text, or a code row's code; the row
        // shows it rather than the Markdown. Null when not rendered yet: then it
        // is segment `segment` of renderFormattedMarkdown(message).
        enum Shown { Inline, RichText, Code };
        Shown shown = Inline;
        QString rendered;
        qsizetype segment = 0;
    };
    // Every row's source, in row order.
    QList<RowSource> rowSources() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    // After every change to the rows.
    void transcriptChanged();
    void documentChanged();
    void countChanged();
    void formattedChanged();

private:
    struct Piece {
        MessagePiece range;       // formatted: the stretch of Markdown it is rendered from
        mutable QString richText; // rendered on first use
        RowSource::Shown shown = RowSource::Inline;
        mutable QString code;     // a code row's code, rendered on first use
        mutable QString language; // a code row's language, rendered on first use
        // A code row's fence info string, in the message's text.
        qsizetype infoStart = 0;
        qsizetype infoLength = 0;
        mutable bool formattedPending = false; // formatted, not rendered yet
    };
    struct Row {
        ChatMessage message;
        QList<Piece> pieces;
    };
    // Renders a formatted piece on first use, alone: a long reply's other
    // pieces wait until they are shown.
    static void renderFormatted(const Row &row, const Piece &piece);
    Row makeRow(ChatMessage &&message) const;
    // Rows for messages [from, from + count), which are moved from.
    QList<Row> makeRows(QList<ChatMessage> &messages, qsizetype from, qsizetype count) const;
    // Same role and text; the id is the row's own.
    static bool sameMessage(const ChatMessage &a, const ChatMessage &b);

    static void keepText(Row &row, ChatMessage &message);
    // Where a row's text starts in the transcript shown, or -1 when it is not in it.
    qsizetype offsetInShown(const QString &content) const;
    // Lets go of the transcript's storage before it grows, keeping where the texts were.
    void releaseTranscript();
    // Points the rows' texts into the transcript again after it moved to new storage.
    void rebase(qsizetype previousSize);
    void followDocument();
    const QString &text() const;
    void replaceAll(bool extendsPrevious);
    bool appendTail(qsizetype previousSize);
    // Messages [first, first + oldCount) become messages [from, from + newCount).
    void replaceRows(int first, qsizetype oldCount, QList<ChatMessage> &messages, qsizetype from,
                     qsizetype newCount);
    void replaceRow(qsizetype message, Row &&row);
    // Recounts where each message's rows start, from message `from` on.
    void renumberFrom(qsizetype from);

    QPointer<LiveDocument> m_document;
    bool m_formatted = false;
    quint64 m_documentRevision = 0;
    qsizetype m_shownSize = 0;     // the length of the transcript the rows show
    const QChar *m_base = nullptr; // where that transcript's text was, which the rows share
    std::vector<std::pair<qsizetype, qsizetype>> m_released; // the rows' texts while let go
    QList<Row> m_rows;                                       // one per message
    QList<int> m_firstRow{0};           // the first row of each message, and the row count last
    QHash<QUuid, ReplyExtras> m_extras; // by message id, which a kept row keeps
};
