/*
 * Keeps one conversation in step with its file, or with a recovery copy while the file cannot take
 * it. Edits start a timer that leads to one background write at a time, and
 * backgroundWriteFinished takes the result in: the stamp of the file and the revision saved.
 * Watcher signals go through a second timer to checkDisk, which compares the disk with that stamp
 * and then reloads, follows a rename or raises a notice. Closing is a chain of questions sent as
 * signals; the answers stay in flags that the next attempt to close reads.
 */
#include "documentsession.h"

#include "atomicwrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThreadPool>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Watchers report a save in several steps (an editor's rename, then its write):
// the file is looked at once they have settled.
constexpr int diskCheckDelayMs = 150;

} // namespace

// Connects the signals but watches no file yet: adoptFile starts that, once there is a stamp to
// compare the disk with.
DocumentSession::DocumentSession(ConfaboDocument document, QString filePath, QString recoveryPath,
                                 int untitledNumber, QObject *parent)
    : QObject(parent), m_document(new LiveDocument(std::move(document), this)),
      m_filePath(std::move(filePath)), m_recoveryPath(std::move(recoveryPath)),
      m_untitledNumber(untitledNumber)
{
    // Each start begins the countdown anew, so a run of edits ends in one write, autosaveDelayMs
    // after the last of them.
    m_autosave.setSingleShot(true);
    m_autosave.setInterval(autosaveDelayMs);
    connect(&m_autosave, &QTimer::timeout, this, &DocumentSession::startBackgroundWrite);
    connect(&m_write, &QFutureWatcher<WriteJob>::finished, this,
            &DocumentSession::backgroundWriteFinished);
    m_diskCheck.setSingleShot(true);
    m_diskCheck.setInterval(diskCheckDelayMs);
    connect(&m_diskCheck, &QTimer::timeout, this, &DocumentSession::checkDisk);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, &m_diskCheck,
            qOverload<>(&QTimer::start));
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_diskCheck,
            qOverload<>(&QTimer::start));
    connect(m_document, &LiveDocument::changed, this, &DocumentSession::scheduleWrite);
    connect(m_document, &LiveDocument::editedChanged, this, &DocumentSession::announceTitle);
    // A reply cost money and time: keep it on disk at once.
    connect(m_document, &LiveDocument::responseAppended, this,
            &DocumentSession::startBackgroundWrite);
    connect(m_document, &LiveDocument::pendingRequestsChanged, this,
            &DocumentSession::trackRequests);
    announceTitle(); // nothing listens yet: takes what is shown at first
}

DocumentSession::~DocumentSession()
{
    finishWrites();
    if (m_pathHandle >= 0)
        ::close(m_pathHandle);
}

// The stamp stands for the file as last read or written. While it is null, background writes and
// save() go ahead without comparing the disk first.
void DocumentSession::adoptFile(const FileStamp &stamp)
{
    m_stamp = stamp;
    watchFile();
}

void DocumentSession::openedAsText(const QString &damage)
{
    m_openedAsText = true;
    m_damage = damage;
    // Nothing is written over it, so there is nothing to watch for.
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    announceTitle();
    emit fileNoticeChanged();
}

// Compares stamps rather than path names, so another name for the same file can match. The file
// now at m_filePath is tried too, because it may have been replaced since the stamp was taken.
bool DocumentSession::isFile(const QString &path) const
{
    const std::optional<FileStamp> other = FileStamp::of(path);
    if (!other)
        return false;
    if (m_stamp.sameFile(*other))
        return true;
    const std::optional<FileStamp> mine = FileStamp::of(m_filePath);
    return mine && mine->sameFile(*other);
}

// The session's own file does not count, so saving over it stays possible. Without an
// m_openElsewhere callback the answer is false.
bool DocumentSession::isOpenElsewhere(const QString &pathOrUrl) const
{
    const QString path = localPath(pathOrUrl);
    return !path.isEmpty() && !isFile(path) && m_openElsewhere && m_openElsewhere(path);
}

