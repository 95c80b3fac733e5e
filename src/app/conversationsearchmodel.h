#pragma once

#include "conversationsearch.h"

#include <QAbstractListModel>
#include <QThreadPool>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <memory>

// Find in Conversations: the results of the latest query over the recent files
// and the chosen folders, as rows grouped by file (newest first), growing while
// files are searched on worker threads. A new query cancels the one before.
class ConversationSearchModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool wholeWord READ wholeWord WRITE setWholeWord NOTIFY wholeWordChanged)
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)
    Q_PROPERTY(int searchedFiles READ searchedFiles NOTIFY progressChanged)
    Q_PROPERTY(int matchingFiles READ matchingFiles NOTIFY progressChanged)
    Q_PROPERTY(int hitCount READ hitCount NOTIFY progressChanged)
    // The folders searched besides the recent files, and those of recent files not among them.
    Q_PROPERTY(QStringList folders READ folders NOTIFY foldersChanged)
    Q_PROPERTY(QStringList offeredFolders READ offeredFolders NOTIFY foldersChanged)

public:
    enum Kind { FileRow, HitRow, MoreRow, ProblemRow };
    Q_ENUM(Kind)
    enum Roles {
        KindRole = Qt::UserRole + 1, // Kind
        FileNameRole,                // the file's name (every row)
        FolderRole,                  // the folder it is in, for the file row
        DateRole,                    // when it was last changed, as text
        MessageRoleRole,             // the hit's message role: "User", "Assistant" or "Error"
        ContextRole,                 // the hit in context, rich text with the match in bold
        DetailRole,                  // a problem's reason, or how many more hits the file has
    };
    Q_ENUM(Roles)

    explicit ConversationSearchModel(QObject *parent = nullptr);
    ~ConversationSearchModel() override;

    QString query() const { return m_query; }
    void setQuery(const QString &query);
    bool wholeWord() const { return m_wholeWord; }
    void setWholeWord(bool wholeWord);
    bool isBusy() const { return m_busy; }
    int searchedFiles() const { return m_searchedFiles; }
    int matchingFiles() const { return m_matchingFiles; }
    int hitCount() const { return m_hitCount; }
    QStringList folders() const;
    QStringList offeredFolders() const;

    Q_INVOKABLE void addFolder(const QString &pathOrUrl);
    Q_INVOKABLE void removeFolder(const QString &folder);
    // Searches again, for files changed since.
    Q_INVOKABLE void refresh();
    // Opens the row's file; a hit's window shows its match.
    Q_INVOKABLE void open(int row) const;
    // The next row from row (step 1 or -1) that can be opened, or row itself.
    Q_INVOKABLE int nextOpenable(int row, int step) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void queryChanged();
    void wholeWordChanged();
    void busyChanged();
    void progressChanged();
    void foldersChanged();

private:
    struct Row {
        int group;
        int hit; // the hit's index in its group, for a hit row
        Kind kind;
    };
    Row rowAt(int row) const;
    void start();
    void take(quint64 generation, SearchFileResult result);
    void finish(quint64 generation);
    void setBusy(bool busy);
    static int rowsOf(const SearchFileResult &result);

    QString m_query;
    bool m_wholeWord = false;
    bool m_busy = false;
    QList<SearchFileResult> m_groups; // newest first, unreadable files last
    QList<int> m_firstRows;           // of each group, and the row count last
    int m_searchedFiles = 0;
    int m_matchingFiles = 0;
    int m_hitCount = 0;
    quint64 m_generation = 0;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    QTimer m_progress; // streams of files tell their progress a few times a second
    QThreadPool m_pool;
};
