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

    FileMenu {
        commands: appCommands
        offersSave: true
        onSaveRequested: root.session.needsSaveAs ? root.saveAsRequested() : root.session.save()
        onSaveAsRequested: root.saveAsRequested()
        onExportRequested: root.exportRequested()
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