// The gate for automatic writes: in any disk state but InStep, writeTarget turns from the file to
// the recovery copy.
bool DocumentSession::writesToFile() const
{
    return !m_filePath.isEmpty() && !m_openedAsText && m_disk == InStep;
}

// One notice at a time, in order of weight: being opened as text hides the disk state, and a past
// reload shows only when nothing else is wrong.
DocumentSession::FileNotice DocumentSession::fileNotice() const
{
    if (m_openedAsText)
        return OpenedAsText;
    if (m_disk == Changed)
        return ChangedOnDisk;
    if (m_disk == Missing)
        return Deleted;
    return m_reloaded ? Reloaded : NoNotice;
}

QString DocumentSession::fileNoticeText() const
{
    switch (fileNotice()) {
    case NoNotice:
        return {};
    case Reloaded:
        return tr("Reloaded: the file was changed by another program");
    case ChangedOnDisk:
        return tr("The file changed on disk");
    case Deleted:
        return tr("The file was deleted. Nothing is saved until you choose Save.");
    case OpenedAsText:
        return m_damage.isEmpty()
                   ? tr("This file isn’t a conversation; it was opened as text. Saving asks "
                        "for a new name and leaves the file as it is.")
                   : tr("This conversation file is damaged (%1); it was opened as text. Saving "
                        "asks for a new name and leaves the file as it is.")
                         .arg(m_damage);
    }
    return {};
}

// Proposes a name beside the file that is not taken. For "a.b.txt" the stem is "a.b"; if that name
// with the conversation suffix exists, "a.b 2" is tried, then "a.b 3".
QUrl DocumentSession::suggestedSaveUrl() const
{
    if (m_filePath.isEmpty())
        return {};
    const QFileInfo file(m_filePath);
    const QString stem = file.path() + QLatin1Char('/') + file.completeBaseName();
    const QString suffix = QStringLiteral(".") + QStringView(confaboFileSuffix).toString();
    QString candidate = stem + suffix;
    for (int number = 2; QFileInfo::exists(candidate); ++number)
        candidate = stem + QStringLiteral(" %1").arg(number) + suffix;
    return QUrl::fromLocalFile(candidate);
}

void DocumentSession::setDiskState(DiskState state)
{
    if (state == m_disk)
        return;
    m_disk = state;
    // Otherwise an old reload notice would come back once the file is in step again.
    if (state != InStep)
        m_reloaded = false;
    emit fileNoticeChanged();
}

// Only the reload notice can be dismissed; the others describe a state that lasts until it is
// resolved.
void DocumentSession::dismissNotice()
{
    if (!std::exchange(m_reloaded, false))
        return;
    emit fileNoticeChanged();
}

void DocumentSession::watchFile()
{
    if (m_filePath.isEmpty() || m_openedAsText)
        return;
    // A watch follows an inode: after a save by rename the file is a new one.
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    m_watcher.addPath(m_filePath);
    // The folder is watched as well, because the watcher drops a file that is removed or renamed.
    // A new file at the same path then shows up through the folder.
    const QString folder = QFileInfo(m_filePath).absolutePath();
    if (!m_watcher.directories().contains(folder)) {
        if (!m_watcher.directories().isEmpty())
            m_watcher.removePaths(m_watcher.directories());
        m_watcher.addPath(folder);
    }
    // After a save by rename the old handle is the last hold on the replaced file:
    // closing it frees that file's blocks, tens of milliseconds for a long one.
    if (const int old = std::exchange(m_pathHandle, -1); old >= 0)
        QThreadPool::globalInstance()->start([old] { ::close(old); });
    // O_PATH holds on to the file itself without opening its contents, and the hold survives a
    // rename. followRename uses it to learn the file's present name.
    m_pathHandle = ::open(QFile::encodeName(m_filePath).constData(), O_PATH | O_CLOEXEC);
}

