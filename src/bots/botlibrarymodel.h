#pragma once

#include "bot.h"
#include "botstore.h"
#include "librarysavestate.h"

#include <QAbstractListModel>
#include <QFileSystemWatcher>
#include <QSet>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

class QQmlEngine;
class QJSEngine;

// The windows' live view of the library: every bot, sorted by plain code-point
// order of its name, edited in place. Edits reach the store by themselves soon
// after they are made, and every view of the model sees them at once. While the
// store cannot take them they stay here, and are tried again until it can; a
// store that lost its file or table gets the whole library written back.
class BotLibraryModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Why edits are not in the store, as a sentence for the bots window; empty when they are.
    Q_PROPERTY(QString saveProblem READ saveProblem NOTIFY saveProblemChanged)

public:
    enum Role {
        BotIdRole = Qt::UserRole + 1, // the bot's UUID in upper-case text form
        NameRole,                     // display name
        ModelRole,                    // model identifier for the chat API
        SystemPromptRole,             // system prompt, may be empty
    };
    Q_ENUM(Role)

    explicit BotLibraryModel(const BotStore &store, QObject *parent = nullptr);
    ~BotLibraryModel() override;

    static BotLibraryModel *instance();
    // The shared library if it was made, without making it.
    static BotLibraryModel *existingInstance();
    static BotLibraryModel *create(QQmlEngine *, QJSEngine *);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    QList<Bot> bots() const;
    std::optional<Bot> botWithId(const QUuid &id) const;

    // Adds a new bot with a fresh id; returns its row.
    int addBot(const QString &name, const QString &model, const QString &systemPrompt);
    // Adds this bot, keeping its id (a deleted bot coming back); returns its row.
    int insertBot(const Bot &bot);
    void removeRow(int row);
    int rowOfId(const QString &botId) const;
    // Edit the bot at row; false for a row outside the list. A rename may move the row.
    bool setName(int row, const QString &name) { return setData(index(row), name, NameRole); }
    bool setModel(int row, const QString &model) { return setData(index(row), model, ModelRole); }
    bool setSystemPrompt(int row, const QString &prompt)
    {
        return setData(index(row), prompt, SystemPromptRole);
    }

    // Reloads from the store, dropping unsaved edits; used once at start, when it
    // may wait for another program's lock.
    void reload();
    // Another process may have written the store: saves our edits, then reloads
    // when the stored bots differ from ours; writes the library back when the
    // store lost it.
    void syncWithStore();
    // Writes pending edits now instead of waiting for the timer; false when the
    // store could not take them (they are kept and tried again later).
    bool saveNow(BotStore::Wait wait = BotStore::Wait::Briefly);
    bool hasUnsavedChanges() const { return m_lost || !m_dirty.isEmpty() || !m_deleted.isEmpty(); }
    QString saveProblem() const { return m_saveState.message(); }
    // Why the last save failed, or nothing.
    const std::optional<StoreError> &saveFailure() const { return m_saveState.failure(); }
    // How long a failed save waits to try again, and how long a busy store may
    // last before it is told; tests shorten both.
    void setRetryTiming(std::chrono::milliseconds retryDelay, std::chrono::milliseconds busyGrace)
    {
        m_saveState.setTiming(retryDelay, busyGrace);
    }

    static constexpr int autosaveDelayMs = 400;

signals:
    void countChanged();
    void saveProblemChanged();

private:
    // Rows carry a key of ours so that a bot has an identity before its first save.
    struct Row {
        QUuid key;
        Bot bot;
    };

    void markDirty(const QUuid &rowKey);
    void keepSorted(int row);
    bool matches(const QList<Bot> &stored) const;
    void resetTo(QList<Bot> bots);
    std::optional<StoreError> writeChanges(BotStore::Wait wait);
    std::optional<StoreError> writeEverything(BotStore::Wait wait);
    void watchStore();

    const BotStore &m_store;
    QList<Row> m_rows;
    QSet<QUuid> m_dirty;
    QList<qint64> m_deleted;
    bool m_lost = false; // the store lost its file or table: everything is to be written
    LibrarySaveState m_saveState;
    QTimer m_autosave;
    QFileSystemWatcher m_watcher;
    QTimer m_storeChanged;
};
