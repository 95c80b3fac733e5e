import QtQuick
import QtQuick.Controls

// File: the app's commands, and Save and Save As in a window that shows a document.
Menu {
    id: menu

    required property AppCommands commands
    // Save and Save As, for a window that shows a document.
    property bool offersSave: false

    signal saveRequested()
    signal saveAsRequested()

    title: qsTr("&File")
    delegate: AppMenuItem {}

    AppMenuItem { action: menu.commands.newDocument }
    AppMenuItem { action: menu.commands.open }
    RecentMenu {}
    MenuSeparator {}
    // Qt 6.4's type descriptions lack StandardKey.
    Action {
        id: saveAction
        text: qsTr("&Save")
        shortcut: StandardKey.Save // qmllint disable unqualified
        onTriggered: menu.saveRequested()
    }
    Action {
        id: saveAsAction
        text: qsTr("Save &As...")
        shortcut: "Ctrl+Shift+S"
        onTriggered: menu.saveAsRequested()
    }
    MenuSeparator { id: saveSeparator }
    AppMenuItem { action: menu.commands.close }
    AppMenuItem { action: menu.commands.settings }
    MenuSeparator {}
    AppMenuItem { action: menu.commands.quit }

    // A window without a document has no Save entries, nor their keys.
    Component.onCompleted: {
        if (!menu.offersSave) {
            menu.removeAction(saveAction)
            menu.removeAction(saveAsAction)
            menu.removeItem(saveSeparator)
        }
    }
}
