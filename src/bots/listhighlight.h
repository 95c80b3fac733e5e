#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Moves an open ComboBox list's highlight to a row, as Up and Down would: the
// control keeps its highlighted row to itself, and Return takes that row.
class ListHighlight : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static void moveTo(QObject *comboBox, int index);
};
