/*
 * Holds the bots as sorted rows in memory and keeps the store in step with them. An edit changes a
 * row, records it in m_dirty or m_deleted and starts a timer; saveNow() then writes what was
 * recorded, or the whole list while m_lost is set. A change of the file comes in through
 * syncWithStore(), which saves pending edits first and calls resetTo() only when the stored bots
 * differ. Dirty rows are tracked by key, because row numbers shift with renames, insertions and
 * removals.
 */
#include "botlibrarymodel.h"
#include "botstore.h"
#include "uuidtext.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QQmlEngine>

#include <algorithm>

namespace {
BotLibraryModel *sharedLibrary = nullptr;
} // namespace

// Keeps a reference to the store, not a copy: the store must outlive the model, whose destructor
// still writes to it.
BotLibraryModel::BotLibraryModel(const BotStore &store, QObject *parent)
    : QAbstractListModel(parent), m_store(store)
{
    m_autosave.setSingleShot(true);
    m_autosave.setInterval(autosaveDelayMs);
    connect(&m_autosave, &QTimer::timeout, this, [this] { saveNow(); });
    connect(&m_saveState, &LibrarySaveState::retryDue, this, [this] { saveNow(); });
    connect(&m_saveState, &LibrarySaveState::messageChanged, this,
            &BotLibraryModel::saveProblemChanged);
    reload();
    // Another process (a second instance, a tool) may write the same file. A
    // commit touches the file several times; one look after they settle is enough.
    m_storeChanged.setSingleShot(true);
    // Starting a running timer begins its interval anew, so the look comes 100 ms after the last
    // notice of a burst.
    m_storeChanged.setInterval(100);
    connect(&m_storeChanged, &QTimer::timeout, this, &BotLibraryModel::syncWithStore);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, &m_storeChanged,
            qOverload<>(&QTimer::start));
    watchStore();
}

BotLibraryModel::~BotLibraryModel()
{
    saveNow(BotStore::Wait::Patiently);
}

BotLibraryModel *BotLibraryModel::instance()
{
    // Made on the first call, which needs the application object to exist already for the
    // aboutToQuit connection.
    static BotLibraryModel *shared = [] {
        auto *model = new BotLibraryModel(BotStore::shared());
        // Pending edits are written before the process ends; no frame is drawn
        // any more, so it may wait for another program's lock.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, model,
                         [model] { model->saveNow(BotStore::Wait::Patiently); });
        sharedLibrary = model;
        return model;
    }();
    return shared;
}

BotLibraryModel *BotLibraryModel::existingInstance()
{
    return sharedLibrary;
}

BotLibraryModel *BotLibraryModel::create(QQmlEngine *, QJSEngine *)
{
    BotLibraryModel *shared = instance();
    // Without this the QML engine would take ownership and delete the instance that C++ callers
    // still use.
    QQmlEngine::setObjectOwnership(shared, QQmlEngine::CppOwnership);
    return shared;
}

void BotLibraryModel::reload()
{
    resetTo(m_store.fetchAll(BotStore::Wait::Patiently).value_or(QList<Bot>{}));
}

void BotLibraryModel::resetTo(QList<Bot> bots)
{
    const int before = count();
    beginResetModel();
    m_rows.clear();
    m_dirty.clear();
    m_deleted.clear();
    m_lost = false;
    // Every row gets a new key, so keys from before a reset match nothing; that is why the pending
    // sets are emptied with the rows.
    for (Bot &bot : bots)
        m_rows.append({QUuid::createUuid(), std::move(bot)});
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const Row &a, const Row &b) {
        return codePointLess(a.bot.name, b.bot.name);
    });
    endResetModel();
    if (before != count())
        emit countChanged();
}

void BotLibraryModel::watchStore()
{
    // The watch ends when the file is replaced or deleted; take it up again.
    const QString &path = m_store.path();
    if (!path.isEmpty() && !m_watcher.files().contains(path) && QFileInfo::exists(path))
        m_watcher.addPath(path);
}

