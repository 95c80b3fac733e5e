import QtQuick
import Confabo.App
import Confabo.Bots
import Confabo.Settings

// The single bots window. It follows the desktop's colour scheme, not the
// conversations' theme, and its view is made anew each time it is shown.
ThemedWindow {
    id: window

    // The content while the window is shown, else null.
    readonly property BotsView view: viewLoader.item as BotsView

    title: qsTr("Bots")
    width: 760
    height: 520
    minimumWidth: 600
    minimumHeight: 400
    dark: SystemAppearance.dark

    menuBar: BotsWindowMenuBar {
        controller: window.view ? window.view.controller : null
        onOpenRequested: openDialog.open()
        onCloseRequested: window.close()
    }

    OpenDialog {
        id: openDialog
        objectName: "openDialog"
    }

    Loader {
        id: viewLoader
        anchors.fill: parent
        // The bot list takes the keyboard when the window opens.
        focus: true
        active: window.visible
        sourceComponent: BotsView {}
    }
}
