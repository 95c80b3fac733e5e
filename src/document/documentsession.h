#pragma once

#include "filestamp.h"
#include "livedocument.h"

#include <QFileSystemWatcher>
#include <QFutureWatcher>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// One open conversation and its file: the title, the edited marker, saving
// (atomic, in the background after each change, at once after a reply), the
// recovery copy of an untitled document, watching the file for other programs'
// changes, and the decision to close.
class DocumentSession : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Documents are opened by the application")
    Q_PROPERTY(LiveDocument *document READ document CONSTANT)
    Q_PROPERTY(QString displayName READ displayName NOTIFY displayNameChanged)
    Q_PROPERTY(QString windowTitle READ windowTitle NOTIFY windowTitleChanged)
    Q_PROPERTY(QString filePath READ filePath NOTIFY filePathChanged)
    Q_PROPERTY(bool edited READ isEdited NOTIFY editedChanged)
    Q_PROPERTY(QString saveError READ saveError NOTIFY saveErrorChanged)
    // Save has to ask for a file: untitled, or read from a file that was not a conversation.
    Q_PROPERTY(bool needsSaveAs READ needsSaveAs NOTIFY needsSaveAsChanged)
    Q_PROPERTY(FileNotice fileNotice READ fileNotice NOTIFY fileNoticeChanged)
    Q_PROPERTY(QString fileNoticeText READ fileNoticeText NOTIFY fileNoticeChanged)

public:
    // What closing the window has to do first, in this order.
    enum CloseStep {
        AskAboutReply,  // a reply is on its way: wait for it, or close without it
        AskAboutSaving, // untitled (or read as text) with content: save, don't save, or cancel
        SaveFirst,      // a file with unsaved changes is written before the window goes
        AskAboutFile,   // the file cannot take the changes: save as, close without, or cancel
        CloseNow,
    };
    Q_ENUM(CloseStep)

    // What the window's bar says about the file.
    enum FileNotice {
        NoNotice,
        Reloaded,      // another program changed it; nothing here was unsaved
        ChangedOnDisk, // another program changed it: reload, or keep this version
        Deleted,       // gone from disk: nothing is written until Save
        OpenedAsText,  // not a conversation: its first save is a Save As
    };
    Q_ENUM(FileNotice)

    // filePath is empty for an untitled document; recoveryPath is where an untitled
    // document keeps its recovery copy.
    DocumentSession(ConfaboDocument document, QString filePath, QString recoveryPath,
                    int untitledNumber, QObject *parent = nullptr);
    ~DocumentSession() override;

    // The file as it was read; the session watches it from now on.
    void adoptFile(const FileStamp &stamp);
    // The file was not a conversation and was read as text: it is never written
    // over. damage says why, for a file that looks like a damaged conversation.
    void openedAsText(const QString &damage);
    // Whether path names this session's file, by identity rather than by name.
    bool isFile(const QString &path) const;
    // Asked before Save As writes over a file: true when another window has it open.
    void setOpenElsewhere(std::function<bool(const QString &)> check)
    {
        m_openElsewhere = std::move(check);
    }
    Q_INVOKABLE bool isOpenElsewhere(const QString &pathOrUrl) const;

    // An untitled document taken from another one says so in its window title until it is saved.
    void setOrigin(const QString &documentName);

    LiveDocument *document() const { return m_document; }
    QString filePath() const { return m_filePath; }
    QString recoveryPath() const { return m_recoveryPath; }
    int untitledNumber() const { return m_untitledNumber; }
    QString displayName() const;
    QString windowTitle() const;
    bool isEdited() const { return m_document->isEdited(); }
    QString saveError() const { return m_saveError; }
    bool needsSaveAs() const { return m_filePath.isEmpty() || m_openedAsText; }
    FileNotice fileNotice() const;
    // The watcher saw something that is not looked at yet.
    bool diskCheckPending() const { return m_diskCheck.isActive() || m_checkAfterWrite; }
    QString fileNoticeText() const;
    // Where Save As starts for a file read as text: a conversation name beside it.
    Q_INVOKABLE QUrl suggestedSaveUrl() const;

    // An untitled document whose transcript holds something must be asked about.
    bool needsClosePrompt() const;
    CloseStep closeStep() const;

    // The window is closing. True when it may go now (closeAccepted follows);
    // otherwise the session asks first (replyDecisionNeeded, saveDecisionNeeded,
    // fileDecisionNeeded) and the window stays.
    Q_INVOKABLE bool tryClose();
    // The same questions without closing: true once nothing is left to ask or save
    // (a quit asks every document before any window goes).
    bool readyToClose();
    // A quit was cancelled: the answers given so far no longer hold.
    void forgetCloseAnswers();
    // The answers to those questions; each ends in closeRequested or closeCancelled,
    // or, for a save, in a file being chosen.
    // Asks for closeRequested once the reply in flight is in the document and
    // being written.
    Q_INVOKABLE void closeWhenReplied();
    Q_INVOKABLE void closeWithoutReply();
    Q_INVOKABLE void closeWithoutSaving();
    // Asks for a file (saveLocationNeeded); the close goes on once saveAs wrote it.
    Q_INVOKABLE void saveThenClose();
    Q_INVOKABLE void cancelClose();
    // The file chooser was dismissed: a close waiting for it stops.
    Q_INVOKABLE void saveAsCancelled();
    // The person chose to close without the reply in flight.
    void dropReply();
    // Stops writing: the session is being closed and a late reply must not land.
    void detach();

    // Writes the document to its file now and waits; false (with saveError) on failure.
    Q_INVOKABLE bool save();
    // The absolute local path of a path or file URL, as dialogs and the command line give them.
    static QString localPath(const QString &pathOrUrl);
    // Writes to path (a local path or file URL), which becomes the document's file.
    // A close that waited for this save goes on, or stops when it failed.
    Q_INVOKABLE bool saveAs(const QString &pathOrUrl);
    // The answers to ChangedOnDisk: take the file's version, or write this one over it.
    Q_INVOKABLE void reloadFromDisk();
    Q_INVOKABLE void keepMine();
    Q_INVOKABLE void dismissNotice();
    // The process ends now (a logout): the document is kept as it stands, in its
    // file where it may be written, else in its recovery copy, with the message
    // field's draft beside it. A reply on its way is dropped.
    void keepForExit(const QString &draft);
    // Where the draft of the document whose recovery copy is recoveryPath is kept:
    // {"draft": text} and, when the document lives in its file, {"file": path}.
    static QString draftPath(const QString &recoveryPath);
    // Drops the recovery copy: the user chose not to keep an untitled document.
    void discard();
    // Waits for a background write still running.
    void finishWrites();

    // What a recovery copy left by an earlier run gives back: a document worth
    // reopening, or nothing. An empty copy is deleted; one that cannot be read is
    // moved into a "damaged" folder beside it (kept, but not tried again) and
    // error says so, for the person to be told once.
    struct Recovered {
        std::optional<ConfaboDocument> document;
        QString error;
    };
    static Recovered recover(const QString &recoveryPath, const SnapshotProvider &librarySnapshots);

    static constexpr int autosaveDelayMs = 1000;
    void setAutosaveDelay(int ms) { m_autosave.setInterval(ms); }

