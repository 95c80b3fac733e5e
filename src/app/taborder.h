#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Tab follows the order items are drawn in on screen, not the order they were
// made in: a button box places its buttons in the desktop's order, by role.
class TabOrder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Orders the control's content children (a button box's buttons) by their
    // place on screen, left to right, so that Tab visits them that way.
    Q_INVOKABLE static void followPositions(QObject *control);
};