// Asks /proc what the held file is called now: after a move from a.confabo to b.confabo the link
// names b.confabo. The stamp must match the file found there, which rules out a deleted file,
// whose link names no existing path.
bool DocumentSession::followRename()
{
    if (m_pathHandle < 0)
        return false;
    const QString link = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(m_pathHandle));
    const std::optional<FileStamp> there = FileStamp::of(link);
    if (link.isEmpty() || !there || !there->sameFile(m_stamp) || link == m_filePath)
        return false;
    // The path changes first, since both watchFile and announceTitle read it.
    const QString from = std::exchange(m_filePath, link);
    watchFile();
    announceTitle();
    emit fileMoved(from, link);
    return true;
}

// Signals only prompt a look; the comparison with m_stamp decides. A signal caused by our own save
// therefore ends in FileChange::None.
void DocumentSession::checkDisk()
{
    if (m_filePath.isEmpty() || m_openedAsText || m_discarded)
        return;
    // Our own write is under way (or done, but not taken in yet): the file is
    // looked at once it is.
    if (m_writing) {
        m_checkAfterWrite = true;
        return;
    }
    switch (compareWithDisk(m_filePath, m_stamp)) {
    case FileChange::None:
        // The same contents may have come back after a deletion or a replacement, which ended the
        // watch, so it is set again.
        if (!m_watcher.files().contains(m_filePath) || m_disk == Missing)
            watchFile();
        setDiskState(InStep);
        return;
    case FileChange::Missing:
        if (followRename()) {
            setDiskState(InStep);
            // While the file was missing, edits could go only to the recovery copy; now they can
            // go to the file under its new name.
            scheduleWrite();
        } else {
            setDiskState(Missing);
        }
        return;
    case FileChange::Changed:
        watchFile();
        // The question is already open, and further changes on disk do not alter it.
        if (m_disk == Changed)
            return;
        // A reload would throw away the edits, or the conversation that a pending reply belongs
        // to, so the person has to choose.
        if (isEdited() || m_document->hasPendingRequests()) {
            setDiskState(Changed);
            return;
        }
        reloadFromDisk();
        // reloadFromDisk leaves the state at Changed when the file no longer reads as a
        // conversation; then nothing was reloaded and no such notice is due.
        if (m_disk == InStep) {
            m_reloaded = true;
            emit fileNoticeChanged();
        }
        return;
    }
}

void DocumentSession::reloadFromDisk()
{
    finishWrites();
    DocumentReadResult read = ConfaboDocument::readFile(m_filePath, {});
    if (!read.document || read.readAsText) {
        // Not a conversation now: keep what is here and ask.
        setDiskState(Changed);
        return;
    }
    m_autosave.stop();
    // The stamp comes with the contents just read, so a later change by another program still
    // differs from it.
    m_stamp = read.stamp;
    watchFile();
    m_document->replaceValue(std::move(*read.document));
    dropRecoveryCopy();
    setDiskState(InStep);
    emit fileNoticeChanged();
}

// Accepts the file now on disk, hash included, as the known one, so that the check before the
// write lets it be replaced. If it changes once more before that check, the write is still held
// back.
void DocumentSession::keepMine()
{
    std::optional<FileStamp> now = FileStamp::of(m_filePath);
    if (now) {
        now->hash = FileStamp::hashOfFile(m_filePath);
        m_stamp = *now;
    }
    setDiskState(InStep);
    // The text here differs from the file even when nothing was edited since the last save, so it
    // has to count as unsaved.
    m_document->markEdited();
    startBackgroundWrite();
}

void DocumentSession::dropRecoveryCopy() const
{
    if (!m_recoveryPath.isEmpty())
        QFile::remove(m_recoveryPath);
}

