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
    font.underline: hovered || visualFocus

    contentItem: Row {
        spacing: 4
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: link.text
            font: link.font
            color: Theme.link
        }
        SymbolImage {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.round(fontMetrics.ascent)
            height: width
            name: "arrow-out-of-square"
            color: Theme.link
        }
    }

    FontMetrics {
        id: fontMetrics
        font: link.font
    }

    FocusFrame { shown: link.visualFocus; outset: 2; controlRadius: 2 }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
    onClicked: Qt.openUrlExternally(target)
}
