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
    // The title's measure, not the header's implicit width: an eliding label asked
    // its implicit width while the dialog sets its width lays itself out again
    // inside this binding (before the window first shows), a loop Qt reported.
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding,
                            // A long title is elided at the widest the text goes.
                            title === "" ? 0 : Math.min(titleMeasure.advanceWidth + heading.leftPadding
                                                        + heading.rightPadding,
                                                        420 + leftPadding + rightPadding),
                            implicitFooterWidth)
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

    // Fusion's own heading, named so that its font and padding can be measured.
    header: Label {
        id: heading
        text: root.title
        visible: root.title !== ""
        elide: Label.ElideRight
        font.bold: true
        padding: 6
        background: Rectangle {
            x: 1
            y: 1
            width: parent.width - 2
            height: parent.height - 1
            color: root.palette.window
            radius: 2
        }
    }

    TextMetrics {
        id: titleMeasure
        text: root.title
        font: heading.font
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
