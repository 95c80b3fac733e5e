#pragma once

#include <QtGlobal>

class QObject;

// The settings layer's one reliance on Qt Quick's insides: where an item keeps
// what its QML gave as Accessible.name. Checked on Qt 6.4 only; on another Qt
// the answer is "not there" and the field goes without a name until checked again.
namespace QtWorkarounds {

constexpr bool accessibleAttachedChecked =
    QT_VERSION >= QT_VERSION_CHECK(6, 4, 0) && QT_VERSION < QT_VERSION_CHECK(6, 5, 0);

// The object behind `item`'s Accessible attached properties (it has "name" and
// "description"); null when the QML set none. Pinned by tst_accessibility (the key field's name).
QObject *accessibleAttachedOf(const QObject *item);

} // namespace QtWorkarounds
