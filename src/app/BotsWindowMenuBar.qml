import QtQuick
import QtQuick.Controls
import Confabo.App
import Confabo.Bots
import Confabo.Settings

// The bots window's menus: the app's commands, and undo for a deleted bot.
DesktopMenuBar {
    id: root

    property BotsViewController controller: null

    signal openRequested()
    signal closeRequested()

    // Close and Quit keep the desktops' keys: the platform's standard ones may be
    // Ctrl+F4, or nothing at all. Qt 6.4's type descriptions lack StandardKey.
    // qmllint disable unqualified
    Menu {
        title: qsTr("&File")
        delegate: AppMenuItem {}
        Action { text: qsTr("&New"); shortcut: StandardKey.New; onTriggered: App.newDocument() }
        Action { text: qsTr("&Open..."); shortcut: StandardKey.Open; onTriggered: root.openRequested() }
        RecentMenu {}
        MenuSeparator {}
        Action { text: qsTr("&Close"); shortcut: "Ctrl+W"; onTriggered: root.closeRequested() }
        Action { text: qsTr("Se&ttings..."); shortcut: "Ctrl+,"; onTriggered: App.showSettingsWindow() }
        MenuSeparator {}
        Action { text: qsTr("&Quit"); shortcut: "Ctrl+Q"; onTriggered: App.quit() }
    }

    Menu {
        title: qsTr("&Edit")
        delegate: AppMenuItem {}
        // A focused text field takes Ctrl+Z for its own undo first.
        Action {
            objectName: "undoDeleteAction"
            text: qsTr("&Undo Delete")
            shortcut: StandardKey.Undo
            enabled: root.controller !== null && root.controller.canUndoDelete
            onTriggered: root.controller.undoDelete()
        }
        MenuSeparator {}
        // The text fields take these keys themselves; the entries show them.
        Action {
            readonly property int shownShortcut: StandardKey.Cut
            text: qsTr("Cu&t")
            onTriggered: root.edit("cut")
        }
        Action {
            readonly property int shownShortcut: StandardKey.Copy
            text: qsTr("&Copy")
            onTriggered: root.edit("copy")
        }
        Action {
            readonly property int shownShortcut: StandardKey.Paste
            text: qsTr("&Paste")
            onTriggered: root.edit("paste")
        }
        Action {
            readonly property int shownShortcut: StandardKey.SelectAll
            text: qsTr("Select &All")
            onTriggered: root.edit("selectAll")
        }
        // qmllint enable unqualified
    }

    ViewMenu {}
    BotsMenu {}

    // Ctrl+= zooms in too, for keyboards where "+" needs Shift.
    Shortcut { sequence: "Ctrl+="; onActivated: Preferences.zoomIn() }
}
