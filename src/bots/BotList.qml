import QtQuick
import QtQuick.Controls
import Confabo.Bots
import Confabo.Ui

// The sidebar: every bot of the library in name order, one selected. The
// selection is the controller's bot id, never a row of this view: the view moves
// its own current row around when rows move, so the highlight, Delete and the
// context menu all go by the id.
ListView {
    id: list

    required property BotsViewController controller

    objectName: "botList"
    model: controller.library
    currentIndex: -1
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

    // Inside the sidebar, which clips; the selected row turns accent-coloured too.
    FocusFrame { shown: list.activeFocus; outset: -2 }

    // Scrolled to once the view has taken in the model's change.
    function revealSelection() {
        if (controller.selectedRow >= 0)
            positionViewAtIndex(controller.selectedRow, ListView.Contain)
    }
    Connections {
        target: list.controller
        function onSelectedRowChanged() { Qt.callLater(list.revealSelection) } // qmllint disable
    }

    Keys.onUpPressed: if (controller.selectedRow > 0) controller.selectRow(controller.selectedRow - 1)
    Keys.onDownPressed: if (controller.selectedRow < count - 1) controller.selectRow(controller.selectedRow + 1)
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Delete && controller.hasSelection) {
            controller.deleteListedBots([controller.selectedBotId])
            event.accepted = true
        }
    }

    delegate: Rectangle {
        id: row

        required property int index
        required property string botId
        required property string name
        // Qt 6.4's qmllint cannot follow ids into a component (6.5 adds ComponentBehavior).
        readonly property bool selected: botId === list.controller.selectedBotId // qmllint disable unqualified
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
            font.pixelSize: BotsText.body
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
                onTriggered: list.controller.deleteListedBots([row.botId])
            }
            // qmllint enable unqualified
        }
    }
}
