#pragma once

#include "transcriptsearch.h"

#include <QFutureWatcher>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

// The find bar's state: the matches of the query in a transcript, and which one
// is current. The search runs on a worker thread, so a long transcript never
// stalls the window; an answer for an older query or transcript is dropped.
class TranscriptFinder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString transcript READ transcript WRITE setTranscript NOTIFY transcriptChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int count READ count NOTIFY resultsChanged)
    Q_PROPERTY(int current READ current NOTIFY currentChanged)
    Q_PROPERTY(int currentMessage READ currentMessage NOTIFY currentChanged)
    Q_PROPERTY(int currentOccurrence READ currentOccurrence NOTIFY currentChanged)
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)
    Q_PROPERTY(int origin READ origin WRITE setOrigin NOTIFY originChanged)

public:
    explicit TranscriptFinder(QObject *parent = nullptr);
    ~TranscriptFinder() override;

    QString transcript() const { return m_transcript; }
    void setTranscript(const QString &transcript);
    QString query() const { return m_query; }
    void setQuery(const QString &query);

    int count() const { return int(m_matches.size()); }
    // Index of the current match, -1 when there is none.
    int current() const { return m_current; }
    // The message that holds the current match, -1 when there is none.
    int currentMessage() const;
    // Which occurrence within its message the current match is (0 for the first).
    int currentOccurrence() const;
    bool isBusy() const { return m_watcher != nullptr; }
    // The message a search with no current match starts from: its first match is
    // the first one at or after it, wrapping to the top (the reader's place, not
    // the conversation's start). -1 starts at the top.
    int origin() const { return m_origin; }
    void setOrigin(int origin);

    Q_INVOKABLE void next();
    Q_INVOKABLE void previous();

signals:
    void transcriptChanged();
    void queryChanged();
    void resultsChanged();
    void currentChanged();
    void busyChanged();
    void originChanged();

private:
    struct Answer {
        QList<ChatMessage> messages;
        QList<TranscriptMatch> matches;
    };
    void search();
    void accept(Answer answer);
    void setCurrent(int current);

    QString m_transcript;
    QString m_query;
    // The parse of the transcript, kept while only the query changes.
    std::shared_ptr<const QList<ChatMessage>> m_messages;
    QList<TranscriptMatch> m_matches;
    int m_current = -1;
    int m_origin = -1;
    std::unique_ptr<QFutureWatcher<Answer>> m_watcher;
};
