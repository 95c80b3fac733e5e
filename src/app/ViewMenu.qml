import QtQuick
import QtQuick.Controls

// View: the zoom of the conversations, from any window of the app.
Menu {
    id: viewMenu

    required property AppCommands commands

    title: qsTr("&View")
    delegate: AppMenuItem {}

    // Qt 6.4's qmllint cannot follow ids into a component (6.5 adds ComponentBehavior).
    // qmllint disable unqualified
    readonly property Component entries: Component {
        MenuEntries {
            AppMenuItem { action: viewMenu.commands.zoomIn }
            AppMenuItem { action: viewMenu.commands.zoomOut }
            AppMenuItem { action: viewMenu.commands.resetZoom }
        }
    }
    // qmllint enable unqualified
}