QString DocumentSession::displayName() const
{
    if (!m_filePath.isEmpty())
        return QFileInfo(m_filePath).fileName();
    // Numbers 0 and 1 give plain "Untitled"; 2 gives "Untitled 2".
    return m_untitledNumber <= 1 ? tr("Untitled") : tr("Untitled %1").arg(m_untitledNumber);
}

void DocumentSession::setOrigin(const QString &documentName)
{
    m_origin = documentName;
    announceTitle();
}

QString DocumentSession::windowTitle() const
{
    QString name = displayName();
    if (m_filePath.isEmpty() && !m_origin.isEmpty())
        //: A new conversation taken from another one, until it is saved: "Untitled (from
        //: a.confabo)".
        name = tr("%1 (from %2)").arg(name, m_origin);
    return isEdited() ? QStringLiteral("*") + name : name;
}

// Works out everything the window shows, stores it, and then signals only what differs from the
// last time. It can be called after any change, and a listener that reads m_shown finds the new
// values in place.
void DocumentSession::announceTitle()
{
    const Shown before = std::exchange(
        m_shown, {m_filePath, displayName(), windowTitle(), isEdited(), needsSaveAs()});
    if (m_shown.filePath != before.filePath)
        emit filePathChanged();
    if (m_shown.displayName != before.displayName)
        emit displayNameChanged();
    if (m_shown.edited != before.edited)
        emit editedChanged();
    if (m_shown.windowTitle != before.windowTitle)
        emit windowTitleChanged();
    if (m_shown.needsSaveAs != before.needsSaveAs)
        emit needsSaveAsChanged();
}

// True when closing would lose text that no automatic save can put in a file. Edits to a file that
// can still be written are left to closeStep's SaveFirst.
bool DocumentSession::needsClosePrompt() const
{
    if (m_discarded || m_closeWithoutSaving)
        return false;
    if (m_filePath.isEmpty())
        return !m_document->messages().isEmpty();
    // A file read as text, or deleted meanwhile, holds none of the changes.
    return (m_openedAsText || m_disk == Missing) && isEdited();
}

// The reply is asked about first: until it arrives or is dropped, it is not settled what there is
// to save.
DocumentSession::CloseStep DocumentSession::closeStep() const
{
    if (m_document->hasPendingRequests() && !m_replyDropped)
        return AskAboutReply;
    if (needsClosePrompt())
        return AskAboutSaving;
    if (!m_filePath.isEmpty() && isEdited() && !m_closeWithoutSaving && !m_discarded)
        return m_disk == Changed ? AskAboutFile : SaveFirst;
    return CloseNow;
}

bool DocumentSession::tryClose()
{
    if (!readyToClose())
        return false;
    if (m_closeWithoutSaving)
        discard();
    emit closeAccepted();
    return true;
}

// Without this, an answer given for a close that was called off would be applied to the next one
// unasked.
void DocumentSession::forgetCloseAnswers()
{
    m_closeWithoutSaving = false;
    m_replyDropped = false;
    m_closeWhenReplied = false;
    m_closeAfterSave = false;
}

// Takes the close one step further. False means it stops here, either waiting for a reply or after
// a signal that puts a question to the person.
bool DocumentSession::readyToClose()
{
    // Waiting for the reply, as the person chose: its arrival moves the close on.
    if (m_closeWhenReplied && m_document->hasPendingRequests())
        return false;
    switch (closeStep()) {
    case AskAboutReply:
        emit replyDecisionNeeded();
        return false;
    case AskAboutSaving:
        emit saveDecisionNeeded();
        return false;
    case SaveFirst:
        // A failed write never traps the window: the person decides.
        if (!save()) {
            // save() also fails when its own look at the disk finds another program's change. That
            // sets no save error, so the message is chosen by the disk state.
            emit fileDecisionNeeded(m_disk == Changed ? tr("The file changed on disk.")
                                                      : m_saveError);
            return false;
        }
        break;
    case AskAboutFile:
        emit fileDecisionNeeded(tr("The file changed on disk."));
        return false;
    case CloseNow:
        break;
    }
    return true;
}

