#include "qtworkarounds.h"

#include <QQuickItem>
#include <QString>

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

QObject *fileDialogTitled(QObject *window, const QString &title)
{
    if constexpr (!checked)
        return nullptr;
    // Qt's dialog hangs off the window, not the FileDialog that made it, so the
    // title is what tells one window's dialogs apart.
    // It turns visible after the FileDialog does, so a hidden one with the title
    // is the answer when no visible one has it.
    const auto dialogs = window ? window->findChildren<QObject *>() : QList<QObject *>();
    QObject *found = nullptr;
    for (QObject *dialog : dialogs) {
        if (!dialog->inherits("QQuickFileDialogImpl") ||
            dialog->property("title").toString() != title)
            continue;
        if (dialog->property("visible").toBool())
            return dialog;
        found = found ? found : dialog;
    }
    return found;
}

QQuickItem *fileDialogHeader(QObject *dialog)
{
    if constexpr (!checked)
        return nullptr;
    // The dialog heads its popup with a column of the title and the path bar: the
    // header itself in Fusion's variant, the content of a pane in the default one
    // (which is the one shown, whatever the style).
    auto *header = dialog ? dialog->property("header").value<QQuickItem *>() : nullptr;
    if (header && header->inherits("QQuickPane"))
        header = header->property("contentItem").value<QQuickItem *>();
    return header && (header->inherits("QQuickColumnLayout") || header->inherits("QQuickColumn"))
               ? header
               : nullptr;
}

QQuickItem *fileDialogList(QObject *dialog)
{
    if constexpr (!checked)
        return nullptr;
    return dialog ? dialog->findChild<QQuickItem *>(QStringLiteral("fileDialogListView")) : nullptr;
}

} // namespace QtWorkarounds
