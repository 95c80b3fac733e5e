/*
 * Keeps the open document sessions and their windows together from opening to application exit.
 * New, opened, recovered and branched documents go through addSession, which takes ownership,
 * wires the session's signals and shows its window. m_order lists the live sessions, m_windows
 * maps them to their windows, and m_closingWindows holds windows that are closed but not yet
 * deleted. An accepted close runs from windowClosed through releaseSession to quitWhenIdle, which
 * decides whether the process may end. A quit is a pass that can stop and start again:
 * continueQuit returns while a document still needs an answer, and session signals call it again.
 */
#include "confaboapp.h"
#include "apikey.h"
#include "botlibrarymodel.h"
#include "botstore.h"
#include "chatmessage.h"
#include "conversation.h"
#include "documentsession.h"
#include "localfile.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QUuid>

Q_LOGGING_CATEGORY(lcConfaboApp, "confabo.app")

namespace {

// Set by the constructor and cleared by the destructor; not an owner.
ConfaboApp *sharedApp = nullptr;

} // namespace

ConfaboApp::ConfaboApp(QQmlApplicationEngine *engine, QObject *parent)
    : QObject(parent), m_engine(engine), m_recentFiles(RecentFiles::defaultStateFile()),
      m_windowPlaces(RecentFiles::defaultStateFile())
{
    sharedApp = this;
    connect(&m_recentFiles, &RecentFiles::changed, this, &ConfaboApp::recentFilesChanged);
}

ConfaboApp::~ConfaboApp()
{
    // Windows go first: they bind to the sessions. Their signals must not reach
    // this half-destroyed object while they go.
    QList<QPointer<QQuickWindow>> windows = m_windows.values() + m_closingWindows.values();
    windows << m_botsWindow << m_settingsWindow << m_searchWindow;
    // Disconnecting is a pass of its own: deleting one window must not set off a handler here
    // through another that is still connected.
    for (const QPointer<QQuickWindow> &window : std::as_const(windows)) {
        if (window)
            window->disconnect(this);
    }
    // The QPointers turn null if a window goes along with an earlier one, and deleting null does
    // nothing.
    for (const QPointer<QQuickWindow> &window : std::as_const(windows))
        delete window.data();
    // The sessions are children of this object, so QObject deletes them after this body; their
    // pending writes are finished while they still exist.
    for (DocumentSession *session : std::as_const(m_order))
        session->finishWrites();
    // A newer instance may have taken the pointer over; then it stays.
    if (sharedApp == this)
        sharedApp = nullptr;
}

ConfaboApp *ConfaboApp::instance()
{
    return sharedApp;
}

// Factory for the QML singleton. The object already exists and belongs to C++, so ownership is set
// explicitly to keep the engine from deleting it.
ConfaboApp *ConfaboApp::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(sharedApp, QQmlEngine::CppOwnership);
    return sharedApp;
}

QList<DocumentSession *> ConfaboApp::sessions() const
{
    return m_order;
}

QQuickWindow *ConfaboApp::windowOf(DocumentSession *session) const
{
    return m_windows.value(session);
}

QString ConfaboApp::recoveryFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/recovery");
}

// Documents with a file don't count, and a freed number is used again: with untitled 1 and 3 open,
// the result is 2.
int ConfaboApp::nextUntitledNumber() const
{
    // The lowest number no open untitled document uses: "Untitled", "Untitled 2", ...
    for (int number = 1;; ++number) {
        const bool used = std::any_of(m_order.begin(), m_order.end(), [number](DocumentSession *s) {
            return s->filePath().isEmpty() && s->untitledNumber() == number;
        });
        if (!used)
            return number;
    }
}

