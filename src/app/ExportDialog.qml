import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Confabo.App
import Confabo.Conversation
import Confabo.Document
import Confabo.Ui

// File ▸ Export: the format, then the file. The export runs in the background
// with its progress here; Escape or Stop ends it and leaves no file behind.
Dialog {
    id: root

    required property DocumentSession session
    // Why the last export did not happen, until the next one starts.
    property string errorText
    readonly property alias exporting: job.running
    readonly property int format: htmlChoice.checked ? ConversationExport.Html
        : pdfChoice.checked ? ConversationExport.Pdf : ConversationExport.Markdown

    signal exported(string path)

    title: qsTr("Export Conversation")
    anchors.centerIn: parent
    modal: true
    focus: true
    padding: 20
    topPadding: 12
    // The error wraps at this width instead of widening the dialog.
    contentWidth: Math.max(380, markdownChoice.implicitWidth, htmlChoice.implicitWidth,
                           pdfChoice.implicitWidth, progressLabel.implicitWidth)
    closePolicy: Popup.CloseOnEscape
    // The radio buttons' circles are filled with the base colour: on the window's
    // own background they would vanish in the dark scheme.
    palette.base: Theme.fieldBackground
    onOpened: takeKeyboard()

    // Opens the dialog afresh, without the last export's reason.
    function begin() {
        errorText = ""
        open()
    }

    // Back on the chosen format, where Return goes on to the file again.
    function takeKeyboard() {
        formats.checkedButton.forceActiveFocus()
    }
    // Escape or Stop: an export on its way is stopped.
    onRejected: job.cancel()

    ConversationExport {
        id: job
        objectName: "exportJob"
        onSucceeded: (path) => { root.close(); root.exported(path) }
        onFailed: (message) => {
            root.errorText = message
            if (!root.opened)
                root.open()
            root.takeKeyboard()
        }
    }

    ButtonGroup { id: formats }

    ColumnLayout {
        id: choices
        spacing: 4
        width: root.availableWidth
        // Return on a format goes on to the file, as the default button does.
        Keys.onReturnPressed: root.chooseFile()
        Keys.onEnterPressed: root.chooseFile()

        Label { text: qsTr("Export as:") }
        RadioButton {
            id: markdownChoice
            objectName: "markdownChoice"
            text: qsTr("Markdown text (.md)")
            checked: true
            enabled: !job.running
            ButtonGroup.group: formats
        }
        RadioButton {
            id: htmlChoice
            objectName: "htmlChoice"
            text: qsTr("HTML page (.html)")
            enabled: !job.running
            ButtonGroup.group: formats
        }
        RadioButton {
            id: pdfChoice
            objectName: "pdfChoice"
            text: qsTr("PDF document (.pdf)")
            enabled: !job.running
            ButtonGroup.group: formats
        }
        ProgressBar {
            objectName: "exportProgress"
            Layout.fillWidth: true
            Layout.topMargin: 8
            visible: job.running
            value: job.progress
            Accessible.name: progressLabel.text
        }
        Label {
            id: progressLabel
            visible: job.running
            text: qsTr("Exporting… %1%").arg(Math.round(job.progress * 100))
        }
        Label {
            objectName: "exportError"
            Layout.fillWidth: true
            Layout.topMargin: 8
            visible: root.errorText !== ""
            text: root.errorText
            wrapMode: Text.Wrap
            color: Theme.red
        }
    }

    // Qt 6.4's type descriptions for QtQuick.Controls lack these enums.
    footer: DialogButtonBox {
        padding: 12
        spacing: 8
        Button {
            objectName: "exportCancel"
            text: job.running ? qsTr("Stop") : qsTr("Cancel")
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole // qmllint disable
        }
        // Not the accept role: the dialog stays to show the progress.
        Button {
            objectName: "exportChooseFile"
            text: qsTr("Export...")
            highlighted: true
            enabled: !job.running
            DialogButtonBox.buttonRole: DialogButtonBox.ActionRole // qmllint disable
            onClicked: root.chooseFile()
        }
    }

    function chooseFile() {
        if (job.running)
            return
        const suffix = job.suffix(root.format)
        fileDialog.defaultSuffix = suffix
        fileDialog.nameFilters = [filterFor(root.format), qsTr("All files (*)")]
        fileDialog.currentFolder = SaveLocation.folderFor(root.session.filePath)
        fileDialog.selectedFile = SaveLocation.exportSuggestion(root.session.filePath,
                                                                root.session.displayName, suffix)
        fileDialog.open()
        nameFieldFocus.tries = 0
        nameFieldFocus.start()
    }

    // Qt's own dialog shows its name field a moment after it opens.
    Timer {
        id: nameFieldFocus
        property int tries: 0
        interval: 20
        repeat: true
        onTriggered: if (SaveLocation.focusNameField(root.contentItem.Window.window) || ++tries > 50) stop()
    }

    function filterFor(format) {
        if (format === ConversationExport.Html)
            return qsTr("HTML pages (*.html)")
        if (format === ConversationExport.Pdf)
            return qsTr("PDF documents (*.pdf)")
        return qsTr("Markdown files (*.md)")
    }

    function confirm(path) {
        const refusal = job.refusal(root.session, path)
        if (refusal !== "") {
            root.errorText = refusal
            root.takeKeyboard()
        } else if (SaveLocation.exists(path)) {
            replacePrompt.path = path
            replacePrompt.open()
        } else {
            exportTo(path)
        }
    }

    function exportTo(path) {
        root.errorText = ""
        job.start(root.session, root.format, path)
    }

    FileDialog {
        id: fileDialog
        objectName: "exportFileDialog"
        title: qsTr("Export Conversation")
        fileMode: FileDialog.SaveFile
        acceptLabel: qsTr("Export")
        // Asked below, once, whichever dialog showed.
        options: FileDialog.DontConfirmOverwrite // qmllint disable
        onAccepted: {
            const path = SaveLocation.exportTarget(currentFolder, selectedFile, defaultSuffix)
            if (path === "")
                fileDialog.open()
            else
                root.confirm(path)
        }
    }

    MessageDialog {
        id: replacePrompt
        objectName: "exportReplacePrompt"
        property string path
        title: qsTr("Replace File?")
        text: qsTr("\u201c%1\u201d already exists. Do you want to replace it?").arg(path)
        buttons: MessageDialog.Yes | MessageDialog.Cancel // qmllint disable
        onAccepted: root.exportTo(path)
    }
}
