import QtQuick
import QtQuick.Controls

// Asked before a window closes, or the app quits, while a reply is on its way.
// Waiting is the default (Return); Escape cancels.
Prompt {
    id: root

    property string documentName
    // Quitting the app rather than closing one window.
    property bool quitting: false

    signal waitChosen()
    signal closeNowChosen()
    signal cancelChosen()

    title: qsTr("“%1” is still waiting for a reply").arg(documentName)
    text: root.quitting
          ? qsTr("If you quit now, the reply will be lost. If you wait, Confabo saves it and then quits.")
          : qsTr("If you close now, the reply will be lost. If you wait, Confabo saves it and then closes the window.")
    onAccepted: waitChosen()
    onRejected: cancelChosen()

    // Qt 6.4's type descriptions for QtQuick.Controls and Dialogs lack these enums.
    buttons: [
        Button {
            text: root.quitting ? qsTr("Quit Now") : qsTr("Close Now")
            DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole // qmllint disable
            onClicked: { root.close(); root.closeNowChosen() }
        },
        Button {
            text: qsTr("Cancel")
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole // qmllint disable
        },
        Button {
            text: qsTr("Wait for Reply")
            highlighted: true
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole // qmllint disable
        }
    ]
}
