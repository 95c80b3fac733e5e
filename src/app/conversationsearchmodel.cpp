/*
 * Runs a search on worker threads and turns its results into list rows on the thread this object
 * lives in. A changed query, word option or folder list leads to start, which empties the rows and
 * launches a run; a file's result is queued back to take, and the end of the run to finish. Both
 * compare a generation number, so results of a replaced search still waiting in the event queue
 * are dropped. m_groups and m_firstRows must change together, because rowAt uses the pair to map a
 * row to its file and hit.
 */
#include "conversationsearchmodel.h"
#include "confaboapp.h"
#include "documentsession.h"
#include "preferences.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>

#include <algorithm>

ConversationSearchModel::ConversationSearchModel(QObject *parent)
    : QAbstractListModel(parent), m_firstRows{0}
{
    // take starts this timer only while it is idle, so a stream of results gives at most one
    // progressChanged per 100 ms.
    m_progress.setInterval(100);
    m_progress.setSingleShot(true);
    connect(&m_progress, &QTimer::timeout, this, &ConversationSearchModel::progressChanged);
    connect(Preferences::instance(), &Preferences::searchFoldersChanged, this, [this] {
        emit foldersChanged();
        start();
    });
    // Recent files change what offeredFolders returns; the results shown stay until the next
    // search.
    if (ConfaboApp *app = ConfaboApp::instance())
        connect(app, &ConfaboApp::recentFilesChanged, this,
                &ConversationSearchModel::foldersChanged);
}

ConversationSearchModel::~ConversationSearchModel()
{
    // The workers post their results to this object: none may outlive it.
    if (m_cancel)
        *m_cancel = true;
    m_pool.waitForDone();
}

void ConversationSearchModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    start();
}

void ConversationSearchModel::setWholeWord(bool wholeWord)
{
    if (wholeWord == m_wholeWord)
        return;
    m_wholeWord = wholeWord;
    emit wholeWordChanged();
    start();
}

QStringList ConversationSearchModel::folders() const
{
    return Preferences::instance()->searchFolders();
}

QStringList ConversationSearchModel::offeredFolders() const
{
    QStringList offered;
    const QStringList chosen = folders();
    const QStringList recent =
        ConfaboApp::instance() ? ConfaboApp::instance()->recentFiles() : QStringList();
    for (const QString &file : recent) {
        const QString folder = QFileInfo(file).absolutePath();
        if (!chosen.contains(folder) && !offered.contains(folder))
            offered.append(folder);
    }
    return offered;
}

void ConversationSearchModel::addFolder(const QString &pathOrUrl)
{
    const QUrl url(pathOrUrl);
    // Cleaning turns /a/b/ into /a/b, so the duplicate check below treats both spellings as one
    // folder.
    const QString folder = QDir::cleanPath(url.isLocalFile() ? url.toLocalFile() : pathOrUrl);
    QStringList chosen = folders();
    if (folder.isEmpty() || chosen.contains(folder))
        return;
    chosen.append(folder);
    Preferences::instance()->setSearchFolders(chosen);
}

void ConversationSearchModel::removeFolder(const QString &folder)
{
    QStringList chosen = folders();
    if (chosen.removeAll(folder) > 0)
        Preferences::instance()->setSearchFolders(chosen);
}

void ConversationSearchModel::refresh()
{
    start();
}

void ConversationSearchModel::start()
{
    // The earlier run holds its own share of this flag, so it still sees the cancel after m_cancel
    // is replaced or reset below.
    if (m_cancel)
        *m_cancel = true;
    const quint64 generation = ++m_generation;
    beginResetModel();
    m_groups.clear();
    m_firstRows = {0};
    endResetModel();
    m_searchedFiles = m_matchingFiles = m_hitCount = 0;
    emit progressChanged();
    // The old run's finish is ignored once the generation has moved on, so busy has to be cleared
    // here.
    if (m_query.isEmpty()) {
        m_cancel.reset();
        setBusy(false);
        return;
    }
    SearchRequest request;
    request.query = m_query;
    request.wholeWord = m_wholeWord;
    request.folders = folders();
    if (ConfaboApp *app = ConfaboApp::instance()) {
        request.files = app->recentFiles();
        // An open conversation is searched as it stands in its window.
        for (const DocumentSession *session : app->sessions()) {
            // The canonical path is empty when the file no longer exists, and such a conversation
            // gets no entry. Transcripts are gathered before the run starts, so the workers need
            // not touch the sessions.
            const QString path = QFileInfo(session->filePath()).canonicalFilePath();
            if (!session->filePath().isEmpty() && !path.isEmpty())
                request.openTranscripts.insert(path, session->document()->messages());
        }
    }
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    setBusy(true);
    m_pool.start([this, request = std::move(request), cancel = m_cancel, generation] {
        ConversationSearch::run(
            request, *cancel,
            [this, generation](SearchFileResult result) {
                // The callback may run on a worker; queuing moves the change to this object's
                // thread, where the model may be altered.
                QMetaObject::invokeMethod(
                    this,
                    [this, generation, result = std::move(result)]() mutable {
                        take(generation, std::move(result));
                    },
                    Qt::QueuedConnection);
            },
            &m_pool);
        QMetaObject::invokeMethod(
            this, [this, generation] { finish(generation); }, Qt::QueuedConnection);
    });
}

// With 3 hits kept out of 5 found there is a file row, 3 hit rows and a row for the rest, 5 in
// all. A file with a problem has its file row and the reason.
int ConversationSearchModel::rowsOf(const SearchFileResult &result)
{
    if (!result.problem.isEmpty())
        return 2;
    return 1 + int(result.hits.size()) + (result.hitCount > result.hits.size() ? 1 : 0);
}

