import QtQuick
import QtQuick.Controls

// Asked before an untitled conversation with content is closed. Save is the
// default (Return), Escape cancels.
Prompt {
    id: root

    property string documentName

    signal saveChosen()
    signal dontSaveChosen()
    signal cancelChosen()

    title: qsTr("Save changes to “%1”?").arg(documentName)
    // A longer translation wraps.
    text: qsTr("If you don’t save, this conversation will be lost.")
    onAccepted: saveChosen()
    onDiscarded: { close(); dontSaveChosen() }
    onRejected: cancelChosen()

    // Qt 6.4's type descriptions for QtQuick.Controls lack these enums.
    buttonBox.standardButtons: Dialog.Save | Dialog.Discard | Dialog.Cancel // qmllint disable
    Component.onCompleted: {
        root.buttonBox.standardButton(Dialog.Save).highlighted = true // qmllint disable
        root.buttonBox.standardButton(Dialog.Discard).text = qsTr("Don't Save") // qmllint disable
    }
}
