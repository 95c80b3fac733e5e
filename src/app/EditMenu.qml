import QtQuick
import QtQuick.Controls
import Confabo.App

// Edit: the text fields take these keys themselves; the entries show them and act
// on the field that has the keyboard, or had it before a menu took it.
Menu {
    id: menu

    // Where the entries act: the bar knows which field had the keyboard.
    required property DesktopMenuBar bar
    // Takes the place of the fields' Undo and Redo, as the bots window's Undo Delete does.
    property Action undoAction: null
    // Find and Copy Conversation, for a window that shows a conversation.
    property bool offersConversation: false
    // Find in Conversations comes from the app's commands, in every window.
    property AppCommands commands: null

    signal findRequested()
    signal copyConversationRequested()

    title: qsTr("&Edit")
    delegate: AppMenuItem {}

    // Entries are only ever taken out, never put in later: a screen reader reads
    // them in the order they were made.
    AppMenuItem {
        id: windowUndo
        action: menu.undoAction
    }
    // Qt 6.4's type descriptions lack StandardKey.
    // qmllint disable unqualified
    Action {
        id: undoText
        readonly property int shownShortcut: StandardKey.Undo
        text: qsTr("&Undo")
        onTriggered: menu.bar.edit("undo")
    }
    Action {
        id: redoText
        readonly property int shownShortcut: StandardKey.Redo
        text: qsTr("&Redo")
        onTriggered: menu.bar.edit("redo")
    }
    MenuSeparator {}
    Action {
        readonly property int shownShortcut: StandardKey.Cut
        text: qsTr("Cu&t")
        onTriggered: menu.bar.edit("cut")
    }
    Action {
        readonly property int shownShortcut: StandardKey.Copy
        text: qsTr("&Copy")
        onTriggered: menu.bar.edit("copy")
    }
    Action {
        readonly property int shownShortcut: StandardKey.Paste
        text: qsTr("&Paste")
        onTriggered: menu.bar.edit("paste")
    }
    Action {
        readonly property int shownShortcut: StandardKey.SelectAll
        text: qsTr("Select &All")
        onTriggered: menu.bar.edit("selectAll")
    }
    MenuSeparator { id: conversationSeparator }
    // The find bar's own key works in the window; the entry only shows it.
    Action {
        id: findAction
        readonly property int shownShortcut: StandardKey.Find
        text: qsTr("&Find...")
        onTriggered: menu.findRequested()
    }
    // qmllint enable unqualified
    AppMenuItem {
        id: findInConversationsItem
        action: menu.commands ? menu.commands.findInConversations : null
    }
    Action {
        id: copyConversationAction
        text: qsTr("Copy Co&nversation")
        onTriggered: menu.copyConversationRequested()
    }

    Component.onCompleted: {
        if (menu.undoAction) {
            menu.removeAction(undoText)
            menu.removeAction(redoText)
        } else {
            menu.removeItem(windowUndo)
        }
        if (!menu.commands)
            menu.removeItem(findInConversationsItem)
        if (!menu.offersConversation) {
            if (!menu.commands)
                menu.removeItem(conversationSeparator)
            menu.removeAction(findAction)
            menu.removeAction(copyConversationAction)
        }
    }
}
