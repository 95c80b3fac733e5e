#include "qtworkarounds.h"

#include <QQuickItem>

namespace QtWorkarounds {

QQuickItem *popupItemOf(QObject *popup)
{
    if constexpr (!checked)
        return nullptr;
    auto *content = popup ? popup->property("contentItem").value<QQuickItem *>() : nullptr;
    return content ? content->parentItem() : nullptr;
}

bool isMenuItem(const QObject *item)
{
    if constexpr (!checked)
        return false;
    // Templates' C++ types are private; the class name is all a plugin can test.
    return item && item->inherits("QQuickMenuItem");
}

bool closeThroughMenuBarTitle(QObject *menu)
{
    if constexpr (!checked)
        return false;
    auto *title = menu ? menu->property("parent").value<QQuickItem *>() : nullptr;
    if (!title || !title->inherits("QQuickMenuBarItem") ||
        title->property("menu").value<QObject *>() != menu)
        return false;
    // A title's triggered() toggles its menu through the bar, which keeps the bar's
    // own idea of the open menu right; undocumented, but what a click does.
    return QMetaObject::invokeMethod(title, "triggered");
}

QQuickItem *fileDialogNameField(QObject *window)
{
    if constexpr (!checked)
        return nullptr;
    if (!window)
        return nullptr;
    // The dialog's items hang off the dialog object, not the window's content item.
    const auto fields = window->findChildren<QQuickItem *>(QStringLiteral("fileNameTextField"));
    for (QQuickItem *field : fields) {
        if (field->isVisible())
            return field;
    }
    return nullptr;
}

QObject *fileDialogAround(const QQuickItem *field)
{
    if constexpr (!checked)
        return nullptr;
    for (QObject *dialog = field ? field->parent() : nullptr; dialog; dialog = dialog->parent()) {
        if (dialog->inherits("QQuickPopup") && dialog->metaObject()->indexOfMethod("accept()") >= 0)
            return dialog;
    }
    return nullptr;
}

} // namespace QtWorkarounds
