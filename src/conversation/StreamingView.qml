import QtQuick
import Confabo.Settings
import Confabo.Conversation
import Confabo.Ui

// The reply while it is written: the assistant's header, the reasoning so far in
// small italics, then the text. Each model row is one Text that never changes once
// the next row exists, so new text lays out only the last one.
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

    // Qt 6.4's qmllint cannot follow ids into a component (6.5 adds ComponentBehavior).
    // qmllint disable unqualified
    Column {
        x: root.sideInset
        width: root.width - 2 * root.sideInset
        visible: !root.reasoning.isEmpty
        Repeater {
            model: root.reasoning
            delegate: Text {
                required property string rowText
                text: rowText
                opacity: textRows.y + y + height >= root.shownTop
                         && textRows.y + y <= root.shownTop + root.shownHeight ? 1 : 0
                width: parent ? parent.width : 0
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: Math.round(13 * root.uiScale)
                font.italic: true
                color: Theme.secondary
            }
        }
    }

    Column {
        id: textRows
        x: root.sideInset
        width: root.width - 2 * root.sideInset
        Repeater {
            model: root.text
            delegate: Text {
                required property string rowText
                text: rowText
                opacity: textRows.y + y + height >= root.shownTop
                         && textRows.y + y <= root.shownTop + root.shownHeight ? 1 : 0
                width: parent ? parent.width : 0
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Preferences.fontFamily
                font.pixelSize: Math.round(15 * root.uiScale)
                color: Theme.primary
            }
        }
    }
    // qmllint enable unqualified
}
