import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Confabo.Settings
import Confabo.Bots
import Confabo.Document
import Confabo.Conversation
import Confabo.Ui

// The conversation window's content: the transcript above a divider and the
// bottom bar with the bot row and the message field.
Rectangle {
    id: root

    required property LiveDocument document
    // The conversation's name as the window shows it.
    property string documentName: ""
    readonly property alias conversation: conversation
    readonly property MessageListModel messageModel: conversation.messages
    readonly property alias messageField: bottomBar.messageField
    readonly property alias sendButton: bottomBar.sendButton
    readonly property alias keyHint: bottomBar.keyHint
    readonly property alias spentLabel: bottomBar.spentLabel
    readonly property alias emptyState: emptyState
    readonly property alias messageList: messageList
    readonly property alias botPicker: bottomBar.botPicker
    readonly property alias settingsButton: bottomBar.settingsButton
    // Made when Find first opens: the first frame does not show it.
    readonly property FindBar findBar: findBarLoader.item as FindBar
    readonly property alias copiedToast: copiedToast
    readonly property TranscriptFinder finder: conversation.finder
    readonly property real uiScale: Preferences.uiScale

    // The gear button: the window opens the settings.
    signal settingsRequested()
    // A message's menu: a new conversation holding the transcript up to that message.
    signal newConversationRequested(int messageIndex)

    color: Theme.background

    // Letters typed while a button or the picker has the keyboard go to the message
    // field rather than being lost on the control.
    Keys.onPressed: (event) => {
        const code = event.text.length > 0 ? event.text.charCodeAt(0) : 0
        if (code < 0x20 || code === 0x7f
                || (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier)))
            return
        messageField.typeText(event.text)
        event.accepted = true
    }

    Conversation {
        id: conversation
        document: root.document
        name: root.documentName
    }

    // Escape stops an awaited reply; the find bar keeps Escape for itself while it has the keyboard.
    Shortcut {
        sequence: "Esc"
        enabled: conversation.awaitingReply
        onActivated: conversation.stop()
    }
    Shortcut {
        sequence: "Ctrl+R"
        enabled: conversation.canRetry
        onActivated: conversation.retry()
    }
    Shortcut {
        sequences: [StandardKey.Find] // qmllint disable unqualified
        onActivated: root.openFindBar()
    }

    // A search starts where the reader is, not at the conversation's first message.
    function openFindBar() {
        conversation.openFind(messageList.topRow())
        findBarLoader.active = true
        root.findBar.open()
    }

    // A place Find in Conversations found: the occurrence-th match of query in a message.
    function findAt(query, messageIndex, occurrence) {
        conversation.openFindAt(query, messageIndex, occurrence)
        findBarLoader.active = true
        root.findBar.open()
    }

    function closeFindBar() {
        conversation.closeFind()
        messageField.focusField()
    }

    function copyConversation() {
        TranscriptClipboard.copyText(root.document.messages)
        showCopied()
    }

    function copyMessage(index) {
        TranscriptClipboard.copyMessage(root.messageModel, index)
        showCopied()
    }

    // The notice the bots window gives after a copy.
    function showCopied() {
        copiedToast.message = qsTr("Copied to clipboard")
        copiedTimer.restart()
    }

    Timer {
        id: copiedTimer
        interval: 2000
        onTriggered: copiedToast.message = ""
    }

    function copySelection() {
        const text = messageList.selectedText()
        if (text !== "")
            TranscriptClipboard.copyText(text)
    }

    Component.onCompleted: {
        conversation.selectInitialBot()
        messageField.focusField()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            EmptyState {
                id: emptyState
                anchors.fill: parent
                visible: root.messageModel.isEmpty && !conversation.awaitingReply
                hasBot: conversation.hasActiveBot
                botName: conversation.activeBotName
            }

            MessageList {
                id: messageList
                anchors.fill: parent
                visible: !emptyState.visible
                model: root.messageModel
                loading: conversation.awaitingReply
                streamedText: conversation.streamedText
                streamedReasoning: conversation.streamedReasoning
                canRetry: conversation.canRetry
                onRetryRequested: conversation.retry()
                foundRow: conversation.findOpen ? root.finder.currentRow : -1
                foundStart: root.finder.currentStart
                foundLength: root.finder.currentLength
                onCopyMessageRequested: (index) => root.copyMessage(index)
                onCopyConversationRequested: root.copyConversation()
                onNewConversationRequested: (index) => root.newConversationRequested(index)
                onMenuClosed: if (conversation.findOpen) root.findBar.field.forceActiveFocus(); else root.messageField.focusField()
            }

            Loader {
                id: findBarLoader
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 12 * root.uiScale
                width: root.findBar ? Math.min(root.findBar.implicitWidth, parent.width - 2 * anchors.margins) : 0
                active: false
                visible: conversation.findOpen
                // Qt 6.4's qmllint cannot follow ids into a component (6.5 adds ComponentBehavior).
                // qmllint disable unqualified
                sourceComponent: FindBar {
                    visible: conversation.findOpen
                    finder: root.finder
                    onCloseRequested: root.closeFindBar()
                }
                // qmllint enable unqualified
            }

            Toast {
                id: copiedToast
                objectName: "copiedToast"
            }

            Connections {
                target: root.finder
                function onCurrentChanged() {
                    if (root.finder.currentRow >= 0)
                        messageList.showMessage(root.finder.currentRow)
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.separator
        }

        BottomBar {
            id: bottomBar
            Layout.fillWidth: true
            conversation: conversation
            // The transcript keeps the larger part of the window, however long the draft.
            fieldMaximumHeight: root.height * 0.4
            onSettingsRequested: root.settingsRequested()
            onPageUpPressed: messageList.pageUp()
            onPageDownPressed: messageList.pageDown()
            onToStartPressed: messageList.toStart()
            onToEndPressed: messageList.toEnd()
            onCopyPressed: root.copySelection()
            onMenuKeyPressed: messageList.openMenuAtLastShown()
        }
    }
}
