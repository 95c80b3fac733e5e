import QtQuick
import QtQuick.Controls
import Confabo.App

// Edit: the text fields take these keys themselves; the entries show them and act
// on the field that has the keyboard, or had it before a menu took it.
Menu {
    id: editMenu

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

    // Qt 6.4's qmllint cannot follow ids into a component (6.5 adds ComponentBehavior).
    // qmllint disable unqualified
    readonly property Component entries: Component {
        MenuEntries {
            id: editEntries

            // Entries are only ever left out, never put in later: a screen reader reads
            // them in the order they were made.
            AppMenuItem {
                id: windowUndo
                action: editMenu.undoAction
            }
            // Qt 6.4's type descriptions lack StandardKey: unqualified stays off.
            Action {
                id: undoText
                readonly property int shownShortcut: StandardKey.Undo
                text: qsTr("&Undo")
                onTriggered: editMenu.bar.edit("undo")
            }
            Action {
                id: redoText
                readonly property int shownShortcut: StandardKey.Redo
                text: qsTr("&Redo")
                onTriggered: editMenu.bar.edit("redo")
            }
            MenuSeparator {}
            Action {
                readonly property int shownShortcut: StandardKey.Cut
                text: qsTr("Cu&t")
                onTriggered: editMenu.bar.edit("cut")
            }
            Action {
                readonly property int shownShortcut: StandardKey.Copy
                text: qsTr("&Copy")
                onTriggered: editMenu.bar.edit("copy")
            }
            Action {
                readonly property int shownShortcut: StandardKey.Paste
                text: qsTr("&Paste")
                onTriggered: editMenu.bar.edit("paste")
            }
            Action {
                readonly property int shownShortcut: StandardKey.SelectAll
                text: qsTr("Select &All")
                onTriggered: editMenu.bar.edit("selectAll")
            }
            MenuSeparator { id: conversationSeparator }
            // The find bar's own key works in the window; the entry only shows it.
            Action {
                id: findAction
                readonly property int shownShortcut: StandardKey.Find
                text: qsTr("&Find...")
                onTriggered: editMenu.findRequested()
            }
                AppMenuItem {
                id: findInConversationsItem
                action: editMenu.commands ? editMenu.commands.findInConversations : null
            }
            Action {
                id: copyConversationAction
                text: qsTr("Copy Co&nversation")
                onTriggered: editMenu.copyConversationRequested()
            }

            Component.onCompleted: {
                const dropped = []
                if (editMenu.undoAction)
                    dropped.push(undoText, redoText)
                else
                    dropped.push(windowUndo)
                if (!editMenu.commands)
                    dropped.push(findInConversationsItem)
                if (!editMenu.offersConversation) {
                    if (!editMenu.commands)
                        dropped.push(conversationSeparator)
                    dropped.push(findAction, copyConversationAction)
                }
                editEntries.leftOut = dropped
            }
        }
    }
    // qmllint enable unqualified
}
