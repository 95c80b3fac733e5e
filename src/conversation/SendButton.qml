import QtQuick
import QtQuick.Controls
import Confabo.Settings
import Confabo.Conversation
import Confabo.Ui

// Sends the message; while a reply is awaited it becomes the Stop button.
AbstractButton {
    id: root

    required property Conversation conversation
    readonly property real uiScale: Preferences.uiScale
    readonly property bool stopping: conversation.awaitingReply

    implicitWidth: 32 * uiScale
    implicitHeight: 32 * uiScale
    enabled: stopping || conversation.canSend
    // Reached with Tab; a click leaves the keyboard in the message field.
    focusPolicy: Qt.TabFocus
    Accessible.name: stopping ? qsTr("Stop") : qsTr("Send")
    readonly property alias tip: tip
    hoverEnabled: true

    contentItem: Item {
        SymbolImage {
            anchors.fill: parent
            visible: !root.stopping
            name: "arrow-up-in-circle"
            color: root.conversation.canSend ? Theme.accent : Theme.secondary
        }
        // A filled square in a ring, drawn in the symbols' line weight.
        Rectangle {
            anchors.fill: parent
            anchors.margins: parent.width / 12
            visible: root.stopping
            radius: width / 2
            color: Theme.tinted(Theme.accent, 0.3)
            border.width: parent.width / 12
            border.color: Theme.accent
            Rectangle {
                anchors.centerIn: parent
                width: parent.width * 0.34
                height: width
                radius: width / 6
                color: Theme.accent
            }
        }
    }
    // A tip of its own: the shared one keeps the text it was asked with while it
    // waits for its delay, so a click in that time brought up the old state's text.
    ToolTip {
        id: tip
        text: root.stopping ? qsTr("Stop (Esc)") : qsTr("Send (Return)")
        visible: root.hovered
        delay: 600
        // Shown over the Stop button, the tip must not take the Escape that stops.
        closePolicy: Popup.NoAutoClose
    }
    background: FocusRing { control: root }
    onClicked: stopping ? conversation.stop() : conversation.send()
}