// Takes ownership of the session. It is listed and wired before its window appears, because
// showWindow ends in showOpenErrors, which looks for windows through m_order.
DocumentSession *ConfaboApp::addSession(DocumentSession *session)
{
    session->setParent(this);
    m_order.append(session);
    // A save can happen while the document has no file of its own; then there is no path to list.
    connect(session, &DocumentSession::saved, this, [this, session] {
        if (!session->filePath().isEmpty())
            m_recentFiles.note(session->filePath());
    });
    // The reply a closing window waited for is in: the close goes on from where it stopped.
    connect(session, &DocumentSession::closeRequested, this, [this, session] {
        // A quit asks every document first; an answer moves it on to the next.
        if (m_quitting)
            QTimer::singleShot(0, this, &ConfaboApp::continueQuit);
        else if (QQuickWindow *window = m_windows.value(session))
            window->close();
    });
    connect(session, &DocumentSession::closeAccepted, this,
            [this, session] { windowClosed(session); });
    connect(session, &DocumentSession::closeCancelled, this, &ConfaboApp::cancelQuit);
    connect(session, &DocumentSession::fileMoved, this,
            [this](const QString &from, const QString &to) { m_recentFiles.rename(from, to); });
    // Tells the session whether another open document already uses a path. The session itself is
    // left out, so its own file doesn't count as a conflict.
    session->setOpenElsewhere([this, session](const QString &path) {
        return std::any_of(m_order.begin(), m_order.end(), [&](DocumentSession *other) {
            return other != session && !other->filePath().isEmpty() && other->isFile(path);
        });
    });
    showWindow(session);
    return session;
}

// Creates the window on the first call; later calls only bring the existing one to the front.
void ConfaboApp::showWindow(DocumentSession *session)
{
    // A reference into the map, so the assignment below stores the new window there directly.
    QPointer<QQuickWindow> &window = m_windows[session];
    if (!window) {
        QQmlComponent component(m_engine,
                                QUrl(QStringLiteral("qrc:/Confabo/App/ConversationWindow.qml")));
        if (component.isError()) {
            qCWarning(lcConfaboApp).noquote() << component.errorString();
            return;
        }
        // The session is set during creation, before the bindings are first evaluated, so they
        // don't see a null session.
        QObject *object = component.createWithInitialProperties(
            {{QStringLiteral("session"), QVariant::fromValue(session)}});
        window = qobject_cast<QQuickWindow *>(object);
        // A root object that is not a window casts to null and has no other owner, so it is
        // deleted here.
        if (!window) {
            qCWarning(lcConfaboApp).noquote() << component.errorString();
            delete object;
            return;
        }
        // Windows are deleted from C++, in windowClosed or the destructor; the QML garbage
        // collector must leave them alone.
        QQmlEngine::setObjectOwnership(window, QQmlEngine::CppOwnership);
        placeWindow(window, session->filePath());
    }
    window->show();
    window->raise();
    window->requestActivate();
    showOpenErrors();
}

