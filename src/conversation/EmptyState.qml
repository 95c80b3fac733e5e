import QtQuick
import Confabo.Settings
import Confabo.Conversation
import Confabo.Ui

// Shown while the transcript has no message and no reply is awaited.
Item {
    id: root

    required property Theme theme
    property bool hasBot: false
    property string botName
    readonly property real scale: Preferences.uiScale
    readonly property alias symbol: symbol
    readonly property alias title: title
    readonly property alias caption: caption

    Column {
        anchors.centerIn: parent
        spacing: 12 * root.scale

        SymbolImage {
            id: symbol
            anchors.horizontalCenter: parent.horizontalCenter
            width: 48 * root.scale
            height: width
            name: "bubble.left.and.bubble.right"
            color: root.theme.tertiary
        }
        Text {
            id: title
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Start a conversation")
            font.pixelSize: 20 * root.scale
            color: root.theme.secondary
        }
        Text {
            id: caption
            anchors.horizontalCenter: parent.horizontalCenter
            // A bot's name is shown as it is, never translated.
            text: root.hasBot ? root.botName : qsTr("No bots configured")
            textFormat: Text.PlainText
            font.pixelSize: 13 * root.scale
            color: root.hasBot ? root.theme.tertiary : root.theme.orange
        }
    }
}
