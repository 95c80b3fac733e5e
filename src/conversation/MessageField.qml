import QtQuick
import QtQuick.Controls
import Confabo.Settings
import Confabo.Conversation
import Confabo.Ui

// The message field: grows from one to eight lines, then scrolls. Return sends
// when sending is possible; Shift-Return adds a line break at the end.
ScrollView {
    id: root

    required property Conversation conversation
    readonly property real uiScale: Preferences.uiScale
    readonly property alias textArea: area
    readonly property real lineHeight: fontMetrics.lineSpacing
    // Set by the window so that a long draft in a small window at a large zoom
    // scrolls inside the field instead of pushing the transcript out of sight.
    property real maximumHeight: Infinity

    // Keys the field passes on to the transcript.
    signal pageUpPressed()
    signal pageDownPressed()
    signal toStartPressed()
    signal toEndPressed()
    signal copyPressed()
    signal menuKeyPressed()

    // Up to eight lines the field is as tall as its text. Beyond, eight of the
    // text's own lines: the font's nominal line spacing is a little shorter than
    // the laid-out lines, which made eight lines scroll and clip the first one.
    implicitHeight: Math.min(maximumHeight, area.lineCount <= 8 ? area.implicitHeight
        : Math.ceil(area.contentHeight * 8 / area.lineCount) + area.topPadding + area.bottomPadding)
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
        text: root.conversation.draft
        onTextChanged: if (root.conversation.draft !== text) root.conversation.draft = text

        function handleReturn(event) {
            if (event.modifiers & Qt.ShiftModifier) {
                root.conversation.appendLineBreak()
                area.cursorPosition = area.length
                event.accepted = true
            } else if (root.conversation.canSend) {
                root.conversation.send()
                event.accepted = true
            } else {
                event.accepted = false
            }
        }
        Keys.onReturnPressed: (event) => handleReturn(event)
        Keys.onEnterPressed: (event) => handleReturn(event)

        // Tab leaves the field, as in any form; a message has no use for tab characters.
        Keys.onTabPressed: (event) => moveFocus(event, true)
        Keys.onBacktabPressed: (event) => moveFocus(event, false)
        function moveFocus(event, forward) {
            const next = area.nextItemInFocusChain(forward)
            if (next && next !== area)
                next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
            event.accepted = true
        }

        // The transcript scrolls from here, so the keyboard never has to leave the field.
        Keys.onPressed: (event) => {
            if (event.matches(StandardKey.Copy) && area.selectedText === "") {
                root.copyPressed()
                event.accepted = true
                return
            }
            const ctrl = (event.modifiers & Qt.ControlModifier) !== 0
            // The context menu key, or Shift+F10, opens a message's menu: the keyboard's
            // way to Copy Message.
            if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && event.modifiers === Qt.ShiftModifier))
                root.menuKeyPressed()
            else if (event.key === Qt.Key_PageUp && !ctrl)
                root.pageUpPressed()
            else if (event.key === Qt.Key_PageDown && !ctrl)
                root.pageDownPressed()
            else if (event.key === Qt.Key_Home && ctrl)
                root.toStartPressed()
            else if (event.key === Qt.Key_End && ctrl)
                root.toEndPressed()
            else
                return
            event.accepted = true
        }
    }

    function focusField() { area.forceActiveFocus() }
    // Text typed while another control had the keyboard, put where the caret is.
    function typeText(text) {
        area.insert(area.cursorPosition, text)
        focusField()
    }
}