void DocumentSession::closeWithoutReply()
{
    dropReply();
    emit closeRequested();
}

void DocumentSession::closeWithoutSaving()
{
    // Carried out when the window goes: a quit cancelled later keeps the document.
    m_closeWithoutSaving = true;
    emit closeRequested();
}

void DocumentSession::saveThenClose()
{
    // A deleted file is written again where it was.
    if (m_disk == Missing && !m_openedAsText && !m_filePath.isEmpty() && save()) {
        emit closeRequested();
        return;
    }
    // Set before the signal, because saveAs and saveAsCancelled take the flag back to decide
    // whether the close goes on or is called off.
    m_closeAfterSave = true;
    emit saveLocationNeeded();
}

void DocumentSession::cancelClose()
{
    m_closeAfterSave = false;
    emit closeCancelled();
}

void DocumentSession::saveAsCancelled()
{
    if (std::exchange(m_closeAfterSave, false))
        emit closeCancelled();
}

void DocumentSession::closeWhenReplied()
{
    // The reply may have arrived while the question was open. Then there is nothing to wait for,
    // and the close goes on from the event loop.
    m_closeWhenReplied = m_document->hasPendingRequests();
    if (!m_closeWhenReplied)
        QMetaObject::invokeMethod(this, &DocumentSession::closeRequested, Qt::QueuedConnection);
}

void DocumentSession::dropReply()
{
    m_replyDropped = true;
    m_closeWhenReplied = false;
}

void DocumentSession::trackRequests()
{
    // A new request, or the end of the one the choice was about: the next close asks again.
    m_replyDropped = false;
    if (m_document->hasPendingRequests() || !m_closeWhenReplied)
        return;
    m_closeWhenReplied = false;
    // From the event loop: the request's completion is still on the stack.
    QMetaObject::invokeMethod(this, &DocumentSession::closeRequested, Qt::QueuedConnection);
}

// Stops edits, replies and disk events from driving the session. The connection from m_write
// stays, so a write under way can still be taken in.
void DocumentSession::detach()
{
    m_document->disconnect(this);
    m_autosave.stop();
    m_diskCheck.stop();
    m_watcher.disconnect(this);
    m_closeWhenReplied = false;
}

// An empty path means there is nothing to write now; scheduleWrite and startBackgroundWrite both
// stop on it.
QString DocumentSession::writeTarget() const
{
    if (m_discarded)
        return {};
    if (writesToFile())
        return m_filePath;
    // An untitled document is kept only once it holds something worth recovering;
    // one whose file cannot take it, once it holds changes.
    if (m_filePath.isEmpty())
        return m_document->messages().isEmpty() ? QString() : m_recoveryPath;
    return isEdited() ? m_recoveryPath : QString();
}

void DocumentSession::scheduleWrite()
{
    if (!writeTarget().isEmpty())
        m_autosave.start();
}

void DocumentSession::startBackgroundWrite()
{
    m_autosave.stop();
    const QString target = writeTarget();
    if (target.isEmpty())
        return;
    // One write at a time. Requests made meanwhile collapse into a single flag, so ten of them
    // lead to one more write, with the value of that later moment.
    if (m_writing) {
        m_writeAgain = true;
        return;
    }
    m_writing = true;
    // Noted together with the value. If revision 7 is being written and edits reach 9, only 7 is
    // marked as saved and another write follows.
    m_writingRevision = m_document->revision();
    m_writingPath = target;
    // The value is copied cheaply (shared text); encoding and writing run off the UI thread.
    const ConfaboDocument value = m_document->value();
    // Over the document's file only while it is the one last read or written.
    const bool check = target == m_filePath && !m_stamp.isNull();
    const FileStamp known = m_stamp;
    // The job holds copies only and does not touch the session, which may change on the UI thread
    // meanwhile.
    m_write.setFuture(QtConcurrent::run([value, target, check, known] {
        WriteJob job;
        FileStamp onDisk = known;
        // Compared just before writing, to keep the gap for another program's save short. A job
        // that stops here has no error and no new stamp, so its change must be looked at before
        // anything else.
        if (check && (job.change = compareWithDisk(target, onDisk)) != FileChange::None)
            return job;
        job.error = value.writeFile(target, job.stamp);
        return job;
    }));
}

