import QtQuick
import QtQuick.Controls
import Confabo.App
import Confabo.Document
import Confabo.Settings

// The menus of a conversation window; their commands act on this window's
// document, the front one whenever a menu or a shortcut is used.
DesktopMenuBar {
    id: root

    required property DocumentSession session

    signal saveAsRequested()
    signal openRequested()
    signal closeRequested()
    signal findRequested()
    signal copyConversationRequested()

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
        Action {
            text: qsTr("&Save")
            shortcut: StandardKey.Save
            onTriggered: root.session.needsSaveAs ? root.saveAsRequested() : root.session.save()
        }
        Action { text: qsTr("Save &As..."); shortcut: "Ctrl+Shift+S"; onTriggered: root.saveAsRequested() }
        MenuSeparator {}
        Action { text: qsTr("&Close"); shortcut: "Ctrl+W"; onTriggered: root.closeRequested() }
        Action { text: qsTr("Se&ttings..."); shortcut: "Ctrl+,"; onTriggered: App.showSettingsWindow() }
        MenuSeparator {}
        Action { text: qsTr("&Quit"); shortcut: "Ctrl+Q"; onTriggered: App.quit() }
    }

    // qmllint enable unqualified

    Menu {
        title: qsTr("&Edit")
        delegate: AppMenuItem {}
        // The text fields take their own keys; the entries show them and act on
        // the field that has the keyboard. Qt 6.4's type descriptions lack StandardKey.
        // qmllint disable unqualified
        Action {
            readonly property int shownShortcut: StandardKey.Undo
            text: qsTr("&Undo")
            onTriggered: root.edit("undo")
        }
        Action {
            readonly property int shownShortcut: StandardKey.Redo
            text: qsTr("&Redo")
            onTriggered: root.edit("redo")
        }
        MenuSeparator {}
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
        MenuSeparator {}
        // The find bar's own key works in the window; the entry only shows it.
        Action {
            readonly property int shownShortcut: StandardKey.Find // qmllint disable unqualified
            text: qsTr("&Find...")
            onTriggered: root.findRequested()
        }
        Action { text: qsTr("Copy Co&nversation"); onTriggered: root.copyConversationRequested() }
    }

    ViewMenu {}
    BotsMenu { session: root.session }

    // Ctrl+= zooms in too, for keyboards where "+" needs Shift.
    Shortcut { sequence: "Ctrl+="; onActivated: Preferences.zoomIn() }
}
