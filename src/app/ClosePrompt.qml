import QtQuick
import QtQuick.Controls

// Asked before an untitled conversation with content is closed. Save is the
// default (Return), Escape cancels, and the button box puts the buttons in the
// running desktop's order.
Dialog {
    id: root

    property string documentName
    readonly property alias buttonBox: buttonBox

    signal saveChosen()
    signal dontSaveChosen()
    signal cancelChosen()

    anchors.centerIn: parent
    modal: true
    focus: true
    padding: 20
    topPadding: 12
    // The message's measure, not its unwrapped length (a longer translation wraps).
    contentWidth: message.width
    title: qsTr("Save changes to “%1”?").arg(documentName)
    closePolicy: Popup.CloseOnEscape
    onAccepted: saveChosen()
    onDiscarded: { close(); dontSaveChosen() }
    onRejected: cancelChosen()
    onOpened: message.forceActiveFocus()

    Label {
        id: message
        text: qsTr("If you don’t save, this conversation will be lost.")
        wrapMode: Text.Wrap
        width: Math.min(implicitWidth, 420)
        focus: true
        Keys.onReturnPressed: root.accept()
        Keys.onEnterPressed: root.accept()
    }

    // Qt 6.4's type descriptions for QtQuick.Controls lack these enums.
    footer: DialogButtonBox {
        id: buttonBox
        padding: 12
        spacing: 8
        standardButtons: Dialog.Save | Dialog.Discard | Dialog.Cancel // qmllint disable
        Component.onCompleted: {
            const save = standardButton(Dialog.Save) // qmllint disable
            save.highlighted = true
            standardButton(Dialog.Discard).text = qsTr("Don't Save") // qmllint disable
        }
    }
}
