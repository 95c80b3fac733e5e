#pragma once

#include "chatmessage.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The parsed messages of one transcript, for the conversation window's list.
// Rows are changed in place: an appended reply inserts rows, a grown last message
// changes that row only, and rows that did not change keep their id and their
// rendered text. A transcript that extends the previous one is parsed from its
// last open block only; any other change parses it whole.
class MessageListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString transcript READ transcript WRITE setTranscript NOTIFY transcriptChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY countChanged)

public:
    enum Roles {
        MessageIdRole =
            Qt::UserRole + 1, // the message's id (text), kept while its row is unchanged
        RoleRole,             // "User", "Assistant" or "Error"
        ContentRole,          // the trimmed message text
        RichTextRole,         // the content rendered from inline Markdown (see markdownrenderer.h)
        MessageIndexRole,     // the message's index in the transcript
    };
    Q_ENUM(Roles)

    explicit MessageListModel(QObject *parent = nullptr);

    QString transcript() const { return m_transcript; }
    void setTranscript(const QString &transcript);

    int count() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const ChatMessage &message(int row) const { return m_rows[row].message; }
    // The first row that shows the message, for scrolling to it.
    Q_INVOKABLE int rowOfMessage(int messageIndex) const { return messageIndex; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void transcriptChanged();
    void countChanged();

private:
    struct Row {
        ChatMessage message;
        mutable QString richText; // rendered on first use
    };

    void replaceAll(const QString &previous);
    bool appendTail(qsizetype previousSize);
    // Rows [first, first + oldCount) become messages [from, from + newCount).
    void replaceRows(int first, qsizetype oldCount, QList<ChatMessage> &messages, qsizetype from,
                     qsizetype newCount);

    QString m_transcript;
    QList<Row> m_rows;
};