void BotLibraryModel::syncWithStore()
{
    watchStore();
    // Pending edits go first because resetTo() discards them; if they cannot be saved, the stored
    // list is not even read.
    if (hasUnsavedChanges() && !saveNow())
        return;
    BotStore::Read stored = m_store.read();
    if (stored.error) {
        // The file or its table went while we run: the library is what we hold.
        // A busy store is left alone: the other writer's commit comes back here.
        if (stored.error->kind == StoreError::Kind::Missing) {
            // Makes hasUnsavedChanges() true even with no edit pending, so that saveNow() goes on
            // to write the whole library.
            m_lost = true;
            saveNow();
        }
        return;
    }
    // Our own saves come back here too; they change nothing.
    if (matches(stored.bots))
        return;
    resetTo(std::move(stored.bots));
}

// Compares by bot id, so a different order alone is no difference. The storeId counts too: a bot
// saved again under another record makes the lists differ, and the reset picks up the new number.
bool BotLibraryModel::matches(const QList<Bot> &stored) const
{
    if (stored.size() != m_rows.size())
        return false;
    return std::all_of(stored.begin(), stored.end(), [this](const Bot &bot) {
        const std::optional<Bot> ours = botWithId(bot.id);
        return ours && ours->name == bot.name && ours->model == bot.model &&
               ours->systemPrompt == bot.systemPrompt && ours->storeId == bot.storeId;
    });
}

QList<Bot> BotLibraryModel::bots() const
{
    QList<Bot> result;
    result.reserve(m_rows.size());
    for (const Row &row : m_rows)
        result.append(row.bot);
    return result;
}

std::optional<Bot> BotLibraryModel::botWithId(const QUuid &id) const
{
    for (const Row &row : m_rows) {
        if (row.bot.id == id)
            return row.bot;
    }
    return std::nullopt;
}

int BotLibraryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant BotLibraryModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Bot &bot = m_rows.at(index.row()).bot;
    switch (role) {
    case BotIdRole:
        return UuidText::toText(bot.id);
    case Qt::DisplayRole:
    case NameRole:
        return bot.name;
    case ModelRole:
        return bot.model;
    case SystemPromptRole:
        return bot.systemPrompt;
    default:
        return {};
    }
}

bool BotLibraryModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    Bot &bot = m_rows[index.row()].bot;
    QString *field = nullptr;
    switch (role) {
    case Qt::EditRole:
    case NameRole:
        field = &bot.name;
        break;
    case ModelRole:
        field = &bot.model;
        break;
    case SystemPromptRole:
        field = &bot.systemPrompt;
        break;
    default:
        return false;
    }
    const QString text = value.toString();
    if (*field == text)
        return true;
    *field = text;
    // Only a real change gets here; setting the same text again returned true above without a save
    // or a signal.
    markDirty(m_rows.at(index.row()).key);
    emit dataChanged(index, index, {role == Qt::EditRole ? int(NameRole) : role});
    // The move comes after dataChanged, since the index names the row where the bot stood before
    // it.
    if (role == NameRole || role == Qt::EditRole)
        keepSorted(index.row());
    return true;
}

Qt::ItemFlags BotLibraryModel::flags(const QModelIndex &index) const
{
    const Qt::ItemFlags base = QAbstractListModel::flags(index);
    return index.isValid() ? base | Qt::ItemIsEditable : base;
}

QHash<int, QByteArray> BotLibraryModel::roleNames() const
{
    return {{BotIdRole, "botId"},
            {NameRole, "name"},
            {ModelRole, "model"},
            {SystemPromptRole, "systemPrompt"}};
}

int BotLibraryModel::addBot(const QString &name, const QString &model, const QString &systemPrompt)
{
    return insertBot(Bot::make(name, model, systemPrompt));
}

int BotLibraryModel::insertBot(const Bot &bot)
{
    // Relies on the rows being sorted already. A name that is present goes after its equals:
    // adding "B" to A, B, B, C gives row 3.
    const auto at = std::upper_bound(
        m_rows.begin(), m_rows.end(), bot.name,
        [](const QString &n, const Row &r) { return codePointLess(n, r.bot.name); });
    const int row = int(at - m_rows.begin());
    Row added{QUuid::createUuid(), bot};
    added.bot.storeId = 0; // a new record, even for a bot that had one before
    beginInsertRows({}, row, row);
    m_rows.insert(row, added);
    endInsertRows();
    markDirty(added.key);
    emit countChanged();
    return row;
}

