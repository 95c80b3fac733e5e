import QtQuick
import QtQuick.Dialogs
import Confabo.App

// File > Open: opens each chosen file in a window of its own.
FileDialog {
    id: root

    title: qsTr("Open Conversation")
    fileMode: FileDialog.OpenFiles
    nameFilters: [qsTr("Conversations (*.confabo)"), qsTr("All files (*)")]
    onAccepted: App.openFiles(selectedFiles.map(String)) // qmllint disable type
    // Qt's own dialog is made on its first showing.
    onVisibleChanged: {
        if (!visible)
            return
        SaveLocation.applyPalette(parentWindow)
        const list = TypedLocation.addToBuiltIn(parentWindow, title, pathField)
        if (list) {
            pathField.fileList = list
            pathField.visible = true
            pathField.start()
        }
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
