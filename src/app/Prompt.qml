import QtQuick
import QtQuick.Controls

// A question or a notice over a window: a title, a text, and buttons that the
// button box puts in the running desktop's order. Return takes the accepting
// button, the default; Escape rejects.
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
    onOpened: message.forceActiveFocus()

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
        padding: 12
        spacing: 8
    }
}
