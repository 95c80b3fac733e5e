import QtQuick
import QtQuick.Controls

// Asked before a window closes, or the app quits, while a reply is on its way.
// Waiting is the default (Return); Escape cancels.
Dialog {
    id: root

    property string documentName
    // Quitting the app rather than closing one window.
    property bool quitting: false

    signal waitChosen()
    signal closeNowChosen()
    signal cancelChosen()

    anchors.centerIn: parent
    modal: true
    focus: true
    padding: 20
    topPadding: 12
    // The message's measure, not its unwrapped length: wider than the window, the
    // dialog is squeezed and the wrapping label's width chases its own.
    contentWidth: message.width
    title: qsTr("“%1” is still waiting for a reply").arg(documentName)
    closePolicy: Popup.CloseOnEscape
    onAccepted: waitChosen()
    onRejected: cancelChosen()
    onOpened: message.forceActiveFocus()

    Label {
        id: message
        text: root.quitting
              ? qsTr("If you quit now, the reply will be lost. If you wait, Confabo saves it and then quits.")
              : qsTr("If you close now, the reply will be lost. If you wait, Confabo saves it and then closes the window.")
        wrapMode: Text.Wrap
        width: Math.min(implicitWidth, 420)
        focus: true
        Keys.onReturnPressed: root.accept()
        Keys.onEnterPressed: root.accept()
    }

    // Qt 6.4's type descriptions for QtQuick.Controls and Dialogs lack these enums.
    footer: DialogButtonBox {
        padding: 12
        spacing: 8
        Button {
            text: root.quitting ? qsTr("Quit Now") : qsTr("Close Now")
            DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole // qmllint disable
            onClicked: { root.close(); root.closeNowChosen() }
        }
        Button {
            text: qsTr("Cancel")
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole // qmllint disable
        }
        Button {
            text: qsTr("Wait for Reply")
            highlighted: true
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole // qmllint disable
        }
    }
}
