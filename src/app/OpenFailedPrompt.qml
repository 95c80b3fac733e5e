import QtQuick
import QtQuick.Controls

// Tells which files could not be opened. OK is the default: Return, Enter and
// Escape all close it, as a desktop's message box does.
Dialog {
    id: root

    property alias text: message.text

    anchors.centerIn: parent
    modal: true
    focus: true
    padding: 20
    topPadding: 12
    // The message's measure, not its unwrapped length (a path can be long).
    contentWidth: message.width
    title: qsTr("Could Not Open")
    closePolicy: Popup.CloseOnEscape
    onOpened: message.forceActiveFocus()

    Label {
        id: message
        wrapMode: Text.Wrap
        width: Math.min(implicitWidth, 420)
        focus: true
        Keys.onReturnPressed: root.accept()
        Keys.onEnterPressed: root.accept()
    }

    // Qt 6.4's type descriptions for QtQuick.Controls lack these enums.
    footer: DialogButtonBox {
        padding: 12
        standardButtons: Dialog.Ok // qmllint disable
        Component.onCompleted: standardButton(Dialog.Ok).highlighted = true // qmllint disable
    }
}
