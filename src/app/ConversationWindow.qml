import QtQuick
import QtQuick.Controls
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
        onOpenRequested: {
            openDialog.currentFolder = SaveLocation.folderFor(window.session.filePath)
            openDialog.open()
        }
        onCloseRequested: window.close()
    }

    header: SaveErrorBanner {
        message: window.session.saveError
        theme: window.theme
    }

    ContentView {
        id: content
        anchors.fill: parent
        document: window.session.document
        dark: window.dark
        onSettingsRequested: App.showSettingsWindow()
    }

    ClosePrompt {
        id: closePrompt
        objectName: "closePrompt"
        documentName: window.session.displayName
        onSaveChosen: { saveDialog.closeAfterSave = true; window.openSaveDialog() }
        onDontSaveChosen: { window.session.discard(); window.close() }
        onCancelChosen: App.cancelQuit()
    }

    FileDialog {
        id: saveDialog
        objectName: "saveDialog"
        property bool closeAfterSave: false
        title: qsTr("Save Conversation")
        fileMode: FileDialog.SaveFile
        acceptLabel: qsTr("Save")
        // Asked below instead, once, whichever dialog showed.
        options: FileDialog.DontConfirmOverwrite
        defaultSuffix: "confabo"
        nameFilters: [qsTr("Conversations (*.confabo)"), qsTr("All files (*)")]
        onAccepted: window.confirmSaveTarget(SaveLocation.target(currentFolder, selectedFile))
        onRejected: window.cancelSave()
    }

    MessageDialog {
        id: replacePrompt
        objectName: "replacePrompt"
        property string path
        title: qsTr("Replace File?")
        text: qsTr("\u201c%1\u201d already exists. Do you want to replace it?").arg(path)
        buttons: MessageDialog.Yes | MessageDialog.Cancel
        onAccepted: window.saveToChosenFile(path)
        onRejected: window.cancelSave()
    }

    // Starts beside the document's file (in Documents when untitled), its name filled in.
    function openSaveDialog() {
        saveDialog.currentFolder = SaveLocation.folderFor(session.filePath)
        saveDialog.selectedFile = SaveLocation.suggestionFor(session.filePath, session.displayName)
        saveDialog.open()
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
        } else if (SaveLocation.exists(path)) {
            replacePrompt.path = path
            replacePrompt.open()
        } else {
            saveToChosenFile(path)
        }
    }

    function cancelSave() {
        if (saveDialog.closeAfterSave)
            App.cancelQuit()
        saveDialog.closeAfterSave = false
    }

    // Where the save dialog's choice goes; closes the window when the save answered its prompt.
    function saveToChosenFile(path) {
        const closing = saveDialog.closeAfterSave
        saveDialog.closeAfterSave = false
        if (window.session.saveAs(path)) {
            if (closing)
                window.close()
        } else if (closing) {
            App.cancelQuit()
        }
    }

    FileDialog {
        id: openDialog
        title: qsTr("Open Conversation")
        fileMode: FileDialog.OpenFiles
        nameFilters: [qsTr("Conversations (*.confabo)"), qsTr("All files (*)")]
        onAccepted: App.openFiles(selectedFiles.map(String))
    }

    MessageDialog {
        id: openFailedDialog
        title: qsTr("Could Not Open")
        buttons: MessageDialog.Ok
    }

    // Called by the application when a file could not be opened while this window was in front.
    function showOpenError(message) {
        openFailedDialog.text = message
        openFailedDialog.open()
    }

    ReplyPrompt {
        id: replyPrompt
        objectName: "replyPrompt"
        documentName: window.session.displayName
        quitting: App.quitting
        onWaitChosen: window.session.closeWhenReplied()
        onCloseNowChosen: { window.session.dropReply(); window.close() }
        onCancelChosen: App.cancelQuit()
    }

    // The session decides what a close needs; this window asks or saves.
    onClosing: (close) => {
        const step = session.closeStep()
        if (step === DocumentSession.AskAboutReply || step === DocumentSession.AskAboutSaving) {
            close.accepted = false
            raise()
            requestActivate()
            if (step === DocumentSession.AskAboutReply)
                replyPrompt.open()
            else
                closePrompt.open()
            return
        }
        // A failed write keeps the window, and the reason shows in the banner.
        if (step === DocumentSession.SaveFirst && !session.save()) {
            close.accepted = false
            App.cancelQuit()
            return
        }
        App.windowClosed(session)
    }
}