void BotLibraryModel::removeRow(int row)
{
    if (row < 0 || row >= count())
        return;
    const Row removed = m_rows.at(row);
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    // A removed row must not stay dirty, or hasUnsavedChanges() would report an edit that no row
    // holds. A bot with storeId 0 has no record to delete, so nothing is noted for it.
    m_dirty.remove(removed.key);
    if (removed.bot.storeId != 0)
        m_deleted.append(removed.bot.storeId);
    m_autosave.start();
    emit countChanged();
}

int BotLibraryModel::rowOfId(const QString &botId) const
{
    const std::optional<QUuid> id = UuidText::parse(botId);
    if (!id)
        return -1;
    for (int row = 0; row < count(); ++row) {
        if (m_rows.at(row).bot.id == *id)
            return row;
    }
    return -1;
}

// Each edit restarts the delay, so steady typing is saved once it has paused for autosaveDelayMs.
void BotLibraryModel::markDirty(const QUuid &rowKey)
{
    m_dirty.insert(rowKey);
    m_autosave.start();
}

void BotLibraryModel::keepSorted(int row)
{
    // Its place among the other rows: after every one whose name does not sort above it.
    const QString &name = m_rows.at(row).bot.name;
    int target = 0;
    for (int i = 0; i < count(); ++i) {
        if (i != row && !codePointLess(name, m_rows.at(i).bot.name))
            ++target;
    }
    if (target == row)
        return;
    // beginMoveRows() wants the row to insert before, counted with the moved row still in place;
    // QList::move() wants the final position. Renaming A to D in A, C, E gives target 1: the call
    // gets 2, the move gets 1, and the result is C, D, E. Moving up, both numbers are the same.
    beginMoveRows({}, row, row, {}, target > row ? target + 1 : target);
    m_rows.move(row, target);
    endMoveRows();
}

// Tries the recorded changes first and falls back to a full rebuild when the store turns out to be
// missing. m_lost stays set until a rebuild succeeds, so later attempts go straight to it.
bool BotLibraryModel::saveNow(BotStore::Wait wait)
{
    m_autosave.stop();
    if (!hasUnsavedChanges()) {
        // Clears an earlier failure too, for instance when the one unsaved bot has since been
        // removed.
        m_saveState.succeeded();
        return true;
    }
    std::optional<StoreError> error = m_lost ? writeEverything(wait) : writeChanges(wait);
    if (error && error->kind == StoreError::Kind::Missing) {
        m_lost = true;
        error = writeEverything(wait);
    }
    if (error) {
        m_saveState.failed(*error); // kept pending; tried again later and on the next edit
        return false;
    }
    m_saveState.succeeded();
    // The write may have created the file again, and a watch on the old one does not carry over.
    watchStore();
    return true;
}

std::optional<StoreError> BotLibraryModel::writeChanges(BotStore::Wait wait)
{
    QList<Bot> changed;
    QList<qsizetype> rowsOfChanged;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_dirty.contains(m_rows.at(i).key)) {
            changed.append(m_rows.at(i).bot);
            rowsOfChanged.append(i);
        }
    }
    if (std::optional<StoreError> error = m_store.write(changed, m_deleted, wait))
        return error;
    // The copies carry the record numbers after the write. Without taking them over, a new bot
    // would keep storeId 0: its removal would not reach the store, and matches() would take our
    // own save for a foreign change.
    for (qsizetype i = 0; i < changed.size(); ++i)
        m_rows[rowsOfChanged.at(i)].bot.storeId = changed.at(i).storeId;
    m_dirty.clear();
    m_deleted.clear();
    return std::nullopt;
}

// Copies and rows share the same order, so index i means the same bot in both. Noted deletions can
// be dropped afterwards, as removed bots are not in the list handed over. On an error everything
// pending is left as it was.
std::optional<StoreError> BotLibraryModel::writeEverything(BotStore::Wait wait)
{
    QList<Bot> all = bots();
    if (std::optional<StoreError> error = m_store.rebuild(all, wait))
        return error;
    for (qsizetype i = 0; i < all.size(); ++i)
        m_rows[i].bot.storeId = all.at(i).storeId;
    m_dirty.clear();
    m_deleted.clear();
    m_lost = false;
    return std::nullopt;
}
