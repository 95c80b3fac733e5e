import QtQuick
import QtQuick.Controls
import Confabo.App
import Confabo.Bots

// The bots window's menus: the app's commands, and undo for a deleted bot.
DesktopMenuBar {
    id: root

    property BotsViewController controller: null

    signal openRequested()
    signal closeRequested()

    AppCommands {
        id: appCommands
        onOpenRequested: root.openRequested()
        onCloseRequested: root.closeRequested()
    }

    // A focused text field takes Ctrl+Z for its own undo first. Qt 6.4's type
    // descriptions lack StandardKey.
    readonly property Action undoDeleteAction: Action {
        objectName: "undoDeleteAction"
        text: qsTr("&Undo Delete")
        shortcut: StandardKey.Undo // qmllint disable unqualified
        enabled: root.controller !== null && root.controller.canUndoDelete
        onTriggered: root.controller.undoDelete()
    }

    FileMenu { commands: appCommands }
    EditMenu {
        bar: root
        commands: appCommands
        undoAction: root.undoDeleteAction
    }
    ViewMenu { commands: appCommands }
    BotsMenu { commands: appCommands }
}
