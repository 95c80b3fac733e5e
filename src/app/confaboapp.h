#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "documentsession.h"
#include "recentfiles.h"
#include "windowplaces.h"

class Conversation;
class QQmlApplicationEngine;
class QQmlEngine;
class QJSEngine;
class QQuickWindow;

// The application: opens and seeds the bot library, keeps one window per open
// document, and carries out the menu commands (new, open, recent, close, quit,
// the bots and settings windows).
class ConfaboApp : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(App)
    QML_SINGLETON
    Q_PROPERTY(QStringList recentFiles READ recentFiles NOTIFY recentFilesChanged)
    // A quit is under way: the windows' questions say "quit", not "close".
    Q_PROPERTY(bool quitting READ isQuitting NOTIFY quittingChanged)

public:
    // Starts the process: parses arguments, opens the store, shows the windows.
    static int run(int argc, char *argv[]);

    explicit ConfaboApp(QQmlApplicationEngine *engine, QObject *parent = nullptr);
    ~ConfaboApp() override;

    static ConfaboApp *instance();
    static ConfaboApp *create(QQmlEngine *, QJSEngine *);

    QStringList recentFiles() const { return m_recentFiles.files(); }
    bool isQuitting() const { return m_quitting; }
    QList<DocumentSession *> sessions() const;
    QQuickWindow *windowOf(DocumentSession *session) const;

    Q_INVOKABLE void newDocument();
    // Opens each file (path or file URL) in its own window, or raises it when already open.
    Q_INVOKABLE void openFiles(const QStringList &pathsOrUrls);
    Q_INVOKABLE void clearRecentFiles();
    // The library's bots, as saved, for the Bots menu: [{botId, name}].
    Q_INVOKABLE QVariantList libraryBotsForMenu() const;
    Q_INVOKABLE void showBotsWindow();
    Q_INVOKABLE void showSettingsWindow();
    Q_INVOKABLE void showSearchWindow();
    // Opens the file (or raises its window) with its find showing the occurrence-th
    // match of query in a message.
    void showFoundText(const QString &path, const QString &query, int messageIndex, int occurrence);
    // A new, untitled conversation with the document's bots, active bot and
    // transcript up to and including a message; the document is not touched.
    Q_INVOKABLE void newConversationFrom(DocumentSession *session, int messageIndex);
    // Closes every window, asking about untitled documents; Cancel stops the quit.
    Q_INVOKABLE void quit();
    // Reopens untitled documents whose recovery copies a previous run left behind,
    // and the drafts it kept.
    int restoreRecoveredDocuments();
    // The process was told to end (a logout, a kill): every document and draft is
    // kept without a question, and the event loop ends.
    void exitNow();
    // The text in a document window's message field.
    QString draftOf(DocumentSession *session) const;
    void setDraft(DocumentSession *session, const QString &draft);

    static QString recoveryFolder();
    // A fresh name in the recovery folder, which is made private to the person.
    static QString newRecoveryPath();

signals:
    void recentFilesChanged();
    void quittingChanged();
    // A file could not be opened: its name and the reason, for the front window to show.
    void openFailed(const QString &message);
    // The failures not yet shown, one a line, for the window of frontSession to show.
    void openErrorsToShow(DocumentSession *frontSession, const QString &message);

private:
    DocumentSession *addSession(DocumentSession *session);
    void showWindow(DocumentSession *session);
    int nextUntitledNumber() const;
    void continueQuit();
    void cancelQuit();
    // The session agreed to close: its window and then the session go.
    void windowClosed(DocumentSession *session);
    void placeWindow(QQuickWindow *window, const QString &path) const;
    void setQuitting(bool quitting);
    void reportOpenFailure(const QString &message);
    void showOpenErrors();
    void releaseSession(DocumentSession *session);
    void quitWhenIdle();
    QQuickWindow *singleWindow(QPointer<QQuickWindow> &slot, const char *qmlFile);
    Conversation *conversationOf(DocumentSession *session) const;

    QQmlApplicationEngine *m_engine;
    QHash<DocumentSession *, QPointer<QQuickWindow>> m_windows;
    QList<DocumentSession *> m_order;
    QHash<DocumentSession *, QPointer<QQuickWindow>> m_closingWindows;
    RecentFiles m_recentFiles;
    WindowPlaces m_windowPlaces;
    QStringList m_openErrors; // not yet shown: no window was up
    QPointer<QQuickWindow> m_botsWindow;
    QPointer<QQuickWindow> m_settingsWindow;
    QPointer<QQuickWindow> m_searchWindow;
    bool m_quitting = false;
};
