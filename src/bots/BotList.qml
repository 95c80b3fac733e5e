import QtQuick
import QtQuick.Controls
import Confabo.Bots
import Confabo.Ui

// The sidebar: every bot of the library in name order, one selected. Delete and
// the row's context menu remove a row through the controller.
ListView {
    id: list

    required property BotsViewController controller

    model: controller.library
    currentIndex: controller.selectedRow
    clip: true
    focus: true
    activeFocusOnTab: true
    boundsBehavior: Flickable.StopAtBounds
    keyNavigationEnabled: false
    highlightMoveDuration: 0
    topMargin: 6
    bottomMargin: 6
    ScrollBar.vertical: ScrollBar {}

    Accessible.role: Accessible.List
    Accessible.name: qsTr("Bots")

    Keys.onUpPressed: if (currentIndex > 0) controller.selectRow(currentIndex - 1)
    Keys.onDownPressed: if (currentIndex < count - 1) controller.selectRow(currentIndex + 1)
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Delete && currentIndex >= 0) {
            controller.deleteBots([currentIndex])
            event.accepted = true
        }
    }

    delegate: Rectangle {
        id: row

        required property int index
        required property string botId
        required property string name
        readonly property bool selected: ListView.isCurrentItem
        readonly property bool viewFocused: ListView.view.activeFocus

        objectName: "botRow"
        width: ListView.view.width - 12
        x: 6
        height: 28
        radius: 5
        color: selected ? (viewFocused ? Theme.accent : Theme.tinted(Theme.primary, 0.12))
                        : "transparent"
        Accessible.role: Accessible.ListItem
        Accessible.name: name
        Accessible.selected: selected

        SymbolImage {
            id: icon
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            name: "sparkle"
            color: row.selected && row.viewFocused ? Theme.onAccent : Theme.accent
        }
        Text {
            anchors.left: icon.right
            anchors.leftMargin: 7
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: row.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 13
            color: row.selected && row.viewFocused ? Theme.onAccent : Theme.primary
        }
        TapHandler {
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            onTapped: (point, button) => {
                list.forceActiveFocus()
                list.controller.selectedBotId = row.botId
                if (button === Qt.RightButton)
                    rowMenu.popup()
            }
        }
        Menu {
            id: rowMenu
            // Qt 6.4's qmllint cannot follow ids into a component (6.5 adds ComponentBehavior).
            // qmllint disable unqualified
            MenuItem {
                text: qsTr("Delete")
                enabled: list.controller.canDelete
                onTriggered: list.controller.deleteBots([row.index])
            }
            // qmllint enable unqualified
        }
    }
}
