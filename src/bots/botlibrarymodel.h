#pragma once

#include "bot.h"

#include <QAbstractListModel>
#include <QFileSystemWatcher>
#include <QSet>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <optional>

class BotStore;
class QQmlEngine;
class QJSEngine;

// The windows' live view of the library: every bot, sorted by plain code-point
// order of its name, edited in place. Edits reach the store by themselves soon
// after they are made, and every view of the model sees them at once.
class BotLibraryModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int count READ count NOTIFY countChanged)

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

    // Reloads from the store, dropping unsaved edits; used once at start.
    void reload();
    // Another process may have written the store: saves our edits, then reloads
    // when the stored bots differ from ours.
    void syncWithStore();
    // Writes pending edits now instead of waiting for the timer.
    bool saveNow();
    bool hasUnsavedChanges() const { return !m_dirty.isEmpty() || !m_deleted.isEmpty(); }

    static constexpr int autosaveDelayMs = 400;

signals:
    void countChanged();

private:
    // Rows carry a key of ours so that a bot has an identity before its first save.
    struct Row {
        QUuid key;
        Bot bot;
    };

    void markDirty(const QUuid &rowKey);
    void keepSorted(int row);
    bool matches(const QList<Bot> &stored) const;

    const BotStore &m_store;
    QList<Row> m_rows;
    QSet<QUuid> m_dirty;
    QList<qint64> m_deleted;
    QTimer m_autosave;
    QFileSystemWatcher m_watcher;
    QTimer m_storeChanged;
};
