import QtQuick
import Confabo.Settings
import Confabo.Ui

// The row at the end of the list while a reply is awaited: a pulsing sparkle and
// "Thinking" with one to three dots that change every 0.4 seconds. A new row
// starts again at one dot; the timer goes with the row.
Item {
    id: root

    property int phase: 0

    readonly property real uiScale: Preferences.uiScale
    readonly property real sideInset: 24 * uiScale
    readonly property real topInset: 14 * uiScale
    readonly property string text: qsTr("Thinking") + ".".repeat(phase % 3 + 1)

    readonly property alias symbol: symbol
    readonly property alias label: label

    // Same insets as a message row, so the sparkle stands under the header symbols.
    implicitWidth: label.x + label.implicitWidth + sideInset
    implicitHeight: Math.max(symbol.height, label.implicitHeight) + 2 * topInset
    width: implicitWidth
    height: implicitHeight

    SymbolImage {
        id: symbol
        x: root.sideInset
        anchors.verticalCenter: parent.verticalCenter
        width: 16 * root.uiScale
        height: width
        name: "sparkle"
        color: Theme.purple

        SequentialAnimation on opacity {
            loops: Animation.Infinite
            NumberAnimation { to: 0.3; duration: 600; easing.type: Easing.InOutSine }
            NumberAnimation { to: 1; duration: 600; easing.type: Easing.InOutSine }
        }
    }

    Text {
        id: label
        x: symbol.x + symbol.width + 6 * root.uiScale
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        textFormat: Text.PlainText
        font.pixelSize: Math.round(12 * root.uiScale)
        color: Theme.secondary
    }

    Timer {
        interval: 400
        repeat: true
        running: true
        onTriggered: root.phase += 1
    }
}
