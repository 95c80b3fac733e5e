#include "shortcuttext.h"

#include <QKeySequence>

QString ShortcutText::of(const QVariant &shortcut)
{
    QKeySequence sequence;
    // QML hands a StandardKey over as a number, a written sequence as text.
    if (shortcut.typeId() == QMetaType::QString)
        sequence = QKeySequence(shortcut.toString());
    else if (shortcut.canConvert<int>())
        sequence = QKeySequence::keyBindings(QKeySequence::StandardKey(shortcut.toInt())).value(0);
    else
        sequence = shortcut.value<QKeySequence>();
    return sequence.toString(QKeySequence::NativeText);
}
