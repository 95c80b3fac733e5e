import QtQuick
import QtQuick.Controls
import Confabo.Settings
import Confabo.Ui

// Under a message: what the reply cost (its breakdown on hover or focus) and, under
// the last message when the conversation can be sent again, the Retry button.
Column {
    id: root

    property string usageLine: ""
    property string usageDetail: ""
    property bool showRetry: false
    readonly property real uiScale: Preferences.uiScale
    readonly property alias usage: usage
    readonly property alias retryButton: retryButton

    signal retryRequested()

    spacing: 6 * uiScale

    Text {
        id: usage
        visible: root.usageLine !== ""
        text: root.usageLine
        textFormat: Text.PlainText
        font.pixelSize: Math.round(11 * root.uiScale)
        color: Theme.tertiary
        activeFocusOnTab: visible
        Accessible.role: Accessible.StaticText
        Accessible.name: root.usageLine
        Accessible.description: root.usageDetail
        HoverHandler { id: usageHover }
        FocusFrame { shown: usage.activeFocus }
        ToolTip {
            text: root.usageDetail
            visible: (usageHover.hovered || usage.activeFocus) && root.usageDetail !== ""
            delay: usage.activeFocus ? 0 : 600
        }
    }

    Button {
        id: retryButton
        visible: root.showRetry
        text: qsTr("Retry")
        focusPolicy: Qt.TabFocus
        font.pixelSize: Math.round(13 * root.uiScale)
        Accessible.name: text
        ToolTip.text: qsTr("Send the conversation again (Ctrl+R)")
        ToolTip.visible: hovered && Window.active // gone with the window's focus, as the gear's
        ToolTip.delay: 600
        onClicked: root.retryRequested()
    }
}
