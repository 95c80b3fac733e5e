import QtQuick
import QtQuick.Controls

// Asked when a window closes but its file cannot take the changes (a failed save,
// or another program changed the file): nothing is lost without an answer.
// Save As is the default (Return); Escape cancels.
Prompt {
    id: root

    property string documentName
    property string reason

    signal saveAsChosen()
    signal closeWithoutSavingChosen()
    signal cancelChosen()

    title: qsTr("“%1” couldn’t be saved").arg(documentName)
    text: reason
    minimumTextWidth: 300
    onAccepted: saveAsChosen()
    onRejected: cancelChosen()

    // Qt 6.4's type descriptions for QtQuick.Controls lack these enums.
    buttons: [
        Button {
            text: qsTr("Close Without Saving")
            DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole // qmllint disable
            onClicked: { root.close(); root.closeWithoutSavingChosen() }
        },
        Button {
            text: qsTr("Cancel")
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole // qmllint disable
        },
        Button {
            text: qsTr("Save As...")
            highlighted: true
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole // qmllint disable
        }
    ]
}
