import QtQuick
import QtQuick.Dialogs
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
        onExportRequested: exportDialog.begin()
        onOpenRequested: {
            openDialog.currentFolder = SaveLocation.folderFor(window.session.filePath)
            openDialog.open()
        }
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

    ClosePrompt {
        id: closePrompt
        objectName: "closePrompt"
        documentName: window.session.displayName
        onSaveChosen: window.session.saveThenClose()
        onDontSaveChosen: window.session.closeWithoutSaving()
        onCancelChosen: window.session.cancelClose()
    }

    FilePrompt {
        id: filePrompt
        objectName: "filePrompt"
        documentName: window.session.displayName
        onSaveAsChosen: window.session.saveThenClose()
        onCloseWithoutSavingChosen: window.session.closeWithoutSaving()
        onCancelChosen: window.session.cancelClose()
    }

    OpenFailedPrompt {
        id: saveRefusedDialog
        objectName: "saveRefusedDialog"
        title: qsTr("Could Not Save")
    }

    ReplyPrompt {
        id: replyPrompt
        objectName: "replyPrompt"
        documentName: window.session.displayName
        quitting: App.quitting
        onWaitChosen: window.session.closeWhenReplied()
        onCloseNowChosen: window.session.closeWithoutReply()
        onCancelChosen: window.session.cancelClose()
    }

    FileDialog {
        id: saveDialog
        objectName: "saveDialog"
        title: qsTr("Save Conversation")
        fileMode: FileDialog.SaveFile
        acceptLabel: qsTr("Save")
        // A native chooser asks before replacing a file; the built-in one is asked for below.
        defaultSuffix: "confabo"
        nameFilters: [qsTr("Conversations (*.confabo)"), qsTr("All files (*)")]
        onAccepted: window.confirmSaveTarget(SaveLocation.target(currentFolder, selectedFile))
        onRejected: window.session.saveAsCancelled()
    }

    ReplacePrompt {
        id: replacePrompt
        objectName: "replacePrompt"
        onAccepted: window.saveToChosenFile(path)
        onRejected: window.session.saveAsCancelled()
    }

    ExportDialog {
        id: exportDialog
        objectName: "exportDialog"
        session: window.session
    }

    OpenDialog {
        id: openDialog
        objectName: "openDialog"
    }

    OpenFailedPrompt {
        id: openFailedDialog
        objectName: "openFailedDialog"
    }

    // Starts beside the document's file (in Documents when untitled), its name filled in.
    function openSaveDialog() {
        saveDialog.currentFolder = SaveLocation.folderFor(session.filePath)
        saveDialog.selectedFile = session.fileNotice === DocumentSession.OpenedAsText
            ? session.suggestedSaveUrl()
            : SaveLocation.suggestionFor(session.filePath, session.displayName)
        saveDialog.open()
        SaveLocation.applyPalette(window)
        nameFieldFocus.tries = 0
        nameFieldFocus.start()
    }

    // Qt's own dialog shows its name field a moment after it opens.
    Timer {
        id: nameFieldFocus
        property int tries: 0
        interval: 20
        repeat: true
        onTriggered: if (SaveLocation.focusNameField(window) || ++tries > 50) stop()
    }

    function confirmSaveTarget(path) {
        if (path === "") {
            saveDialog.open() // nothing was named
        } else if (window.session.isOpenElsewhere(path)) {
            saveToChosenFile(path) // refused, with the reason, before any question
        } else if (SaveLocation.exists(path) && SaveLocation.isBuiltIn(saveDialog)) {
            replacePrompt.path = path
            replacePrompt.open()
        } else {
            saveToChosenFile(path)
        }
    }

    // Where the save dialog's choice goes; the session goes on with a close that waited for it.
    function saveToChosenFile(path) {
        window.session.saveAs(path)
    }

    function ask(prompt) {
        raise()
        requestActivate()
        prompt.open()
    }

    // The session decides what a close needs; this window shows its questions.
    Connections {
        target: window.session
        function onReplyDecisionNeeded() { window.ask(replyPrompt) }
        function onSaveDecisionNeeded() { window.ask(closePrompt) }
        function onSaveLocationNeeded() { window.openSaveDialog() }
        function onFileDecisionNeeded(reason) {
            filePrompt.reason = reason
            window.ask(filePrompt)
        }
        function onSaveAsRefused(message) {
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
            openFailedDialog.text = openFailedDialog.visible
                ? openFailedDialog.text + "\n" + message : message
            openFailedDialog.open()
        }
    }

    onClosing: (close) => close.accepted = session.tryClose()
}
