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

    title: qsTr("Settings")
    width: 400
    height: 360
    minimumWidth: 400
    maximumWidth: 400
    minimumHeight: 360
    maximumHeight: 360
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

    Loader {
        id: content
        anchors.fill: parent
        active: false
        sourceComponent: Component {
            SettingsView {}
        }
    }

    Connections {
        target: window.view
        function onDone() { window.close() }
    }
}
