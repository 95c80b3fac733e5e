#include "documentsession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

DocumentSession::DocumentSession(ConfaboDocument document, QString filePath, QString recoveryPath,
                                 int untitledNumber, QObject *parent)
    : QObject(parent), m_binding(new DocumentBinding(std::move(document), this)),
      m_filePath(std::move(filePath)), m_recoveryPath(std::move(recoveryPath)),
      m_untitledNumber(untitledNumber)
{
    m_autosave.setSingleShot(true);
    m_autosave.setInterval(autosaveDelayMs);
    connect(&m_autosave, &QTimer::timeout, this, &DocumentSession::startBackgroundWrite);
    connect(&m_write, &QFutureWatcher<std::optional<DocumentError>>::finished, this,
            &DocumentSession::backgroundWriteFinished);
    connect(m_binding, &DocumentBinding::changed, this, &DocumentSession::scheduleWrite);
    connect(m_binding, &DocumentBinding::editedChanged, this, &DocumentSession::titleChanged);
    // A reply cost money and time: keep it on disk at once.
    connect(m_binding, &DocumentBinding::responseAppended, this,
            &DocumentSession::startBackgroundWrite);
    connect(m_binding, &DocumentBinding::pendingRequestsChanged, this,
            &DocumentSession::trackRequests);
}

DocumentSession::~DocumentSession()
{
    finishWrites();
}

QString DocumentSession::displayName() const
{
    if (!m_filePath.isEmpty())
        return QFileInfo(m_filePath).fileName();
    return m_untitledNumber <= 1 ? tr("Untitled") : tr("Untitled %1").arg(m_untitledNumber);
}

QString DocumentSession::windowTitle() const
{
    return isEdited() ? QStringLiteral("*") + displayName() : displayName();
}

bool DocumentSession::needsClosePrompt() const
{
    return m_filePath.isEmpty() && !m_binding->messages().isEmpty() && !m_discarded;
}

DocumentSession::CloseStep DocumentSession::closeStep() const
{
    if (m_binding->hasPendingRequests() && !m_replyDropped)
        return AskAboutReply;
    if (needsClosePrompt())
        return AskAboutSaving;
    if (!m_filePath.isEmpty() && isEdited())
        return SaveFirst;
    return CloseNow;
}

bool DocumentSession::tryClose()
{
    switch (closeStep()) {
    case AskAboutReply:
        emit replyDecisionNeeded();
        return false;
    case AskAboutSaving:
        emit saveDecisionNeeded();
        return false;
    case SaveFirst:
        // A failed write keeps the window, and the reason shows in the banner.
        if (!save()) {
            emit closeCancelled();
            return false;
        }
        break;
    case CloseNow:
        break;
    }
    emit closeAccepted();
    return true;
}

void DocumentSession::closeWithoutReply()
{
    dropReply();
    emit closeRequested();
}

void DocumentSession::closeWithoutSaving()
{
    discard();
    emit closeRequested();
}

void DocumentSession::saveThenClose()
{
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
    m_closeWhenReplied = m_binding->hasPendingRequests();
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
    if (m_binding->hasPendingRequests() || !m_closeWhenReplied)
        return;
    m_closeWhenReplied = false;
    // From the event loop: the request's completion is still on the stack.
    QMetaObject::invokeMethod(this, &DocumentSession::closeRequested, Qt::QueuedConnection);
}

void DocumentSession::detach()
{
    m_binding->disconnect(this);
    m_autosave.stop();
    m_closeWhenReplied = false;
}

QString DocumentSession::writeTarget() const
{
    if (m_discarded)
        return {};
    if (!m_filePath.isEmpty())
        return m_filePath;
    // An untitled document is kept only once it holds something worth recovering.
    return m_binding->messages().isEmpty() ? QString() : m_recoveryPath;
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
    if (m_write.isRunning()) {
        m_writeAgain = true;
        return;
    }
    m_writingRevision = m_binding->revision();
    m_writingPath = target;
    // The value is copied cheaply (shared text); encoding and writing run off the UI thread.
    const ConfaboDocument value = m_binding->value();
    m_write.setFuture(QtConcurrent::run([value, target] { return value.writeFile(target); }));
}

void DocumentSession::backgroundWriteFinished()
{
    const std::optional<DocumentError> error = m_write.result();
    const bool toFile = !m_filePath.isEmpty() && m_writingPath == m_filePath;
    if (error) {
        setSaveError(error->message);
    } else if (toFile) {
        m_binding->markSaved(m_writingRevision);
        setSaveError({});
        emit saved();
    }
    if (m_writeAgain || (toFile && !error && m_binding->revision() != m_writingRevision)) {
        m_writeAgain = false;
        startBackgroundWrite();
    }
}

void DocumentSession::finishWrites()
{
    if (m_write.isRunning()) {
        m_write.waitForFinished();
        backgroundWriteFinished();
    }
}

bool DocumentSession::writeNow(const QString &path)
{
    finishWrites();
    m_autosave.stop();
    const quint64 revision = m_binding->revision();
    if (const std::optional<DocumentError> error = m_binding->value().writeFile(path)) {
        setSaveError(error->message);
        return false;
    }
    m_binding->markSaved(revision);
    setSaveError({});
    return true;
}

bool DocumentSession::save()
{
    if (m_filePath.isEmpty() || !writeNow(m_filePath))
        return false;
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
    const bool closing = std::exchange(m_closeAfterSave, false);
    const QString path = localPath(pathOrUrl);
    if (path.isEmpty() || !writeNow(path)) {
        if (closing)
            emit closeCancelled();
        return false;
    }
    const bool wasUntitled = m_filePath.isEmpty();
    m_filePath = path;
    if (wasUntitled && !m_recoveryPath.isEmpty())
        QFile::remove(m_recoveryPath);
    emit titleChanged();
    emit saved();
    if (closing)
        emit closeRequested();
    return true;
}

void DocumentSession::discard()
{
    m_discarded = true;
    m_autosave.stop();
    finishWrites();
    if (m_filePath.isEmpty() && !m_recoveryPath.isEmpty())
        QFile::remove(m_recoveryPath);
}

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
