#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// Where the file dialogs start, and where a save dialog's choice lands. Qt's
// built-in dialog (used when no platform theme offers a native one) reports a
// typed name glued onto the folder it shows, and can keep a file chosen in an
// earlier folder; the answer here is always read against the folder on screen.
class SaveLocation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The folder of the document's file, or the person's documents folder (home
    // when there is none) for an untitled document.
    static QString startFolder(const QString &documentPath);
    // The absolute path a save should write: `chosen` is the dialog's file (a URL
    // or a path, absolute or typed), `shownFolder` the folder it showed. A name
    // without a suffix gets ".confabo" (or the suffix given). Empty when nothing was named.
    static QString resolve(const QString &shownFolder, const QString &chosen,
                           const QString &suffix = QStringLiteral("confabo"));

    Q_INVOKABLE static QUrl folderFor(const QString &documentPath);
    // A file in the start folder named after the document, to prefill the dialog.
    Q_INVOKABLE static QUrl suggestionFor(const QString &documentPath, const QString &displayName);
    Q_INVOKABLE static QString target(const QUrl &shownFolder, const QUrl &chosen);
    Q_INVOKABLE static bool exists(const QString &path);
    // The same for an export: its own suffix, and the document's name with that
    // suffix in place of its own.
    Q_INVOKABLE static QString exportTarget(const QUrl &shownFolder, const QUrl &chosen,
                                            const QString &suffix);
    Q_INVOKABLE static QUrl exportSuggestion(const QString &documentPath,
                                             const QString &displayName, const QString &suffix);
    // Qt's built-in dialog opens with the keyboard nowhere; a person expects to type
    // the name at once. Gives its name field the focus with the name (not the
    // suffix) selected. Does nothing when a native dialog showed instead.
    Q_INVOKABLE static bool focusNameField(QObject *window);
    // Whether the file dialog showed as Qt's built-in one, which saves over a file
    // without asking; the desktop's own choosers ask themselves.
    Q_INVOKABLE static bool isBuiltIn(QObject *dialog);
    // Qt's built-in dialog takes the style's colours, not the window's: its path
    // bar came out white on white in the dark scheme. Gives every built-in dialog
    // of the window the window's palette, with a selected row whose text keeps a
    // contrast of at least 4.5:1. False when the window has none.
    Q_INVOKABLE static bool applyPalette(QObject *window);
};
