#include "settingsqtworkarounds.h"

#include <QObject>

namespace QtWorkarounds {

QObject *accessibleAttachedOf(const QObject *item)
{
    if constexpr (!accessibleAttachedChecked)
        return nullptr;
    if (!item)
        return nullptr;
    // Attached objects are children of the item they attach to; their type is private.
    const auto children = item->children();
    for (QObject *child : children) {
        if (child->inherits("QQuickAccessibleAttached"))
            return child;
    }
    return nullptr;
}

} // namespace QtWorkarounds
