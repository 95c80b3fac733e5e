#include "botsviewcontroller.h"
#include "botlibrarymodel.h"

#include <algorithm>

BotsViewController::BotsViewController(QObject *parent) : QObject(parent) {}

void BotsViewController::setLibrary(BotLibraryModel *library)
{
    if (library == m_library)
        return;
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
    }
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
    m_library->removeRow(m_library->rowOfId(botId));
    selectRow(0);
}

void BotsViewController::deleteBots(const QList<int> &positions)
{
    if (!canDelete())
        return;
    // Positions name rows as they were when the command was given; resolve them
    // to bots before the first removal shifts the rows.
    QList<int> rows = positions;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QStringList ids;
    for (int row : rows) {
        const QString id = idAt(row);
        if (!id.isEmpty())
            ids.append(id);
    }
    for (const QString &id : ids)
        m_library->removeRow(m_library->rowOfId(id));
}

void BotsViewController::countChanged()
{
    if (!m_selectedBotId.isEmpty() && selectedRow() < 0)
        selectRow(0);
    if (canDelete() != m_couldDelete) {
        m_couldDelete = canDelete();
        emit canDeleteChanged();
    }
}
