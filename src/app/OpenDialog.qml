import QtQuick
import QtQuick.Dialogs
import Confabo.App

// File > Open: opens each chosen file in a window of its own.
FileDialog {
    id: root

    title: qsTr("Open Conversation")
    fileMode: FileDialog.OpenFiles
    nameFilters: [qsTr("Conversations (*.confabo)"), qsTr("All files (*)")]
    // Open with a typed path acts on the path, as Return does: a folder or a
    // missing name brings the dialog back, there or with the reason.
    property bool resumeTyped: false

    onAccepted: {
        // (The field is hidden with the dialog by now; fileList says it was there.)
        if (!pathField.fileList || !pathField.holdsText) {
            App.openFiles(selectedFiles.map(String)) // qmllint disable type
            return
        }
        const file = pathField.typedFile()
        if (file.toString() !== "") {
            App.openFiles([String(file)]) // qmllint disable type
            return
        }
        root.resumeTyped = true
        Qt.callLater(root.open)
    }
    onSelectedFileChanged: pathField.selectionChanged()
    // Qt's own dialog is made on its first showing.
    onVisibleChanged: {
        if (!visible)
            return
        SaveLocation.applyPalette(parentWindow)
        const list = TypedLocation.addToBuiltIn(parentWindow, title, pathField)
        if (list) {
            pathField.fileList = list
            pathField.visible = true
            if (root.resumeTyped)
                pathField.go()
            else
                pathField.start()
        }
        root.resumeTyped = false
    }

    OpenPathField {
        id: pathField
        dialog: root
        visible: false
        // Qt's dialog takes no file from outside while it is open, so the typed one
        // is opened here.
        onFileChosen: (file) => {
            root.close()
            App.openFiles([String(file)]) // qmllint disable type
        }
    }
}
