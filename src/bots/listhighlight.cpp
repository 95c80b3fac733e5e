/*
 * Moves a combo box's highlight by sending it key presses, reading the highlighted row again
 * before each one.
 */
#include "listhighlight.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>

void ListHighlight::moveTo(QObject *comboBox, int index)
{
    if (!comboBox)
        return;
    const int count = comboBox->property("count").toInt();
    if (index < 0 || index >= count)
        return;
    // One step per key, never more than the rows there are.
    for (int step = 0; step < count; ++step) {
        const int highlighted = comboBox->property("highlightedIndex").toInt();
        if (highlighted == index)
            return;
        // From row 1 to row 4 this sends Down three times. With nothing highlighted, at -1, it
        // starts with Down as well.
        const Qt::Key key = highlighted < index ? Qt::Key_Down : Qt::Key_Up;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(comboBox, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(comboBox, &release);
    }
}
