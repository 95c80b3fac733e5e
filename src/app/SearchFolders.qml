import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Confabo.App
import Confabo.Settings
import Confabo.Ui

// Where Find in Conversations looks besides the recent files: the folders chosen
// (each can be taken out again), a chooser for another, and the folders of
// recent files offered with one button each.
ColumnLayout {
    id: root

    required property ConversationSearchModel model
    readonly property real uiScale: Preferences.uiScale

    spacing: 4 * uiScale

    Flow {
        Layout.fillWidth: true
        spacing: 6 * root.uiScale

        Label {
            height: addButton.height
            verticalAlignment: Text.AlignVCenter
            text: root.model.folders.length === 0 ? qsTr("Recent conversations, and no folder.")
                                                  : qsTr("Recent conversations, and:")
            color: Theme.secondary
        }
        Repeater {
            model: root.model.folders
            delegate: Button {
                required property string modelData
                text: qsTr("%1  \u00d7").arg(modelData)
                flat: true
                Accessible.name: qsTr("Stop searching %1").arg(modelData)
                ToolTip.visible: hovered && Window.active
                ToolTip.text: Accessible.name
                onClicked: root.model.removeFolder(modelData) // qmllint disable unqualified
            }
        }
        Button {
            id: addButton
            objectName: "addFolderButton"
            text: qsTr("Add Folder…")
            Accessible.name: qsTr("Add a folder to search")
            onClicked: folderDialog.open()
        }
    }

    Flow {
        Layout.fillWidth: true
        visible: root.model.offeredFolders.length > 0
        spacing: 6 * root.uiScale

        Label {
            height: addButton.height
            verticalAlignment: Text.AlignVCenter
            text: qsTr("Folders of recent files:")
            color: Theme.secondary
        }
        Repeater {
            model: root.model.offeredFolders
            delegate: Button {
                required property string modelData
                text: qsTr("+ %1").arg(modelData)
                flat: true
                Accessible.name: qsTr("Also search %1").arg(modelData)
                onClicked: root.model.addFolder(modelData) // qmllint disable unqualified
            }
        }
    }

    FolderDialog {
        id: folderDialog
        title: qsTr("Add a Folder to Search")
        onAccepted: root.model.addFolder(selectedFolder)
    }
}
