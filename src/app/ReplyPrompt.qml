import QtQuick
import QtQuick.Controls

// Asked before a window closes, or the app quits, while a reply is on its way.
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
    title: qsTr("“%1” is still waiting for a reply").arg(documentName)
    closePolicy: Popup.CloseOnEscape
    onAccepted: waitChosen()
    onRejected: cancelChosen()

    Label {
        text: root.quitting
              ? qsTr("If you quit now, the reply will be lost. If you wait, Confabo saves it and then quits.")
              : qsTr("If you close now, the reply will be lost. If you wait, Confabo saves it and then closes the window.")
        wrapMode: Text.Wrap
        width: Math.min(implicitWidth, 420)
    }

    // Qt 6.4's type descriptions for QtQuick.Controls and Dialogs lack these enums.
    footer: DialogButtonBox {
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
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole // qmllint disable
        }
    }
}
