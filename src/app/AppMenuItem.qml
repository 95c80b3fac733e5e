import QtQuick
import QtQuick.Controls
import Confabo.App
import Confabo.Ui

// A menu item that shows its action's shortcut at the right, as desktop menus do.
MenuItem {
    id: item

    // An action whose key is handled elsewhere names it as shownShortcut.
    readonly property var keys: !action ? undefined
        : action.shownShortcut !== undefined ? action.shownShortcut : action.shortcut // qmllint disable
    readonly property string shortcutText: keys !== undefined ? ShortcutText.of(keys) : ""

    // Screen readers read entries without their mnemonic markers.
    Accessible.name: Mnemonic.plain(text)
    rightPadding: padding + (shortcutText === "" ? 0 : shortcutLabel.implicitWidth + 32)

    Label {
        id: shortcutLabel
        objectName: "shortcutLabel"
        anchors.right: parent.right
        anchors.rightMargin: item.padding + 4
        anchors.verticalCenter: parent.verticalCenter
        visible: item.shortcutText !== ""
        text: item.shortcutText
        color: item.highlighted ? item.palette.highlightedText : item.palette.placeholderText
    }
}
