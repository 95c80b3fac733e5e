import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Confabo.App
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
        onSaveAsRequested: saveDialog.open()
        onOpenRequested: openDialog.open()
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
        onSaveChosen: { saveDialog.closeAfterSave = true; saveDialog.open() }
        onDontSaveChosen: { window.session.discard(); window.close() }
        onCancelChosen: App.cancelQuit()
    }

    FileDialog {
        id: saveDialog
        objectName: "saveDialog"
        property bool closeAfterSave: false
        title: qsTr("Save Conversation")
        fileMode: FileDialog.SaveFile
        defaultSuffix: "confabo"
        nameFilters: [qsTr("Conversations (*.confabo)"), qsTr("All files (*)")]
        onAccepted: window.saveToChosenFile(selectedFile)
        onRejected: {
            if (closeAfterSave)
                App.cancelQuit()
            closeAfterSave = false
        }
    }

    // Where the save dialog's choice goes; closes the window when the save answered its prompt.
    function saveToChosenFile(url) {
        const closing = saveDialog.closeAfterSave
        saveDialog.closeAfterSave = false
        if (window.session.saveAs(url)) {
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
