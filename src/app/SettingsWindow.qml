import QtQuick
import QtQuick.Controls

// The single settings window; its content comes with the settings form.
ApplicationWindow {
    title: qsTr("Settings")
    width: 480
    height: 360
    minimumWidth: 400
    minimumHeight: 280
}
