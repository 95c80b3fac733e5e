import QtQuick
import QtQuick.Controls

// The single bots window; its content comes with the bot editor.
ApplicationWindow {
    title: qsTr("Bots")
    width: 720
    height: 480
    minimumWidth: 500
    minimumHeight: 300
}
