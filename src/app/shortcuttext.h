#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// How a menu item shows its shortcut: the desktop's text for a key sequence or
// a standard key, as QML's Action holds them.
class ShortcutText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // "Ctrl+O" for StandardKey.Open or "Ctrl+O"; empty for no shortcut.
    Q_INVOKABLE static QString of(const QVariant &shortcut);
};
