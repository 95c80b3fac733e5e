import QtQuick
import Confabo.Settings
import Confabo.Ui

// Shown while the transcript has no message and no reply is awaited.
Item {
    id: root

    property bool hasBot: false
    property string botName
    readonly property real uiScale: Preferences.uiScale
    readonly property alias symbol: symbol
    readonly property alias title: title
    readonly property alias caption: caption

    Column {
        anchors.centerIn: parent
        spacing: 12 * root.uiScale

        SymbolImage {
            id: symbol
            anchors.horizontalCenter: parent.horizontalCenter
            width: 48 * root.uiScale
            height: width
            name: "speech-bubbles"
            color: Theme.tertiary
        }
        Text {
            id: title
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Start a conversation")
            font.pixelSize: 20 * root.uiScale
            color: Theme.secondary
        }
        Text {
            id: caption
            anchors.horizontalCenter: parent.horizontalCenter
            // A bot's name is shown as it is, never translated.
            text: root.hasBot ? root.botName : qsTr("No bots configured")
            textFormat: Text.PlainText
            // A long name ends in an ellipsis inside the window instead of running past it.
            width: Math.min(implicitWidth, root.width - 32 * root.uiScale)
            elide: Text.ElideRight
            font.pixelSize: 13 * root.uiScale
            color: root.hasBot ? Theme.tertiary : Theme.orange
        }
    }
}
