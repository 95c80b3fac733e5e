import QtQuick
import QtQuick.Controls
import Confabo.App
import Confabo.Settings

// The app's commands that every window offers, each with its key: the menus show
// these actions, and a window without menus takes their keys all the same.
QtObject {
    id: commands

    signal openRequested()
    signal closeRequested()

    // Close and Quit keep the desktops' keys: the platform's standard ones may be
    // Ctrl+F4, or nothing at all. Qt 6.4's type descriptions lack StandardKey.
    // qmllint disable unqualified
    readonly property Action newDocument: Action {
        text: qsTr("&New")
        shortcut: StandardKey.New
        onTriggered: App.newDocument()
    }
    readonly property Action open: Action {
        text: qsTr("&Open...")
        shortcut: StandardKey.Open
        onTriggered: commands.openRequested()
    }
    // qmllint enable unqualified
    readonly property Action close: Action {
        text: qsTr("&Close")
        shortcut: "Ctrl+W"
        onTriggered: commands.closeRequested()
    }
    readonly property Action settings: Action {
        text: qsTr("Se&ttings...")
        shortcut: "Ctrl+,"
        onTriggered: App.showSettingsWindow()
    }
    readonly property Action quit: Action {
        text: qsTr("&Quit")
        shortcut: "Ctrl+Q"
        onTriggered: App.quit()
    }

    readonly property Action zoomIn: Action {
        text: qsTr("Zoom &In")
        shortcut: "Ctrl++"
        onTriggered: Preferences.zoomIn()
    }
    // Ctrl+= zooms in too, for keyboards where "+" needs Shift.
    readonly property Shortcut zoomInWithoutShift: Shortcut {
        sequence: "Ctrl+="
        onActivated: Preferences.zoomIn()
    }
    readonly property Action zoomOut: Action {
        text: qsTr("Zoom &Out")
        shortcut: "Ctrl+-"
        onTriggered: Preferences.zoomOut()
    }
    readonly property Action resetZoom: Action {
        text: qsTr("&Reset Zoom")
        shortcut: "Ctrl+0"
        onTriggered: Preferences.resetZoom()
    }

    readonly property Action findInConversations: Action {
        text: qsTr("F&ind in Conversations...")
        shortcut: "Ctrl+Shift+F"
        onTriggered: App.showSearchWindow()
    }

    readonly property Action manageBots: Action {
        text: qsTr("Manage Bots...")
        shortcut: "Ctrl+B"
        onTriggered: App.showBotsWindow()
    }
}
