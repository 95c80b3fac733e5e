import QtQuick
import QtQuick.Controls
import Confabo.Ui

// The link to the page where OpenRouter hands out API keys, opened in the browser.
AbstractButton {
    id: link

    readonly property url target: "https://openrouter.ai/keys"

    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Link
    text: qsTr("Get your API key from OpenRouter")
    Accessible.name: text

    contentItem: Row {
        spacing: 4
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: link.text
            font.pixelSize: link.font.pixelSize
            font.underline: link.hovered || link.visualFocus
            color: Theme.link
        }
        SymbolImage {
            anchors.verticalCenter: parent.verticalCenter
            width: link.font.pixelSize
            height: link.font.pixelSize
            name: "arrow.up.right.square"
            color: Theme.link
        }
    }

    HoverHandler { cursorShape: Qt.PointingHandCursor }
    onClicked: Qt.openUrlExternally(target)
}
