import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Confabo.Bots
import Confabo.Ui

// The bots window's content: the library's bots in a sidebar, the editor of the
// selected one beside it. A new view starts with nothing selected and picks the
// first bot when it comes on screen.
Item {
    id: root

    property alias library: botsController.library
    readonly property alias controller: botsController
    readonly property alias list: list
    readonly property alias editorLoader: editorLoader

    implicitWidth: 720
    implicitHeight: 480

    BotsViewController {
        id: botsController
        library: BotLibraryModel
    }
    Component.onCompleted: botsController.viewShown()

    ToolBar {
        id: toolBar
        anchors.left: parent.left
        anchors.right: parent.right
        background: Rectangle {
            color: Theme.tinted(Theme.primary, 0.04)
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Theme.separator
            }
        }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8

            ToolButton {
                id: addBotButton
                objectName: "addBotButton"
                text: qsTr("Add Bot")
                contentItem: Row {
                    spacing: 5
                    SymbolImage {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 16
                        height: 16
                        name: "plus"
                        color: Theme.primary
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Add Bot")
                        color: Theme.primary
                    }
                }
                onClicked: botsController.addBot()
                FocusFrame { shown: addBotButton.visualFocus; outset: 1 }
            }
            Item { Layout.fillWidth: true }
        }
    }

    // While the library's edits cannot be written, why; they are kept meanwhile.
    LibrarySaveBar {
        id: saveBar
        objectName: "librarySaveBar"
        anchors.top: toolBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: implicitHeight
        message: botsController.library ? botsController.library.saveProblem : ""
    }

    SplitView {
        anchors.top: saveBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        orientation: Qt.Horizontal
        handle: Rectangle {
            implicitWidth: 1
            color: Theme.separator
        }

        Rectangle {
            SplitView.minimumWidth: 180
            SplitView.preferredWidth: 220
            color: Theme.tinted(Theme.primary, 0.03)

            BotList {
                id: list
                anchors.fill: parent
                controller: botsController
            }
        }

        Item {
            SplitView.fillWidth: true
            SplitView.minimumWidth: 380

            // Made anew each time a bot becomes selected after none was; kept
            // (with its catalogue and toast) while the selection moves between bots.
            Loader {
                id: editorLoader
                anchors.fill: parent
                active: botsController.hasSelection
                // Qt 6.4's qmllint cannot follow ids into a component (6.5 adds ComponentBehavior).
                // qmllint disable unqualified
                sourceComponent: BotDetailView {
                    library: botsController.library
                    botId: botsController.selectedBotId
                    canDelete: botsController.canDelete
                    onDuplicateRequested: botsController.duplicateBot(botId)
                    onDeleteRequested: botsController.deleteBot(botId)
                }
                // qmllint enable unqualified
            }
            NoBotSelected {
                anchors.fill: parent
                visible: !botsController.hasSelection
            }
        }
    }
}
