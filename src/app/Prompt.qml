import QtQuick
import QtQuick.Controls
import Confabo.App

// A question or a notice over a window: a title, a text, and buttons that the
// button box puts in the running desktop's order. The default button (the
// highlighted one) has the keyboard when it opens; Return takes the button with
// the keyboard, Tab moves along the buttons as they are shown; Escape rejects.
Dialog {
    id: root

    property alias text: message.text
    // The narrowest the text is laid out at.
    property real minimumTextWidth: 0
    // The buttons, each with its role; or the box's standard buttons.
    property alias buttons: buttonBox.contentData
    readonly property alias buttonBox: buttonBox

    anchors.centerIn: parent
    modal: true
    focus: true
    padding: 20
    topPadding: 12
    // The message's measure, not its unwrapped length: wider than the window, the
    // dialog is squeezed and the wrapping label's width chases its own.
    contentWidth: message.width
    closePolicy: Popup.CloseOnEscape
    onOpened: {
        TabOrder.followPositions(buttonBox)
        const button = defaultButton()
        if (button)
            button.forceActiveFocus(Qt.TabFocusReason)
        else
            message.forceActiveFocus()
    }

    function defaultButton() {
        const buttons = buttonBox.contentChildren
        for (let i = 0; i < buttons.length; ++i) {
            const button = buttons[i] as Button
            if (button && button.visible && button.highlighted)
                return button
        }
        return null
    }

    function clickFocused() {
        const buttons = buttonBox.contentChildren
        for (let i = 0; i < buttons.length; ++i) {
            const button = buttons[i] as Button
            if (button && button.activeFocus) {
                button.clicked()
                return
            }
        }
        root.accept()
    }

    Label {
        id: message
        wrapMode: Text.Wrap
        width: Math.min(Math.max(implicitWidth, root.minimumTextWidth), 420)
        focus: true
        Keys.onReturnPressed: root.accept()
        Keys.onEnterPressed: root.accept()
    }

    footer: DialogButtonBox {
        id: buttonBox
        // A button takes Space itself; Return and Enter come up to the box.
        Keys.onReturnPressed: root.clickFocused()
        Keys.onEnterPressed: root.clickFocused()
        padding: 12
        spacing: 8
    }
}
