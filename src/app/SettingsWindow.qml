import QtQuick
import Confabo.App
import Confabo.Settings

// The single settings window. It follows the desktop's colour scheme, not the
// conversation theme. Its content exists only while it is shown, so every showing
// reads the key afresh; the key is saved whenever the window goes away.
ThemedWindow {
    id: window

    // The content while the window is shown, else null.
    readonly property SettingsView view: content.item as SettingsView

    // A fixed size that shows the whole form; it grows with the desktop's font.
    readonly property size fixedSize: view ? Qt.size(view.implicitWidth, view.implicitHeight)
                                           : Qt.size(400, 360)

    title: qsTr("Settings")
    width: fixedSize.width
    height: fixedSize.height
    minimumWidth: fixedSize.width
    maximumWidth: fixedSize.width
    minimumHeight: fixedSize.height
    maximumHeight: fixedSize.height
    dark: SystemAppearance.dark

    // Every way of closing (close button, Escape, "Done", the app quitting) comes
    // through here, at once; the change of `visible` reaches QML only later, when
    // a quitting app may no longer run it.
    onClosing: {
        if (view)
            view.controller.save();
    }
    onVisibleChanged: content.active = visible

    Shortcut {
        sequence: "Escape"
        onActivated: window.close()
    }
    // The app's commands, as in every window.
    AppShortcuts {
        onOpenRequested: openDialog.open()
        onCloseRequested: window.close()
    }
    OpenDialog {
        id: openDialog
        objectName: "openDialog"
    }

    Loader {
        id: content
        anchors.fill: parent
        active: false
        focus: true
        sourceComponent: Component {
            SettingsView {
                keySection: Component {
                    SpendingSection {}
                }
            }
        }
    }

    Connections {
        target: window.view
        function onDone() { window.close() }
    }
}
