import QtQuick
import QtQuick.Controls
import Confabo.App
import Confabo.Document
import Confabo.Settings

// The menus of a conversation window; their commands act on this window's
// document, the front one whenever a menu or a shortcut is used.
MenuBar {
    id: root

    required property DocumentSession session
    property var botItems: []

    // Screen readers read titles and entries without their mnemonic markers.
    delegate: MenuBarItem { Accessible.name: text.replace(/&(.)/g, "$1") }

    signal saveAsRequested()
    signal openRequested()
    signal closeRequested()

    function editTarget() { return root.Window.window ? root.Window.window.activeFocusItem : null }
    function edit(command) {
        const item = editTarget()
        if (item && typeof item[command] === "function")
            item[command]()
    }

    // Qt 6.4's type descriptions lack StandardKey.
    // qmllint disable unqualified
    Menu {
        title: qsTr("&File")
        delegate: MenuItem { Accessible.name: text.replace(/&(.)/g, "$1") }
        Action { text: qsTr("&New"); shortcut: StandardKey.New; onTriggered: App.newDocument() }
        Action { text: qsTr("&Open..."); shortcut: StandardKey.Open; onTriggered: root.openRequested() }
        Menu {
            id: recentMenu
            title: qsTr("Open &Recent")
            delegate: MenuItem { Accessible.name: text.replace(/&(.)/g, "$1") }
            enabled: App.recentFiles.length > 0
            Instantiator {
                model: App.recentFiles
                delegate: MenuItem {
                    required property string modelData
                    text: modelData.substring(modelData.lastIndexOf("/") + 1)
                    onTriggered: App.openFiles([modelData])
                }
                onObjectAdded: (index, object) => recentMenu.insertItem(index, object)
                onObjectRemoved: (index, object) => recentMenu.removeItem(object)
            }
            MenuSeparator {}
            Action { text: qsTr("&Clear Menu"); onTriggered: App.clearRecentFiles() }
        }
        MenuSeparator {}
        Action {
            text: qsTr("&Save")
            shortcut: StandardKey.Save
            onTriggered: root.session.filePath === "" ? root.saveAsRequested() : root.session.save()
        }
        Action { text: qsTr("Save &As..."); shortcut: "Ctrl+Shift+S"; onTriggered: root.saveAsRequested() }
        MenuSeparator {}
        Action { text: qsTr("&Close"); shortcut: StandardKey.Close; onTriggered: root.closeRequested() }
        Action { text: qsTr("Se&ttings..."); shortcut: "Ctrl+,"; onTriggered: App.showSettingsWindow() }
        MenuSeparator {}
        Action { text: qsTr("&Quit"); shortcut: StandardKey.Quit; onTriggered: App.quit() }
    }

    // qmllint enable unqualified

    Menu {
        title: qsTr("&Edit")
        delegate: MenuItem { Accessible.name: text.replace(/&(.)/g, "$1") }
        Action { text: qsTr("&Undo"); onTriggered: root.edit("undo") }
        Action { text: qsTr("&Redo"); onTriggered: root.edit("redo") }
        MenuSeparator {}
        Action { text: qsTr("Cu&t"); onTriggered: root.edit("cut") }
        Action { text: qsTr("&Copy"); onTriggered: root.edit("copy") }
        Action { text: qsTr("&Paste"); onTriggered: root.edit("paste") }
        Action { text: qsTr("Select &All"); onTriggered: root.edit("selectAll") }
    }

    Menu {
        title: qsTr("&View")
        delegate: MenuItem { Accessible.name: text.replace(/&(.)/g, "$1") }
        Action { text: qsTr("Zoom &In"); shortcut: "Ctrl++"; onTriggered: Preferences.zoomIn() }
        Action { text: qsTr("Zoom &Out"); shortcut: "Ctrl+-"; onTriggered: Preferences.zoomOut() }
    }

    Menu {
        id: botsMenu
        title: qsTr("&Bots")
        delegate: MenuItem { Accessible.name: text.replace(/&(.)/g, "$1") }
        // Built afresh each time it opens, from the library as saved.
        onAboutToShow: root.botItems = App.libraryBotsForMenu()
        Instantiator {
            model: root.botItems
            delegate: MenuItem {
                required property var modelData
                text: modelData.name
                // Qt 6.4's qmllint cannot follow ids into a component (6.5 adds ComponentBehavior).
                onTriggered: root.session.document.activeBotId = modelData.botId // qmllint disable unqualified
            }
            onObjectAdded: (index, object) => botsMenu.insertItem(index, object)
            onObjectRemoved: (index, object) => botsMenu.removeItem(object)
        }
        MenuSeparator { visible: root.botItems.length > 0; height: visible ? implicitHeight : 0 }
        Action { text: qsTr("Manage Bots..."); shortcut: "Ctrl+B"; onTriggered: App.showBotsWindow() }
    }

    // Ctrl+= zooms in too, for keyboards where "+" needs Shift.
    Shortcut { sequence: "Ctrl+="; onActivated: Preferences.zoomIn() }
}
