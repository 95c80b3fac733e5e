import QtQuick
import QtQuick.Controls

// Asked before an untitled conversation with content is closed.
Dialog {
    id: root

    property string documentName

    signal saveChosen()
    signal dontSaveChosen()
    signal cancelChosen()

    anchors.centerIn: parent
    modal: true
    title: qsTr("Save changes to “%1”?").arg(documentName)
    closePolicy: Popup.CloseOnEscape
    onRejected: cancelChosen()

    Label {
        text: qsTr("If you don’t save, this conversation will be lost.")
    }

    // Qt 6.4's type descriptions for QtQuick.Controls and Dialogs lack these enums.
    footer: DialogButtonBox {
        Button {
            text: qsTr("Don't Save")
            DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole // qmllint disable
            onClicked: { root.close(); root.dontSaveChosen() }
        }
        Button {
            text: qsTr("Cancel")
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole // qmllint disable
        }
        Button {
            text: qsTr("Save")
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole // qmllint disable
            onClicked: { root.close(); root.saveChosen() }
        }
    }
}
