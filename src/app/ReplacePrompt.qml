import QtQuick
import QtQuick.Controls

// Asked when the built-in save dialog named a file that already exists (a native
// chooser asks this itself). Replace is the default (Return); Escape cancels.
Prompt {
    id: root

    property string path

    title: qsTr("Replace File?")
    text: qsTr("\u201c%1\u201d already exists. Do you want to replace it?").arg(path)
    minimumTextWidth: 300

    // Qt 6.4's type descriptions for QtQuick.Controls lack these enums.
    buttons: [
        Button {
            text: qsTr("Cancel")
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole // qmllint disable
        },
        Button {
            text: qsTr("Replace")
            highlighted: true
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole // qmllint disable
        }
    ]
}
