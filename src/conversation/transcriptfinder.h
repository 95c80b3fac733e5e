#pragma once

#include "messagelistmodel.h"
#include "transcriptsearch.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>

// The find bar's state: the matches of the query in the rows of a message list
// model, in the text the rows show, and which one is current. Counting, stepping
// and marking all use the one list of matches. The search runs on a worker
// thread, so a long transcript never stalls the window; one search runs at a
// time, and an answer for an older query or transcript is dropped.
class TranscriptFinder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MessageListModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int count READ count NOTIFY resultsChanged)
    Q_PROPERTY(int current READ current NOTIFY currentChanged)
    // Where the current match is: its row, and its range in the row's shown text.
    Q_PROPERTY(int currentRow READ currentRow NOTIFY currentChanged)
    Q_PROPERTY(int currentStart READ currentStart NOTIFY currentChanged)
    Q_PROPERTY(int currentLength READ currentLength NOTIFY currentChanged)
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)
    Q_PROPERTY(int origin READ origin WRITE setOrigin NOTIFY originChanged)

public:
    explicit TranscriptFinder(QObject *parent = nullptr);
    ~TranscriptFinder() override;

    MessageListModel *model() const { return m_model; }
    void setModel(MessageListModel *model);
    QString query() const { return m_query; }
    void setQuery(const QString &query);

    int count() const { return int(m_matches.size()); }
    const QList<TranscriptMatch> &matches() const { return m_matches; }
    // Index of the current match, -1 when there is none.
    int current() const { return m_current; }
    int currentRow() const { return m_current < 0 ? -1 : m_matches[m_current].row; }
    int currentStart() const { return m_current < 0 ? -1 : m_matches[m_current].start; }
    int currentLength() const { return m_current < 0 ? 0 : m_matches[m_current].length; }
    bool isBusy() const { return m_watcher != nullptr; }
    // The row a search with no current match starts from: its first match is the
    // first one at or after it, wrapping to the top (the reader's place, not the
    // conversation's start). -1 starts at the top.
    int origin() const { return m_origin; }
    void setOrigin(int origin);
    // The next search starts at row instead, on its skip-th match before endRow
    // (or on the last one there): a place found elsewhere, in one message's rows.
    void startAt(int row, int endRow, int skip);

    Q_INVOKABLE void next();
    Q_INVOKABLE void previous();

signals:
    void modelChanged();
    void queryChanged();
    void resultsChanged();
    void currentChanged();
    void busyChanged();
    void originChanged();

private:
    // The rows' shown texts, kept between searches: a row whose source is the
    // same string as before is not rendered again.
    struct ShownRows {
        QList<MessageListModel::RowSource> sources;
        QList<QString> texts;
    };
    struct Answer {
        std::shared_ptr<const ShownRows> shown;
        QList<TranscriptMatch> matches;
    };
    static Answer run(QList<MessageListModel::RowSource> sources, const QString &query,
                      const std::shared_ptr<const ShownRows> &previous);
    void search();
    void start();
    void dropRunningSearch();
    void accept(QList<TranscriptMatch> matches);
    void setCurrent(int current);
    // The match startAt asked for, from the first one at its row.
    int skipFrom(int first);

    QPointer<MessageListModel> m_model;
    QString m_query;
    std::shared_ptr<const ShownRows> m_shown;
    QList<TranscriptMatch> m_matches;
    int m_current = -1;
    int m_origin = -1;
    int m_skip = 0;
    int m_skipEnd = -1;
    std::unique_ptr<QFutureWatcher<Answer>> m_watcher;
    bool m_searchAgain = false; // the running search answers a question already replaced
};
