import QtQuick
import Confabo.Bots
import QtQuick.Controls
import QtQuick.Layouts
import Confabo.Settings
import Confabo.Ui

// Shown at start when the bot library cannot be opened, before Confabo ends:
// started from a launcher, the line on the terminal is seen by no one.
ApplicationWindow {
    id: window

    required property string error
    required property string path

    title: qsTr("Confabo Can’t Start")
    flags: Qt.Dialog
    width: 480
    height: content.implicitHeight + 40
    minimumWidth: 360
    minimumHeight: height
    visible: true
    Theme.dark: SystemAppearance.dark
    color: Theme.background
    palette.window: Theme.background
    palette.windowText: Theme.primary
    palette.button: Theme.button
    palette.buttonText: Theme.primary
    palette.highlight: Theme.accent
    palette.mid: Theme.separator
    palette.light: Theme.buttonLight
    palette.dark: Theme.buttonDark

    // The app ends when the person has read it; it has no other window.
    onClosing: Qt.quit()

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 20
        spacing: 12

        RowLayout {
            spacing: 12
            SymbolImage {
                Layout.alignment: Qt.AlignTop
                width: 32
                height: 32
                name: "warning-triangle"
                color: Theme.orange
            }
            Label {
                Layout.fillWidth: true
                text: qsTr("The bot library couldn’t be opened")
                font.bold: true
                font.pixelSize: BotsText.heading
                wrapMode: Text.Wrap
            }
        }
        Label {
            Layout.fillWidth: true
            text: qsTr("Confabo keeps its bots in %1 and can’t run without them. Check that its "
                       + "folder can be made and written to, then start Confabo again.").arg(window.path)
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "openError"
            Layout.fillWidth: true
            text: window.error
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: BotsText.detail
            color: Theme.secondary
        }
        Button {
            id: quitButton
            Layout.alignment: Qt.AlignRight
            text: qsTr("Quit")
            focus: true
            onClicked: window.close()
            FocusFrame { shown: quitButton.visualFocus }
        }
    }
    Shortcut {
        sequences: ["Return", "Enter", "Escape"]
        onActivated: window.close()
    }
}
