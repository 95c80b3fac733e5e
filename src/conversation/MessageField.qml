import QtQuick
import QtQuick.Controls
import Confabo.Settings
import Confabo.Conversation
import Confabo.Ui

// The message field: grows from one to eight lines, then scrolls. Return sends
// when sending is possible; Shift-Return adds a line break at the end.
ScrollView {
    id: root

    required property ConversationController controller
    readonly property real uiScale: Preferences.uiScale
    readonly property alias textArea: area
    readonly property real lineHeight: fontMetrics.lineSpacing

    implicitHeight: Math.min(area.implicitHeight, 8 * lineHeight + area.topPadding + area.bottomPadding)
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

    FontMetrics { id: fontMetrics; font: area.font }

    background: Rectangle {
        radius: 12 * root.uiScale
        color: Theme.fieldBackground
        border.width: 1
        border.color: Theme.fieldBorder
    }

    TextArea {
        id: area
        // Set each side: the style adds its own insets to the plain padding.
        padding: 12 * root.uiScale
        leftPadding: padding
        rightPadding: padding
        topPadding: padding
        bottomPadding: padding
        wrapMode: TextEdit.Wrap
        placeholderText: qsTr("Message...")
        Accessible.name: qsTr("Message")
        placeholderTextColor: Theme.tertiary
        color: Theme.primary
        selectionColor: Theme.accent
        font.pixelSize: 13 * root.uiScale
        background: null
        text: root.controller.inputText
        onTextChanged: if (root.controller.inputText !== text) root.controller.inputText = text

        function handleReturn(event) {
            if (event.modifiers & Qt.ShiftModifier) {
                root.controller.appendLineBreak()
                area.cursorPosition = area.length
                event.accepted = true
            } else if (root.controller.canSend) {
                root.controller.send()
                event.accepted = true
            } else {
                event.accepted = false
            }
        }
        Keys.onReturnPressed: (event) => handleReturn(event)
        Keys.onEnterPressed: (event) => handleReturn(event)
    }

    function focusField() { area.forceActiveFocus() }
}