signals:
    void displayNameChanged();
    void windowTitleChanged();
    void filePathChanged();
    void editedChanged();
    void needsSaveAsChanged();
    void saveErrorChanged();
    void saved();
    // Close the window now: the reply it waited for is in, or a question was answered.
    void closeRequested();
    // The window may go; the application lets the session go with it.
    void closeAccepted();
    // A close stopped (cancelled, or its save failed): a quit under way stops too.
    void closeCancelled();
    // Questions before a close, for the window to show.
    void replyDecisionNeeded();
    void saveDecisionNeeded();
    // The window asks for a file and hands it to saveAs (or saveAsCancelled).
    void saveLocationNeeded();
    // Closing needs a question because the file cannot take the changes (why).
    void fileDecisionNeeded(const QString &reason);
    // Save As named a file another window has open; nothing was written.
    void saveAsRefused(const QString &message);
    void fileNoticeChanged();
    // The file was renamed or moved by another program; the session follows it.
    void fileMoved(const QString &from, const QString &to);

private:
    enum DiskState { InStep, Changed, Missing };
    struct WriteJob {
        std::optional<DocumentError> error;
        FileStamp stamp;
        FileChange change = FileChange::None;
    };

    bool writesToFile() const;
    void setDiskState(DiskState state);
    void watchFile();
    void announceTitle();
    void checkDisk();
    bool followRename();
    void fileWritten(const FileStamp &stamp);
    void dropRecoveryCopy() const;
    void scheduleWrite();
    void startBackgroundWrite();
    void backgroundWriteFinished();
    void setSaveError(const QString &message);
    void trackRequests();
    bool writeNow(const QString &path);
    QString writeTarget() const;

    LiveDocument *m_document;
    QString m_filePath;
    QString m_recoveryPath;
    int m_untitledNumber;
    QString m_origin;
    // The title, path, edited marker and Save As as last announced, so that each
    // is told only when it changed.
    struct Shown {
        QString filePath;
        QString displayName;
        QString windowTitle;
        bool edited = false;
        bool needsSaveAs = false;
    };
    Shown m_shown;
    QString m_saveError;
    QTimer m_autosave;
    QFutureWatcher<WriteJob> m_write;
    quint64 m_writingRevision = 0;
    QString m_writingPath;
    FileStamp m_stamp;
    int m_pathHandle = -1; // follows the file through renames
    QFileSystemWatcher m_watcher;
    QTimer m_diskCheck;
    DiskState m_disk = InStep;
    bool m_writing = false; // a background write is out, its result not yet taken in
    bool m_checkAfterWrite = false;
    bool m_reloaded = false;
    bool m_openedAsText = false;
    QString m_damage;
    std::function<bool(const QString &)> m_openElsewhere;
    bool m_writeAgain = false;
    bool m_discarded = false;
    bool m_closeWhenReplied = false;
    bool m_replyDropped = false;
    bool m_closeAfterSave = false;
    bool m_closeWithoutSaving = false;
};
