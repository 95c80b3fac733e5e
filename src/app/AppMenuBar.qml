import QtQuick
import QtQuick.Controls
import Confabo.App
import Confabo.Document

// The menus of a conversation window; their commands act on this window's
// document, the front one whenever a menu or a shortcut is used.
DesktopMenuBar {
    id: root

    required property DocumentSession session

    signal saveAsRequested()
    signal exportRequested()
    signal openRequested()
    signal closeRequested()
    signal findRequested()
    signal copyConversationRequested()

    AppCommands {
        id: appCommands
        onOpenRequested: root.openRequested()
        onCloseRequested: root.closeRequested()
    }

    // Qt 6.4's type descriptions lack StandardKey.
    readonly property Action saveAction: Action {
        text: qsTr("&Save")
        shortcut: StandardKey.Save // qmllint disable unqualified
        onTriggered: root.session.needsSaveAs ? root.saveAsRequested() : root.session.save()
    }
    readonly property Action saveAsAction: Action {
        text: qsTr("Save &As...")
        shortcut: "Ctrl+Shift+S"
        onTriggered: root.saveAsRequested()
    }
    readonly property Action exportAction: Action {
        text: qsTr("&Export...")
        shortcut: "Ctrl+Shift+E"
        onTriggered: root.exportRequested()
    }

    FileMenu {
        commands: appCommands
        saveAction: root.saveAction
        saveAsAction: root.saveAsAction
        exportAction: root.exportAction
    }
    EditMenu {
        bar: root
        commands: appCommands
        offersConversation: true
        onFindRequested: root.findRequested()
        onCopyConversationRequested: root.copyConversationRequested()
    }
    ViewMenu { commands: appCommands }
    BotsMenu {
        commands: appCommands
        session: root.session
    }
}
