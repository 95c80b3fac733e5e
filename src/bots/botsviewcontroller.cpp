/*
 * Carries out the bots window's commands on a BotLibraryModel and keeps a selection by bot id.
 * Commands find a bot's row from its id when they need it, and the model's signals tell this
 * object when the row or the number of bots changed. Deleted bots are kept in batches, one per
 * command, and undoDelete takes back the newest first.
 */
#include "botsviewcontroller.h"
#include "botlibrarymodel.h"
#include "uuidtext.h"

#include <algorithm>

BotsViewController::BotsViewController(QObject *parent) : QObject(parent) {}

void BotsViewController::setLibrary(BotLibraryModel *library)
{
    if (library == m_library)
        return;
    // Without this the former library would go on moving the selection and the delete state here.
    if (m_library)
        disconnect(m_library, nullptr, this, nullptr);
    m_library = library;
    if (m_library) {
        connect(m_library, &BotLibraryModel::countChanged, this, &BotsViewController::countChanged);
        // Rows move when bots are renamed, added or removed; the selected id stays.
        const auto rowMoved = [this] { emit selectedRowChanged(); };
        connect(m_library, &QAbstractItemModel::rowsInserted, this, rowMoved);
        connect(m_library, &QAbstractItemModel::rowsRemoved, this, rowMoved);
        connect(m_library, &QAbstractItemModel::rowsMoved, this, rowMoved);
        connect(m_library, &QAbstractItemModel::modelReset, this, rowMoved);
        // A reload from the store may drop the selected bot without changing the count.
        connect(m_library, &QAbstractItemModel::modelReset, this,
                &BotsViewController::countChanged);
    }
    // Sets the value that countChanged compares with, so its next signal is measured against the
    // new library.
    m_couldDelete = canDelete();
    emit libraryChanged();
    emit selectedRowChanged();
    emit canDeleteChanged();
}

void BotsViewController::setSelectedBotId(const QString &botId)
{
    if (botId == m_selectedBotId)
        return;
    m_selectedBotId = botId;
    emit selectionChanged();
    emit selectedRowChanged();
}

int BotsViewController::selectedRow() const
{
    return m_library && !m_selectedBotId.isEmpty() ? m_library->rowOfId(m_selectedBotId) : -1;
}

bool BotsViewController::canDelete() const
{
    return m_library && m_library->count() > 1;
}

QString BotsViewController::idAt(int row) const
{
    if (!m_library || row < 0 || row >= m_library->count())
        return {};
    return m_library->index(row).data(BotLibraryModel::BotIdRole).toString();
}

// A row outside the list gives an empty id, which clears the selection.
void BotsViewController::selectRow(int row)
{
    setSelectedBotId(idAt(row));
}

void BotsViewController::viewShown()
{
    if (m_selectedBotId.isEmpty())
        selectRow(0);
}

void BotsViewController::addBot()
{
    if (!m_library)
        return;
    selectRow(m_library->addBot(tr("New Bot"), QString::fromUtf16(Bot::defaultModel),
                                QString::fromUtf16(Bot::defaultSystemPrompt)));
}

void BotsViewController::duplicateBot(const QString &botId)
{
    const int row = m_library ? m_library->rowOfId(botId) : -1;
    if (row < 0)
        return;
    // This index holds only until the rows change. The three texts are read from it as arguments,
    // before addBot runs.
    const QModelIndex source = m_library->index(row);
    selectRow(
        m_library->addBot(tr("%1 Copy").arg(source.data(BotLibraryModel::NameRole).toString()),
                          source.data(BotLibraryModel::ModelRole).toString(),
                          source.data(BotLibraryModel::SystemPromptRole).toString()));
}

void BotsViewController::deleteBot(const QString &botId)
{
    if (!canDelete())
        return;
    if (m_library->rowOfId(botId) < 0)
        return;
    // The bot's existence was checked above, so an unknown id leaves the selection as it is.
    remove({botId});
    selectRow(0);
}

void BotsViewController::deleteListedBots(const QStringList &botIds)
{
    if (!canDelete())
        return;
    remove(botIds);
}

void BotsViewController::remove(const QStringList &botIds)
{
    QList<Bot> removed;
    for (const QString &id : botIds) {
        const std::optional<QUuid> uuid = UuidText::parse(id);
        const std::optional<Bot> bot = uuid ? m_library->botWithId(*uuid) : std::nullopt;
        if (!bot)
            continue;
        removed.append(*bot);
        // The row is looked up again for each bot because a removal shifts those below it:
        // removing rows 1 and 2 by their old numbers would take rows 1 and 3.
        m_library->removeRow(m_library->rowOfId(id));
    }
    if (removed.isEmpty())
        return;
    m_deletedBatches.append(removed);
    // Only the step from no batch to one changes canUndoDelete.
    if (m_deletedBatches.size() == 1)
        emit canUndoDeleteChanged();
}

void BotsViewController::undoDelete()
{
    if (!m_library || m_deletedBatches.isEmpty())
        return;
    // A batch is never empty, because remove stores none without a bot; constFirst below relies on
    // that.
    const QList<Bot> batch = m_deletedBatches.takeLast();
    if (m_deletedBatches.isEmpty())
        emit canUndoDeleteChanged();
    for (const Bot &bot : batch) {
        // Back under its own id, so documents that name it find it again.
        if (m_library->botWithId(bot.id))
            continue;
        m_library->insertBot(bot);
    }
    setSelectedBotId(UuidText::toText(batch.constFirst().id));
}

// Repairs the selection after bots came or went. deleteListedBots chooses no new bot itself and
// leaves that to this step.
void BotsViewController::countChanged()
{
    if (!m_selectedBotId.isEmpty() && selectedRow() < 0)
        selectRow(0);
    // Signals only when the limit of two bots is crossed: going from 3 to 2 is silent, from 2 to 1
    // is told.
    if (canDelete() != m_couldDelete) {
        m_couldDelete = canDelete();
        emit canDeleteChanged();
    }
}
