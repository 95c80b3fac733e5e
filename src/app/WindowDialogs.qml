import QtQuick
import QtQuick.Dialogs
import Confabo.App
import Confabo.Document

// A conversation window's questions about saving and closing, and its file
// dialogs. The window makes them after its first frame, which shows none of them.
Item {
    id: root

    required property ThemedWindow conversationWindow
    required property DocumentSession session

    readonly property alias closePrompt: closePrompt
    readonly property alias filePrompt: filePrompt
    readonly property alias saveRefusedDialog: saveRefusedDialog
    readonly property alias replyPrompt: replyPrompt
    readonly property alias exportDialog: exportDialog
    readonly property alias openDialog: openDialog
    readonly property alias openFailedDialog: openFailedDialog

    ClosePrompt {
        id: closePrompt
        objectName: "closePrompt"
        documentName: root.session.displayName
        onSaveChosen: root.session.saveThenClose()
        onDontSaveChosen: root.session.closeWithoutSaving()
        onCancelChosen: root.session.cancelClose()
    }

    FilePrompt {
        id: filePrompt
        objectName: "filePrompt"
        documentName: root.session.displayName
        onSaveAsChosen: root.session.saveThenClose()
        onCloseWithoutSavingChosen: root.session.closeWithoutSaving()
        onCancelChosen: root.session.cancelClose()
    }

    OpenFailedPrompt {
        id: saveRefusedDialog
        objectName: "saveRefusedDialog"
        title: qsTr("Could Not Save")
    }

    ReplyPrompt {
        id: replyPrompt
        objectName: "replyPrompt"
        documentName: root.session.displayName
        quitting: App.quitting
        onWaitChosen: root.session.closeWhenReplied()
        onCloseNowChosen: root.session.closeWithoutReply()
        onCancelChosen: root.session.cancelClose()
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
        onAccepted: root.confirmSaveTarget(SaveLocation.target(currentFolder, selectedFile))
        onRejected: root.session.saveAsCancelled()
    }

    ReplacePrompt {
        id: replacePrompt
        objectName: "replacePrompt"
        onAccepted: root.session.saveAs(path)
        onRejected: root.session.saveAsCancelled()
    }

    ExportDialog {
        id: exportDialog
        objectName: "exportDialog"
        session: root.session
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
        SaveLocation.applyPalette(root.conversationWindow)
        nameFieldFocus.tries = 0
        nameFieldFocus.start()
    }

    // Qt's own dialog shows its name field a moment after it opens.
    Timer {
        id: nameFieldFocus
        property int tries: 0
        interval: 20
        repeat: true
        onTriggered: if (SaveLocation.focusNameField(root.conversationWindow) || ++tries > 50) stop()
    }

    // Where the save dialog's choice goes; the session goes on with a close that waited for it.
    function confirmSaveTarget(path) {
        if (path === "") {
            saveDialog.open() // nothing was named
        } else if (root.session.isOpenElsewhere(path)) {
            root.session.saveAs(path) // refused, with the reason, before any question
        } else if (SaveLocation.exists(path) && SaveLocation.isBuiltIn(saveDialog)) {
            replacePrompt.path = path
            replacePrompt.open()
        } else {
            root.session.saveAs(path)
        }
    }
}
