import QtQuick
import QtQuick.Controls

// View: the zoom of the conversations, from any window of the app.
Menu {
    id: menu

    required property AppCommands commands

    title: qsTr("&View")
    delegate: AppMenuItem {}

    AppMenuItem { action: menu.commands.zoomIn }
    AppMenuItem { action: menu.commands.zoomOut }
    AppMenuItem { action: menu.commands.resetZoom }
}