// Shared end of each successful write to the document's file. The watch is renewed for the file
// now at the path, and the recovery copy goes because the file holds the text.
void DocumentSession::fileWritten(const FileStamp &stamp)
{
    m_stamp = stamp;
    watchFile();
    setSaveError({});
    dropRecoveryCopy();
}

void DocumentSession::backgroundWriteFinished()
{
    // finishWrites may have taken the result in already, before the watcher's signal.
    if (!std::exchange(m_writing, false))
        return;
    const WriteJob job = m_write.result();
    // A write to the recovery copy must not mark the document as saved. Neither must one to a path
    // the document has since left.
    const bool toFile = !m_filePath.isEmpty() && m_writingPath == m_filePath;
    bool again = std::exchange(m_writeAgain, false);
    if (job.change != FileChange::None) {
        // Another program got there first: nothing was written; see what it did.
        m_checkAfterWrite = false;
        checkDisk();
        return;
    }
    if (job.error) {
        // markSaved is not called, so the document still counts as edited.
        setSaveError(job.error->message);
    } else if (toFile) {
        fileWritten(job.stamp);
        m_document->markSaved(m_writingRevision);
        emit saved();
        again = again || m_document->revision() != m_writingRevision;
    }
    if (std::exchange(m_checkAfterWrite, false))
        m_diskCheck.start();
    if (again)
        startBackgroundWrite();
}

// Takes the result in at once instead of waiting for the event loop, so the caller sees the stamp
// and saved revision that write left.
void DocumentSession::finishWrites()
{
    if (m_writing) {
        m_write.waitForFinished();
        backgroundWriteFinished();
    }
}

// Writes on the calling thread. The path becomes the document's own only after the write succeeds,
// so a failed save under a new name leaves the old file attached.
bool DocumentSession::writeNow(const QString &path)
{
    finishWrites();
    m_autosave.stop();
    const quint64 revision = m_document->revision();
    FileStamp written;
    if (const std::optional<DocumentError> error = m_document->value().writeFile(path, written)) {
        setSaveError(error->message);
        return false;
    }
    m_document->markSaved(revision);
    m_filePath = path;
    fileWritten(written);
    return true;
}

bool DocumentSession::save()
{
    if (m_discarded || needsSaveAs())
        return false;
    finishWrites();
    // Another program's change is never written over without the person's answer.
    if (m_disk == Changed)
        return false;
    // A file known to be missing skips this check, since saving is the way to put it back. For the
    // rest, the check may also follow a rename, so m_filePath is read afresh below.
    if (m_disk == InStep && !m_stamp.isNull()) {
        checkDisk();
        if (m_disk == Changed)
            return false;
    }
    if (!writeNow(m_filePath))
        return false;
    setDiskState(InStep);
    emit saved();
    return true;
}

