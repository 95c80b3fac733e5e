#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <QQuickItem>

// A path typed or pasted into the built-in Open dialog: where it points and what
// is there. Qt's dialog has no field for it in its Open mode (its own hidden one
// follows the selection and drops what was typed), so the app adds its own.
class TypedLocation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum Kind { Nothing, Missing, File, Folder };
    Q_ENUM(Kind)

    using QObject::QObject;

    // The absolute, cleaned path `typed` names: "~" and "~/…" are the home folder,
    // a file: URL its local file, anything relative is read against `shownFolder`.
    // Empty when only white space was typed or the URL is not a local file.
    static QString absolute(const QString &shownFolder, const QString &typed);

    Q_INVOKABLE static QString pathOf(const QUrl &shownFolder, const QString &typed);
    Q_INVOKABLE static Kind kindOf(const QString &path);
    Q_INVOKABLE static QUrl urlOf(const QString &path) { return QUrl::fromLocalFile(path); }

    // Puts `field` into the header of the visible built-in dialog titled `title` in
    // `window`, under its path bar, and hands back the dialog's file list (for the
    // Tab order). Null, with `field` left alone, when a native dialog showed.
    Q_INVOKABLE static QQuickItem *addToBuiltIn(QObject *window, const QString &title,
                                                QQuickItem *field);
};