// Only names the file, it doesn't create it. The UUID keeps documents from sharing a copy, and the
// suffix is the one restoreRecoveredDocuments searches for.
QString ConfaboApp::newRecoveryPath()
{
    QDir().mkpath(recoveryFolder());
    // Set on each call, so a folder that already exists is narrowed to its owner too. The execute
    // bit is what allows entering a directory.
    QFile::setPermissions(recoveryFolder(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return recoveryFolder() + QLatin1Char('/') +
           QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".confabo");
}

void ConfaboApp::newDocument()
{
    addSession(new DocumentSession(ConfaboDocument::createNew(libraryBotSnapshots()), {},
                                   newRecoveryPath(), nextUntitledNumber()));
}

// Entries are handled one by one: a failure is reported and the loop goes on to the next.
void ConfaboApp::openFiles(const QStringList &pathsOrUrls)
{
    for (const QString &pathOrUrl : pathsOrUrls) {
        if (pathOrUrl.isEmpty())
            continue;
        const LocalFile file = localFileOf(pathOrUrl);
        if (file.path.isEmpty()) {
            reportOpenFailure(file.error);
            continue;
        }
        const QString &path = file.path;
        // The same file by any name (a hard link, a symlink) is the window already open.
        const auto open = std::find_if(m_order.begin(), m_order.end(), [&](DocumentSession *s) {
            return !s->filePath().isEmpty() && (s->filePath() == path || s->isFile(path));
        });
        if (open != m_order.end()) {
            showWindow(*open);
            continue;
        }
        // The bots are passed as a function, not as a list, so they are fetched only if the reader
        // calls it.
        DocumentReadResult result = ConfaboDocument::readFile(path, libraryBotSnapshots);
        if (!result.document) {
            reportOpenFailure(result.error->message);
            continue;
        }
        // Untitled numbers start at 1, so 0 can't clash with one.
        auto *session =
            new DocumentSession(std::move(*result.document), path, newRecoveryPath(), 0);
        session->adoptFile(result.stamp);
        if (result.readAsText)
            session->openedAsText(*result.readAsText);
        addSession(session);
        m_recentFiles.note(path);
    }
}

// The display waits for the event loop, so two bad paths in a row arrive as one message of two
// lines. A window shown in the meantime takes the waiting messages earlier.
void ConfaboApp::reportOpenFailure(const QString &message)
{
    qCWarning(lcConfaboApp).noquote() << message;
    emit openFailed(message);
    m_openErrors.append(message);
    QTimer::singleShot(0, this, &ConfaboApp::showOpenErrors);
}

void ConfaboApp::showOpenErrors()
{
    // The front window shows them; at start there may be none yet, and then the
    // first window to appear does.
    for (auto it = m_order.crbegin(); it != m_order.crend() && !m_openErrors.isEmpty(); ++it) {
        // Sessions without a window are passed over. The list is emptied before the signal goes
        // out, so a handler that leads back here finds nothing to show twice, and the loop ends.
        if (m_windows.value(*it)) {
            const QString message = m_openErrors.join(QLatin1Char('\n'));
            m_openErrors.clear();
            emit openErrorsToShow(*it, message);
        }
    }
}

// Returns how many documents came back, which the start-up code uses to decide on an empty window.
// Recovery copies come before drafts, because a draft without a file is matched to its session by
// recovery path.
int ConfaboApp::restoreRecoveredDocuments()
{
    int restored = 0;
    const QDir folder(recoveryFolder());
    // The listing is complete before the loop starts, so files written to the folder meanwhile are
    // not picked up.
    for (const QFileInfo &file :
         folder.entryInfoList({QStringLiteral("*.confabo")}, QDir::Files, QDir::Time)) {
        DocumentSession::Recovered result =
            DocumentSession::recover(file.filePath(), libraryBotSnapshots);
        // The error and the document are checked separately: a result with both is reported and
        // still opened.
        if (!result.error.isEmpty())
            reportOpenFailure(result.error);
        if (!result.document)
            continue;
        // The session goes on using the copy it was read from; a fresh path would leave the old
        // copy behind to be restored again.
        auto *session = new DocumentSession(std::move(*result.document), {}, file.filePath(),
                                            nextUntitledNumber());
        session->document()->markEdited(); // never saved by the user
        addSession(session);
        ++restored;
    }
    // Drafts typed when the last run was ended: beside their copy, or for a file.
    for (const QFileInfo &file : folder.entryInfoList({QStringLiteral("*.draft")}, QDir::Files)) {
        // An unreadable or malformed file gives an empty object, and so an empty draft that is
        // skipped below.
        const QJsonObject kept =
            QJsonDocument::fromJson([&] {
                QFile draft(file.filePath());
                return draft.open(QIODevice::ReadOnly) ? draft.readAll() : QByteArray();
            }())
                .object();
        // Removed before its content is judged, so useless files go as well and no draft is
        // restored on two starts.
        QFile::remove(file.filePath());
        const QString draft = kept.value(QStringLiteral("draft")).toString();
        const QString path = kept.value(QStringLiteral("file")).toString();
        if (draft.isEmpty())
            continue;
        // A draft without a file shares its base name with the recovery copy it belongs to.
        const QString copy = file.path() + QLatin1Char('/') + file.completeBaseName() +
                             QLatin1Char('.') + QStringView(confaboFileSuffix).toString();
        // Must come before the search below, which only finds documents that are already open.
        if (!path.isEmpty())
            openFiles({path});
        const auto owner = std::find_if(m_order.begin(), m_order.end(), [&](DocumentSession *s) {
            return path.isEmpty() ? s->recoveryPath() == copy : s->filePath() == path;
        });
        if (owner == m_order.end()) {
            newDocument();
            ++restored;
        }
        setDraft(owner == m_order.end() ? m_order.last() : *owner, draft);
    }
    return restored;
}

// Reaches into the QML window by property name: "content", then "conversation". A missing window
// or a renamed property gives null, not a build error, and draftOf and setDraft then quietly do
// nothing.
Conversation *ConfaboApp::conversationOf(DocumentSession *session) const
{
    const QQuickWindow *window = m_windows.value(session);
    const auto *content = window ? window->property("content").value<QObject *>() : nullptr;
    return content
               ? qobject_cast<Conversation *>(content->property("conversation").value<QObject *>())
               : nullptr;
}

QString ConfaboApp::draftOf(DocumentSession *session) const
{
    const Conversation *conversation = conversationOf(session);
    return conversation ? conversation->draft() : QString();
}

void ConfaboApp::setDraft(DocumentSession *session, const QString &draft)
{
    if (Conversation *conversation = conversationOf(session))
        conversation->setDraft(draft);
}

void ConfaboApp::exitNow()
{
    // No questions: whatever can be kept is kept where the next start finds it.
    for (DocumentSession *session : std::as_const(m_order))
        session->keepForExit(draftOf(session));
    QCoreApplication::exit(0);
}

void ConfaboApp::clearRecentFiles()
{
    m_recentFiles.clear();
}

QVariantList ConfaboApp::libraryBotsForMenu() const
{
    return libraryBotMenuItems();
}

// The slot is one of the window members. A window that was closed but still exists is shown again;
// one that was destroyed has left the QPointer null and is built anew.
QQuickWindow *ConfaboApp::singleWindow(QPointer<QQuickWindow> &slot, const char *qmlFile)
{
    if (!slot) {
        QQmlComponent component(m_engine, QUrl(QString::fromLatin1(qmlFile)));
        slot = qobject_cast<QQuickWindow *>(component.create());
        if (!slot) {
            qCWarning(lcConfaboApp).noquote() << component.errorString();
            return nullptr;
        }
        QQmlEngine::setObjectOwnership(slot, QQmlEngine::CppOwnership);
        // Closing may only hide the window, so visibility is the signal to look again at whether
        // the app can end.
        connect(slot, &QWindow::visibleChanged, this, &ConfaboApp::quitWhenIdle);
    }
    slot->show();
    slot->raise();
    slot->requestActivate();
    return slot;
}

void ConfaboApp::showBotsWindow()
{
    singleWindow(m_botsWindow, "qrc:/Confabo/App/BotsWindow.qml");
}

void ConfaboApp::showSettingsWindow()
{
    singleWindow(m_settingsWindow, "qrc:/Confabo/App/SettingsWindow.qml");
}

void ConfaboApp::showSearchWindow()
{
    if (QQuickWindow *window =
            singleWindow(m_searchWindow, "qrc:/Confabo/App/ConversationSearchWindow.qml"))
        QMetaObject::invokeMethod(window, "focusQuery");
}

// Opening comes first and merely raises a file that is already open. If it fails, no window is
// found and the search is dropped, with the failure already reported by openFiles.
void ConfaboApp::showFoundText(const QString &path, const QString &query, int messageIndex,
                               int occurrence)
{
    openFiles({path});
    const auto open = std::find_if(m_order.begin(), m_order.end(), [&](DocumentSession *s) {
        return !s->filePath().isEmpty() && (s->filePath() == path || s->isFile(path));
    });
    QQuickWindow *window = open == m_order.end() ? nullptr : m_windows.value(*open);
    QObject *content = window ? window->property("content").value<QObject *>() : nullptr;
    if (content)
        QMetaObject::invokeMethod(content, "findAt", Q_ARG(QVariant, query),
                                  Q_ARG(QVariant, messageIndex), Q_ARG(QVariant, occurrence));
}

void ConfaboApp::newConversationFrom(DocumentSession *session, int messageIndex)
{
    // Only the pointer's value is compared, so a session that has already been released is turned
    // away without being touched.
    if (!session || !m_order.contains(session))
        return;
    // A copy, so cutting the transcript leaves the original conversation whole.
    ConfaboDocument document = session->document()->value();
    document.messages = transcriptThrough(document.messages, messageIndex).toString();
    auto *branch =
        new DocumentSession(std::move(document), {}, newRecoveryPath(), nextUntitledNumber());
    branch->setOrigin(session->displayName());
    // Never saved: closing it asks, and a recovery copy keeps it meanwhile.
    branch->document()->markEdited();
    addSession(branch);
}

void ConfaboApp::quit()
{
    // Must come first: continueQuit returns at once while the flag is off.
    setQuitting(true);
    continueQuit();
}

// Also reached when a single window's close is cancelled outside a quit, hence the early return.
// Forgetting the answers makes the next quit ask again.
void ConfaboApp::cancelQuit()
{
    if (!m_quitting)
        return;
    setQuitting(false);
    for (DocumentSession *session : std::as_const(m_order))
        session->forgetCloseAnswers();
}

void ConfaboApp::setQuitting(bool quitting)
{
    if (quitting == m_quitting)
        return;
    m_quitting = quitting;
    emit quittingChanged();
}

// Starts again from the first document on each call. With three documents and a question in the
// second, the pass stops there; the answer comes back as closeRequested, and the new pass goes
// over the first two again before it reaches the third. The flag check drops calls still queued
// after a cancel.
void ConfaboApp::continueQuit()
{
    if (!m_quitting)
        return;
    // Every question first, one document at a time, and only then do windows
    // close: a Cancel on the last question leaves every window as it was.
    for (DocumentSession *session : std::as_const(m_order)) {
        if (m_windows.value(session) && !session->readyToClose())
            return;
    }
    // Closing a window can remove its session from m_order, so the loop runs over a copy.
    const QList<DocumentSession *> open = m_order;
    for (DocumentSession *session : open) {
        QQuickWindow *window = m_windows.value(session);
        if (!window)
            continue;
        window->close();
        // Still in the map means the close has not gone through; the pass stops, and windowClosed
        // resumes it later.
        if (m_windows.value(session))
            return;
    }
    // The secondary windows go last, so a quit that stops earlier leaves them open.
    if (m_botsWindow)
        m_botsWindow->close();
    if (m_settingsWindow)
        m_settingsWindow->close();
    if (m_searchWindow)
        m_searchWindow->close();
    quitWhenIdle();
}

void ConfaboApp::placeWindow(QQuickWindow *window, const QString &path) const
{
    const auto place = m_windowPlaces.placeFor(path);
    if (!place)
        return;
    // The size is applied even when the position can't be.
    window->resize(place->size);
    // A place on a screen that is gone is left to the window manager.
    if (place->hasPosition && QGuiApplication::screenAt(place->framePosition))
        window->setFramePosition(place->framePosition);
}

void ConfaboApp::windowClosed(DocumentSession *session)
{
    // Taking the window out of the map is what marks it as closed for continueQuit and
    // quitWhenIdle.
    if (QPointer<QQuickWindow> window = m_windows.take(session)) {
        m_windowPlaces.remember(session->filePath(), window->framePosition(), window->size());
        // The session goes only after the window that binds to it.
        m_closingWindows.insert(session, window);
        connect(window, &QObject::destroyed, this,
                [this, session] { m_closingWindows.remove(session); });
        // Deferred, because this can run inside the window's own close().
        window->deleteLater();
    }
    // A window closes with a reply on its way only when the person chose to drop
    // it: nothing outlives its window.
    releaseSession(session);
    // Through the event loop, so that a new pass doesn't start inside the close loop of the one
    // under way.
    if (m_quitting)
        QTimer::singleShot(0, this, &ConfaboApp::continueQuit);
    else
        quitWhenIdle();
}

// The order matters: an edited file is saved first, then the pending writes are finished, and only
// then may the session be discarded or deleted. An untitled document that would still need a close
// prompt is not discarded.
void ConfaboApp::releaseSession(DocumentSession *session)
{
    if (!session->filePath().isEmpty() && session->isEdited())
        session->save();
    session->detach();
    session->finishWrites();
    if (session->filePath().isEmpty() && !session->needsClosePrompt())
        session->discard();
    m_order.removeAll(session);
    // While the window is waiting for deletion its bindings still read the session, so the
    // session's deletion is tied to the window's.
    if (QPointer<QQuickWindow> window = m_closingWindows.value(session))
        connect(window, &QObject::destroyed, session, &QObject::deleteLater);
    else
        session->deleteLater();
    quitWhenIdle();
}

// Safe to call at any moment, since it checks everything afresh. Normally both the sessions and
// the visible windows must be gone: with the bots window open, closing the last document doesn't
// end the app, but hiding that window then does. During a quit only the sessions count.
void ConfaboApp::quitWhenIdle()
{
    const bool windowsOpen = !m_windows.isEmpty() || (m_botsWindow && m_botsWindow->isVisible()) ||
                             (m_settingsWindow && m_settingsWindow->isVisible()) ||
                             (m_searchWindow && m_searchWindow->isVisible());
    if (!(m_quitting ? m_order.isEmpty() : (!windowsOpen && m_order.isEmpty())))
        return;
    // A key the settings window stored on closing is still on its way to the store.
    if (ApiKey::instance()->isStoring()) {
        // One close can lead here more than once, and the unique connection avoids piling up
        // calls. When the signal comes the whole check runs again, so a document opened meanwhile
        // keeps the app alive.
        connect(ApiKey::instance(), &ApiKey::storesFinished, this, &ConfaboApp::quitWhenIdle,
                Qt::UniqueConnection);
        return;
    }
    QCoreApplication::quit();
}
