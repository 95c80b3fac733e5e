import QtQuick
import QtQuick.Controls

// File: the app's commands, and Save, Save As and Export in a window that shows a document.
Menu {
    id: menu

    required property AppCommands commands
    // Save, Save As and Export, for a window that shows a document.
    property bool offersSave: false

    signal saveRequested()
    signal saveAsRequested()
    signal exportRequested()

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
    Action {
        id: exportAction
        text: qsTr("&Export...")
        shortcut: "Ctrl+Shift+E"
        onTriggered: menu.exportRequested()
    }
    MenuSeparator { id: saveSeparator }
    AppMenuItem { action: menu.commands.close }
    AppMenuItem { action: menu.commands.settings }
    MenuSeparator {}
    AppMenuItem { action: menu.commands.quit }

    // A window without a document has no Save or Export entries, nor their keys.
    Component.onCompleted: {
        if (!menu.offersSave) {
            menu.removeAction(saveAction)
            menu.removeAction(saveAsAction)
            menu.removeAction(exportAction)
            menu.removeItem(saveSeparator)
        }
    }
}
