import QtQuick
import Confabo.Settings
import Confabo.Conversation
import Confabo.Ui

// The reply while it is written: the assistant's header, the reasoning so far in
// small italics, then the text. Each model row is one Text that never changes once
// the next row exists, so new text lays out only the last one. In the Formatted
// view the rows of whole blocks are formatted; the block being written is plain.
Column {
    id: root

    required property StreamedText text
    required property StreamedText reasoning
    // The part of this row the list shows, in its own coordinates: rows outside it
    // are kept in place but not drawn, so that a long reply costs each frame only
    // what is on screen.
    property real shownTop: -Infinity
    property real shownHeight: Infinity

    readonly property real uiScale: Preferences.uiScale
    readonly property real sideInset: 24 * uiScale
    readonly property alias textRows: textRows

    topPadding: 14 * uiScale
    bottomPadding: 14 * uiScale
    spacing: 6 * uiScale
    Accessible.role: Accessible.ListItem
    Accessible.name: qsTr("Assistant, writing")

    Row {
        x: root.sideInset
        spacing: 6 * root.uiScale
        SymbolImage {
            anchors.verticalCenter: parent.verticalCenter
            width: 16 * root.uiScale
            height: width
            name: "sparkle"
            color: Theme.purple
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Assistant")
            textFormat: Text.PlainText
            font.pixelSize: Math.round(12 * root.uiScale)
            font.weight: Font.DemiBold
            color: Theme.secondary
        }
    }

    StreamedRows {
        x: root.sideInset
        width: root.width - 2 * root.sideInset
        visible: !root.reasoning.isEmpty
        model: root.reasoning
        shownTop: root.shownTop - y
        shownHeight: root.shownHeight
        font.pixelSize: Math.round(13 * root.uiScale)
        font.italic: true
        color: Theme.secondary
    }

    StreamedRows {
        id: textRows
        x: root.sideInset
        width: root.width - 2 * root.sideInset
        model: root.text
        shownTop: root.shownTop - y
        shownHeight: root.shownHeight
        font.family: Preferences.fontFamily
        font.pixelSize: Math.round(15 * root.uiScale)
        color: Theme.primary
        lineSpacing: 4 * root.uiScale
        uiScale: root.uiScale
    }
}
