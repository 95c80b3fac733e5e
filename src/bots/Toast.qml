import QtQuick
import Confabo.Bots
import Confabo.Ui

// A short note at the bottom centre of its parent: slides up from the bottom
// edge while fading in, and back down while fading out.
Rectangle {
    id: root

    property string message
    // The text stays while the toast slides away.
    property string shownText

    readonly property bool shown: message !== ""
    onMessageChanged: if (message !== "") shownText = message

    anchors.horizontalCenter: parent.horizontalCenter
    y: shown ? parent.height - height - 16 : parent.height
    opacity: shown ? 1 : 0
    visible: opacity > 0
    width: label.implicitWidth + 24
    height: label.implicitHeight + 12
    radius: 6
    color: Theme.toastBackground
    border.width: 1
    border.color: Theme.separator

    Behavior on y { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }
    Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }

    Text {
        id: label
        anchors.centerIn: parent
        text: root.shownText
        textFormat: Text.PlainText
        font.pixelSize: BotsText.caption
        color: Theme.primary
    }
}
