#pragma once

#include "documentsession.h"
#include "transcriptexport.h"

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <memory>

// Exports a window's conversation to a file off the UI thread, with progress and
// a way to stop. It takes a copy of the document, so the conversation can go on
// (and be saved) meanwhile, and refuses to write over the conversation's own file.
class ConversationExport : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)

public:
    // The formats in the order the export dialog offers them.
    enum Format { Markdown, Html, Pdf };
    Q_ENUM(Format)

    explicit ConversationExport(QObject *parent = nullptr);
    ~ConversationExport() override;

    bool isRunning() const { return m_watcher.isRunning(); }
    double progress() const { return m_progress; }

    // The suffix of the format's files, without the dot.
    Q_INVOKABLE static QString suffix(Format format);
    // Why the session's document must not be exported to pathOrUrl, or "" when it may.
    Q_INVOKABLE static QString refusal(const DocumentSession *session, const QString &pathOrUrl);
    // Starts writing the session's document to pathOrUrl; false (with failed) when
    // refused or another export is running.
    Q_INVOKABLE bool start(DocumentSession *session, Format format, const QString &pathOrUrl);
    // The same for a document on its own (no window), titled title.
    bool startDocument(const ConfaboDocument &document, const QString &title, Format format,
                       const QString &path);
    Q_INVOKABLE void cancel();

signals:
    void runningChanged();
    void progressChanged();
    void succeeded(const QString &path);
    void failed(const QString &message);
    void cancelled();

private:
    void finish();

    // Nothing when written, an empty text when stopped, else why it failed.
    QFutureWatcher<std::optional<QString>> m_watcher;
    std::shared_ptr<std::atomic_bool> m_stop;
    QString m_path;
    double m_progress = 0;
};
