import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Confabo.App
import Confabo.Bots
import Confabo.Settings

ApplicationWindow {
    id: window

    required property DocumentSession session

    width: 720
    height: 560
    visible: true
    title: session.title

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12 * Preferences.uiScale
        spacing: 8 * Preferences.uiScale

        Label {
            text: qsTr("Bots")
            font.bold: true
            font.pixelSize: 15 * Preferences.uiScale
        }
        Repeater {
            model: window.session.botNames
            delegate: Label {
                required property string modelData
                text: modelData
                font.pixelSize: 15 * Preferences.uiScale
            }
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            TextArea {
                readOnly: true
                wrapMode: TextEdit.Wrap
                text: window.session.messages
                placeholderText: qsTr("No messages yet")
                font.family: Preferences.fontFamily
                font.pixelSize: 15 * Preferences.uiScale
            }
        }
    }
}
