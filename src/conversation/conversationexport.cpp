/*
 * Exports a conversation to a file on a worker thread and reports progress and outcome by signals.
 * start() checks the target and passes on the document's value, which the worker gets as a copy.
 * The watcher brings progress and the end of the run back to this object's thread, where finish()
 * turns the result into succeeded, cancelled or failed. The stop flag is the one thing both sides
 * share while the worker runs.
 */
#include "conversationexport.h"

#include "documentsession.h"

#include <QFileInfo>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The future reports progress in whole steps: 0.25 done travels as 250 and becomes 0.25 again in
// m_progress.
constexpr int progressSteps = 1000;

ExportFormat formatOf(ConversationExport::Format format)
{
    switch (format) {
    case ConversationExport::Markdown:
        return ExportFormat::Markdown;
    case ConversationExport::Html:
        return ExportFormat::Html;
    case ConversationExport::Pdf:
        break;
    }
    return ExportFormat::Pdf;
}

} // namespace

ConversationExport::ConversationExport(QObject *parent) : QObject(parent)
{
    connect(&m_watcher, &QFutureWatcher<std::optional<QString>>::progressValueChanged, this,
            [this](int value) {
                m_progress = double(value) / progressSteps;
                emit progressChanged();
            });
    connect(&m_watcher, &QFutureWatcher<std::optional<QString>>::finished, this,
            &ConversationExport::finish);
}

ConversationExport::~ConversationExport()
{
    // The writer reads nothing of this object, but its file must be done or gone.
    cancel();
    // Blocks until the worker has either responded to the flag or run to its end.
    m_watcher.waitForFinished();
}

QString ConversationExport::suffix(Format format)
{
    return exportSuffix(formatOf(format));
}

// An empty answer means the export may go ahead. Without a session only a missing name is caught.
QString ConversationExport::refusal(const DocumentSession *session, const QString &pathOrUrl)
{
    const QString path = DocumentSession::localPath(pathOrUrl);
    if (path.isEmpty())
        return tr("No file was named.");
    if (!session)
        return {};
    const QString name = QFileInfo(path).fileName();
    if (session->isFile(path))
        return tr("“%1” is this conversation’s own file. Choose another name for the export.")
            .arg(name);
    if (session->isOpenElsewhere(path))
        return tr("“%1” is open in another window. Choose another name for the export.").arg(name);
    return {};
}

bool ConversationExport::start(DocumentSession *session, Format format, const QString &pathOrUrl)
{
    if (!session)
        return false;
    if (const QString why = refusal(session, pathOrUrl); !why.isEmpty()) {
        emit failed(why);
        return false;
    }
    return startDocument(session->document()->value(), session->displayName(), format,
                         DocumentSession::localPath(pathOrUrl));
}

bool ConversationExport::startDocument(const ConfaboDocument &document, const QString &title,
                                       Format format, const QString &path)
{
    // One export at a time: m_path must stay as it is until finish() has used it in its signal.
    if (isRunning())
        return false;
    m_path = path;
    m_progress = 0;
    emit progressChanged();
    const ExportFormat exportFormat = formatOf(format);
    // A flag of its own rather than the future's cancel, so that a stop that comes
    // too late still reports the file it wrote.
    m_stop = std::make_shared<std::atomic_bool>(false);
    // Everything is captured by value, so the worker holds no pointer to this object; the shared
    // pointer keeps the flag alive for as long as either side needs it.
    m_watcher.setFuture(QtConcurrent::run([document, title, exportFormat, path, stop = m_stop](
                                              QPromise<std::optional<QString>> &promise) {
        promise.setProgressRange(0, progressSteps);
        ExportControl control;
        control.progress = [&promise](double done) {
            promise.setProgressValue(int(done * progressSteps));
        };
        control.cancelled = [&stop] { return stop->load(); };
        promise.addResult(exportToFile(document, title, exportFormat, path, control));
    }));
    emit runningChanged();
    return true;
}

void ConversationExport::cancel()
{
    if (m_stop)
        m_stop->store(true);
}

void ConversationExport::finish()
{
    emit runningChanged();
    // Three outcomes share one value: no string means the file was written, an empty one that the
    // export was stopped, and any other text is the reason it failed. A run that ended without a
    // result counts as stopped.
    const std::optional<QString> error =
        m_watcher.future().resultCount() > 0 ? m_watcher.result() : QString();
    if (!error)
        emit succeeded(m_path);
    else if (error->isEmpty())
        emit cancelled();
    else
        emit failed(tr("The conversation could not be exported to “%1”: %2.")
                        .arg(QFileInfo(m_path).fileName(), *error));
}
