import QtQuick
import QtQuick.Controls

// Asked when a window closes but its file cannot take the changes (a failed save,
// or another program changed the file): nothing is lost without an answer.
// Save As is the default (Return); Escape cancels.
Dialog {
    id: root

    property string documentName
    property alias reason: message.text

    signal saveAsChosen()
    signal closeWithoutSavingChosen()
    signal cancelChosen()

    anchors.centerIn: parent
    modal: true
    focus: true
    padding: 20
    topPadding: 12
    contentWidth: message.width
    title: qsTr("“%1” couldn’t be saved").arg(documentName)
    closePolicy: Popup.CloseOnEscape
    onAccepted: saveAsChosen()
    onRejected: cancelChosen()
    onOpened: message.forceActiveFocus()

    Label {
        id: message
        wrapMode: Text.Wrap
        width: Math.min(Math.max(implicitWidth, 300), 420)
        focus: true
        Keys.onReturnPressed: root.accept()
        Keys.onEnterPressed: root.accept()
    }

    // Qt 6.4's type descriptions for QtQuick.Controls lack these enums.
    footer: DialogButtonBox {
        padding: 12
        spacing: 8
        Button {
            text: qsTr("Close Without Saving")
            DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole // qmllint disable
            onClicked: { root.close(); root.closeWithoutSavingChosen() }
        }
        Button {
            text: qsTr("Cancel")
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole // qmllint disable
        }
        Button {
            text: qsTr("Save As...")
            highlighted: true
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole // qmllint disable
        }
    }
}