QString DocumentSession::localPath(const QString &pathOrUrl)
{
    const QUrl url(pathOrUrl);
    const QString path = url.isLocalFile() ? url.toLocalFile() : pathOrUrl;
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

bool DocumentSession::saveAs(const QString &pathOrUrl)
{
    // Taken at the start so that every way out uses the answer up and a later save does not close
    // the window.
    const bool closing = std::exchange(m_closeAfterSave, false);
    const QString path = localPath(pathOrUrl);
    // Two windows on one file would each write their own version over the other's.
    const bool taken = isOpenElsewhere(path);
    if (taken)
        emit saveAsRefused(tr("“%1” is open in another window. Close that window first, or "
                              "choose another name.")
                               .arg(QFileInfo(path).fileName()));
    if (path.isEmpty() || taken || !writeNow(path)) {
        if (closing)
            emit closeCancelled();
        return false;
    }
    const bool wasText = std::exchange(m_openedAsText, false);
    m_damage.clear();
    m_reloaded = false;
    m_disk = InStep;
    // When writeNow called watchFile, m_openedAsText was still set and nothing was watched, so the
    // watch starts here.
    if (wasText)
        watchFile();
    emit fileNoticeChanged();
    announceTitle();
    emit saved();
    if (closing)
        emit closeRequested();
    return true;
}

// The draft sits beside the recovery copy: "x/ab.confabo" gives "x/ab.draft".
QString DocumentSession::draftPath(const QString &recoveryPath)
{
    const QFileInfo copy(recoveryPath);
    return copy.path() + QLatin1Char('/') + copy.completeBaseName() + QStringLiteral(".draft");
}

void DocumentSession::keepForExit(const QString &draft)
{
    detach();
    finishWrites();
    if (m_discarded)
        return;
    // If this save fails, the document stays edited, and the line below then chooses a recovery
    // copy for it.
    if (writesToFile() && isEdited())
        save();
    const bool copy = m_filePath.isEmpty() ? !m_document->messages().isEmpty() : isEdited();
    if (m_recoveryPath.isEmpty())
        return;
    if (copy)
        m_document->value().writeFile(m_recoveryPath);
    if (draft.trimmed().isEmpty())
        return;
    QJsonObject kept{{QStringLiteral("draft"), draft}};
    // The file is named only when no copy was written, because the draft then belongs to the
    // conversation in that file.
    if (!copy && !m_filePath.isEmpty())
        kept.insert(QStringLiteral("file"), m_filePath);
    const QByteArray bytes = QJsonDocument(kept).toJson(QJsonDocument::Compact);
    writeAtomically(draftPath(m_recoveryPath),
                    [&bytes](QIODevice &device) { return device.write(bytes) == bytes.size(); });
}

void DocumentSession::discard()
{
    // Set first, so that finishWrites cannot lead to another write: writeTarget is empty from here
    // on. The copy is removed last, since the write being waited for may have just created it.
    m_discarded = true;
    m_autosave.stop();
    m_diskCheck.stop();
    finishWrites();
    dropRecoveryCopy();
}

// Gives back the document, nothing at all for an empty one, or a message when the copy cannot be
// read.
DocumentSession::Recovered DocumentSession::recover(const QString &recoveryPath,
                                                    const SnapshotProvider &librarySnapshots)
{
    DocumentReadResult read = ConfaboDocument::readFile(recoveryPath, librarySnapshots);
    if (read.document && read.document->messages.isEmpty()) {
        // Nothing the person wrote: a window for it would only ask to be closed.
        QFile::remove(recoveryPath);
        return {};
    }
    if (read.document)
        return {std::move(read.document), {}};

    const QFileInfo file(recoveryPath);
    const QString damagedFolder = file.absolutePath() + QStringLiteral("/damaged");
    const QString damagedPath = damagedFolder + QLatin1Char('/') + file.fileName();
    // QFile::rename does not replace an existing file. If the move fails, the copy stays where it
    // was and the message names that place.
    const bool moved = QDir().mkpath(damagedFolder) && QFile::rename(recoveryPath, damagedPath);
    return {std::nullopt,
            tr("An unsaved conversation from an earlier session couldn’t be recovered: %1 "
               "It was kept in “%2”.")
                .arg(read.error->message,
                     QDir::toNativeSeparators(moved ? damagedPath : recoveryPath))};
}

void DocumentSession::setSaveError(const QString &message)
{
    if (message == m_saveError)
        return;
    m_saveError = message;
    emit saveErrorChanged();
}
