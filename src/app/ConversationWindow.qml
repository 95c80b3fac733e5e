import QtQuick
import Confabo.App
import Confabo.Document
import Confabo.Settings
import Confabo.Conversation

// One window per open document: the conversation, the menus, and the questions
// about saving.
ThemedWindow {
    id: window

    required property DocumentSession session
    readonly property alias content: content

    width: 720
    height: 640
    minimumWidth: 500
    minimumHeight: 400
    visible: true
    title: session.windowTitle
    dark: Preferences.colorScheme === Preferences.Dark
        || (Preferences.colorScheme === Preferences.FollowSystem && SystemAppearance.dark)

    menuBar: AppMenuBar {
        session: window.session
        onSaveAsRequested: window.openSaveDialog()
        onExportRequested: window.dialogs().exportDialog.begin()
        onOpenRequested: window.showOpenDialog()
        onCloseRequested: window.close()
        onFindRequested: content.openFindBar()
        onCopyConversationRequested: content.copyConversation()
    }

    header: Column {
        SaveErrorBanner {
            width: parent.width
            message: window.session.saveError
        }
        FileNoticeBar {
            objectName: "fileNoticeBar"
            width: parent.width
            session: window.session
            onSaveAsRequested: window.openSaveDialog()
        }
    }

    ContentView {
        id: content
        anchors.fill: parent
        document: window.session.document
        documentName: window.session.displayName
        onSettingsRequested: App.showSettingsWindow()
        onNewConversationRequested: (index) => App.newConversationFrom(window.session, index)
    }

    // The questions and file dialogs: made once the first frame is on screen, or at
    // once when one is needed before, since that frame shows none of them. Loaded by
    // URL, so that their file and the dialogs module it imports are not even read
    // before that frame.
    FirstFrame {
        window: window
        onShownChanged: window.dialogs()
    }
    Loader {
        id: dialogsLoader
        anchors.fill: parent
    }
    function dialogs() {
        if (dialogsLoader.status === Loader.Null)
            dialogsLoader.setSource("WindowDialogs.qml",
                                    { conversationWindow: window, session: window.session })
        return dialogsLoader.item as WindowDialogs
    }

    function openSaveDialog() {
        dialogs().openSaveDialog()
    }

    function confirmSaveTarget(path) {
        dialogs().confirmSaveTarget(path)
    }

    // Where the save dialog's choice goes; the session goes on with a close that waited for it.
    function saveToChosenFile(path) {
        window.session.saveAs(path)
    }

    // Starts in the document's folder.
    function showOpenDialog() {
        const openDialog = dialogs().openDialog
        openDialog.currentFolder = SaveLocation.folderFor(window.session.filePath)
        openDialog.open()
    }

    function ask(prompt) {
        raise()
        requestActivate()
        prompt.open()
    }

    // The session decides what a close needs; this window shows its questions.
    Connections {
        target: window.session
        function onReplyDecisionNeeded() { window.ask(window.dialogs().replyPrompt) }
        function onSaveDecisionNeeded() { window.ask(window.dialogs().closePrompt) }
        function onSaveLocationNeeded() { window.openSaveDialog() }
        function onFileDecisionNeeded(reason) {
            const filePrompt = window.dialogs().filePrompt
            filePrompt.reason = reason
            window.ask(filePrompt)
        }
        function onSaveAsRefused(message) {
            const saveRefusedDialog = window.dialogs().saveRefusedDialog
            saveRefusedDialog.text = message
            window.ask(saveRefusedDialog)
        }
    }

    // Files that could not be opened while this window was in front.
    Connections {
        target: App
        function onOpenErrorsToShow(frontSession, message) {
            if (frontSession !== window.session)
                return
            // A failure while the last one is still shown joins it, not replaces it.
            const openFailedDialog = window.dialogs().openFailedDialog
            openFailedDialog.text = openFailedDialog.visible
                ? openFailedDialog.text + "\n" + message : message
            openFailedDialog.open()
        }
    }

    onClosing: (close) => close.accepted = session.tryClose()
}
