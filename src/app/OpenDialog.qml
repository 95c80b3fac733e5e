import QtQuick
import QtQuick.Dialogs
import Confabo.App

// File > Open: opens each chosen file in a window of its own.
FileDialog {
    title: qsTr("Open Conversation")
    fileMode: FileDialog.OpenFiles
    nameFilters: [qsTr("Conversations (*.confabo)"), qsTr("All files (*)")]
    onAccepted: App.openFiles(selectedFiles.map(String)) // qmllint disable type
    // Qt's own dialog is made on its first showing.
    onVisibleChanged: if (visible) SaveLocation.applyPalette(parentWindow)
}
