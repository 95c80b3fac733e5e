import QtQuick
import QtQuick.Controls

// Tells which files could not be opened (or why a save was refused). OK is the
// default: Return, Enter and Escape all close it, as a desktop's message box does.
Prompt {
    id: root

    title: qsTr("Could Not Open")

    // Qt 6.4's type descriptions for QtQuick.Controls lack these enums.
    buttonBox.standardButtons: Dialog.Ok // qmllint disable
    Component.onCompleted: root.buttonBox.standardButton(Dialog.Ok).highlighted = true // qmllint disable
}
