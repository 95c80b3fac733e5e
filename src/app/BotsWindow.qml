import QtQuick
import Confabo.App
import Confabo.Bots
import Confabo.Settings

// The single bots window. It follows the desktop's colour scheme, not the
// conversations' theme, and its view is made anew each time it is shown.
ThemedWindow {
    id: window

    readonly property alias view: viewLoader.item

    title: qsTr("Bots")
    width: 760
    height: 520
    minimumWidth: 600
    minimumHeight: 400
    dark: SystemAppearance.dark

    Loader {
        id: viewLoader
        anchors.fill: parent
        active: window.visible
        sourceComponent: BotsView {}
    }

    // Qt 6.4's type descriptions lack StandardKey.
    // qmllint disable unqualified
    Shortcut { sequence: StandardKey.Close; onActivated: window.close() }
    Shortcut { sequence: StandardKey.New; onActivated: App.newDocument() }
    Shortcut { sequence: StandardKey.Quit; onActivated: App.quit() }
    // qmllint enable unqualified
    Shortcut { sequence: "Ctrl+,"; onActivated: App.showSettingsWindow() }
}