// Finds the last group that starts at or before the row. With m_firstRows {0, 5, 7}, row 4 gives
// group 0 at offset 4, and row 5 gives group 1 at offset 0, its file row. The row must be below
// rowCount, or the closing entry would be taken for a group.
ConversationSearchModel::Row ConversationSearchModel::rowAt(int row) const
{
    const int group = int(std::upper_bound(m_firstRows.cbegin(), m_firstRows.cend(), row) -
                          m_firstRows.cbegin()) -
                      1;
    const int offset = row - m_firstRows[group];
    const SearchFileResult &result = m_groups[group];
    if (offset == 0)
        return {group, -1, FileRow};
    if (!result.problem.isEmpty())
        return {group, -1, ProblemRow};
    if (offset <= result.hits.size())
        return {group, offset - 1, HitRow};
    return {group, -1, MoreRow};
}

void ConversationSearchModel::take(quint64 generation, SearchFileResult result)
{
    if (generation != m_generation)
        return; // an older query's
    ++m_searchedFiles;
    if (!m_progress.isActive())
        m_progress.start();
    if (result.hits.isEmpty() && result.problem.isEmpty())
        return;
    // Newest first; files that could not be read after every other.
    const auto later = [&](const SearchFileResult &group) {
        if (group.problem.isEmpty() != result.problem.isEmpty())
            return !group.problem.isEmpty();
        // Strictly older, so a file with an equal time goes after those already listed.
        return group.modified < result.modified;
    };
    const int group =
        int(std::find_if(m_groups.cbegin(), m_groups.cend(), later) - m_groups.cbegin());
    const int first = m_firstRows[group];
    const int count = rowsOf(result);
    m_hitCount += result.hitCount;
    if (result.hitCount > 0)
        ++m_matchingFiles;
    beginInsertRows({}, first, first + count - 1);
    m_groups.insert(group, std::move(result));
    // The new group's end goes in as the next start, and the later starts move down. Inserting 3
    // rows as group 1 into {0, 5, 7} gives {0, 5, 8, 7}, then {0, 5, 8, 10}.
    m_firstRows.insert(group + 1, first + count);
    for (qsizetype i = group + 2; i < m_firstRows.size(); ++i)
        m_firstRows[i] += count;
    endInsertRows();
}

void ConversationSearchModel::finish(quint64 generation)
{
    if (generation != m_generation)
        return;
    // The final counts go out at once instead of waiting for the timer.
    m_progress.stop();
    emit progressChanged();
    setBusy(false);
}

void ConversationSearchModel::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void ConversationSearchModel::open(int row) const
{
    if (row < 0 || row >= rowCount() || !ConfaboApp::instance())
        return;
    const Row at = rowAt(row);
    const SearchFileResult &group = m_groups[at.group];
    if (at.kind == HitRow) {
        const SearchHit &hit = group.hits[at.hit];
        // m_query still belongs to these rows, because setQuery clears them through start.
        ConfaboApp::instance()->showFoundText(group.path, m_query, hit.messageIndex,
                                              hit.occurrence);
    } else if (at.kind != ProblemRow) {
        ConfaboApp::instance()->openFiles({group.path});
    }
}

int ConversationSearchModel::nextOpenable(int row, int step) const
{
    // Stops on hit rows only, passing over file rows although open accepts them. From -1 with step
    // 1, row 0 is the first one tested.
    for (int next = row + step; next >= 0 && next < rowCount(); next += step) {
        if (rowAt(next).kind == HitRow)
            return next;
    }
    return row;
}

int ConversationSearchModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_firstRows.last();
}

QVariant ConversationSearchModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row row = rowAt(index.row());
    const SearchFileResult &group = m_groups[row.group];
    switch (role) {
    case KindRole:
        return row.kind;
    case FileNameRole:
        return QFileInfo(group.path).fileName();
    case FolderRole:
        return QDir::toNativeSeparators(QFileInfo(group.path).absolutePath());
    case DateRole:
        return group.modified.isValid()
                   ? QLocale().toString(group.modified.toLocalTime(), QLocale::ShortFormat)
                   : QString();
    case MessageRoleRole:
        return row.kind == HitRow ? group.hits[row.hit].role : QString();
    case ContextRole: {
        if (row.kind != HitRow)
            return QString();
        // The offsets count unescaped characters, so the text is cut first and each piece escaped
        // alone. In "x & cat" the match starts at 4, but escaping the whole text first would move
        // it to 8.
        const SearchHit &hit = group.hits[row.hit];
        return hit.context.left(hit.matchStart).toHtmlEscaped() + QStringLiteral("<b>") +
               hit.context.mid(hit.matchStart, hit.matchLength).toHtmlEscaped() +
               QStringLiteral("</b>") +
               hit.context.mid(hit.matchStart + hit.matchLength).toHtmlEscaped();
    }
    case DetailRole:
        if (row.kind == ProblemRow)
            return group.problem;
        if (row.kind == MoreRow) {
            const int more = group.hitCount - int(group.hits.size());
            return more == 1 ? tr("1 more match in this file")
                             : tr("%1 more matches in this file").arg(more);
        }
        return QString();
    }
    return {};
}

QHash<int, QByteArray> ConversationSearchModel::roleNames() const
{
    return {{KindRole, "kind"},    {FileNameRole, "fileName"},       {FolderRole, "folder"},
            {DateRole, "date"},    {MessageRoleRole, "messageRole"}, {ContextRole, "context"},
            {DetailRole, "detail"}};
}
