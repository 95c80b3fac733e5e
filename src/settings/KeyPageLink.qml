import QtQuick
import QtQuick.Controls
import Confabo.Ui

// The link to the page where OpenRouter hands out API keys, opened in the browser.
AbstractButton {
    id: link

    required property Theme theme
    readonly property url target: "https://openrouter.ai/keys"

    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Link
    Accessible.name: label.text

    contentItem: Row {
        spacing: 4
        Label {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Get your API key from OpenRouter")
            font.pixelSize: link.font.pixelSize
            font.underline: link.hovered || link.visualFocus
            color: link.theme.link
        }
        SymbolImage {
            anchors.verticalCenter: parent.verticalCenter
            width: link.font.pixelSize
            height: link.font.pixelSize
            name: "arrow.up.right.square"
            color: link.theme.link
        }
    }

    HoverHandler { cursorShape: Qt.PointingHandCursor }
    onClicked: Qt.openUrlExternally(target)
}
