import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Confabo.App
import Confabo.Ui

// A field in Qt's built-in Open dialog to type or paste a path, full, ~-relative
// or relative to the folder shown. Return opens a file, enters a folder, or says
// what is missing. It never follows the dialog's selection, so nothing typed is
// overwritten; a row picked after typing clears it, and Open with a path still
// typed acts on the path (OpenDialog), so what opens is what was chosen last.
ColumnLayout {
    id: root

    required property FileDialog dialog
    // The dialog's file list, which Tab and Down move to.
    property Item fileList: null

    // Return named an existing file.
    signal fileChosen(url file)

    spacing: 4
    // In a column layout (Fusion's dialog) the layout sets the width; in a plain
    // column (the default one) the column's.
    width: parent ? parent.width : implicitWidth
    Layout.fillWidth: true
    Layout.leftMargin: 12
    Layout.rightMargin: 12
    Layout.topMargin: 6

    // Something is typed that Return has not acted on yet.
    readonly property bool holdsText: field.text.trim() !== ""

    // A fresh field each time the dialog opens, with the keyboard in it.
    function start() {
        field.clear()
        problem.text = ""
        field.forceActiveFocus(Qt.PopupFocusReason)
    }

    // A row picked while the keyboard is elsewhere wins over an old typed path;
    // while the field has the keyboard, whatever the dialog selects leaves it be.
    function selectionChanged() {
        if (!field.activeFocus) {
            field.clear()
            problem.text = ""
        }
    }

    // The typed path's file, or an empty URL when it names none.
    function typedFile() {
        const path = TypedLocation.pathOf(root.dialog.currentFolder, field.text)
        return TypedLocation.kindOf(path) === TypedLocation.File ? TypedLocation.urlOf(path) : ""
    }

    function go() {
        field.forceActiveFocus(Qt.OtherFocusReason)
        const path = TypedLocation.pathOf(root.dialog.currentFolder, field.text)
        switch (TypedLocation.kindOf(path)) {
        case TypedLocation.Folder:
            root.dialog.currentFolder = TypedLocation.urlOf(path)
            field.clear()
            problem.text = ""
            break
        case TypedLocation.File:
            root.fileChosen(TypedLocation.urlOf(path))
            break
        case TypedLocation.Missing:
            problem.text = qsTr("There is no file or folder “%1”.").arg(path)
            field.selectAll()
            break
        default:
            problem.text = field.text.trim() === ""
                    ? "" : qsTr("“%1” is not a local file.").arg(field.text.trim())
        }
    }

    RowLayout {
        spacing: 8
        Layout.fillWidth: true

        Label {
            text: qsTr("Location:")
        }
        TextField {
            id: field
            objectName: "openPathField"
            Layout.fillWidth: true
            placeholderText: qsTr("Type a path, or ~/ for your home folder")
            Accessible.name: qsTr("Location")
            KeyNavigation.tab: root.fileList
            KeyNavigation.down: root.fileList
            onAccepted: root.go()
            onTextEdited: problem.text = ""
        }
    }
    Label {
        id: problem
        objectName: "openPathProblem"
        visible: text !== ""
        color: Theme.red
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
}
