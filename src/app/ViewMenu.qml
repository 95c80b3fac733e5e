import QtQuick
import QtQuick.Controls
import Confabo.Settings

// View: the zoom of the conversations, from any window of the app.
Menu {
    title: qsTr("&View")
    delegate: AppMenuItem {}

    Action { text: qsTr("Zoom &In"); shortcut: "Ctrl++"; onTriggered: Preferences.zoomIn() }
    Action { text: qsTr("Zoom &Out"); shortcut: "Ctrl+-"; onTriggered: Preferences.zoomOut() }
    Action { text: qsTr("&Reset Zoom"); shortcut: "Ctrl+0"; onTriggered: Preferences.resetZoom() }
}
