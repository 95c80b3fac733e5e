import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Confabo.Settings
import Confabo.Conversation
import Confabo.Ui

// The bot row (picker, missing-key hint, settings button) above the input row
// (message field and send button).
Item {
    id: root

    required property ConversationController controller
    readonly property real uiScale: Preferences.uiScale
    readonly property alias messageField: messageField
    readonly property alias sendButton: sendButton
    readonly property alias botPicker: botPicker
    readonly property alias keyHint: keyHint

    signal settingsRequested()

    implicitHeight: column.implicitHeight + 2 * 16 * uiScale

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16 * root.uiScale
        spacing: 12 * root.uiScale

        RowLayout {
            Layout.fillWidth: true

            BotPicker {
                id: botPicker
                Layout.maximumWidth: 200 * root.uiScale
                Layout.preferredWidth: 200 * root.uiScale
                controller: root.controller
            }
            Item { Layout.fillWidth: true }
            Text {
                id: keyHint
                // Not before the store first answered, so a stored key never flashes as missing.
                visible: ApiKey.state !== ApiKey.Loading && !ApiKey.hasKey
                text: qsTr("No API key set")
                font.pixelSize: 10 * root.uiScale
                color: Theme.orange
            }
            AbstractButton {
                id: settingsButton
                implicitWidth: 16 * root.uiScale
                implicitHeight: 16 * root.uiScale
                focusPolicy: Qt.NoFocus
                Accessible.name: qsTr("Settings")
                contentItem: SymbolImage { name: "gear"; color: Theme.secondary }
                onClicked: root.settingsRequested()
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8 * root.uiScale

            MessageField {
                id: messageField
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignBottom
                controller: root.controller
            }
            AbstractButton {
                id: sendButton
                Layout.alignment: Qt.AlignBottom
                implicitWidth: 32 * root.uiScale
                implicitHeight: 32 * root.uiScale
                enabled: root.controller.canSend
                focusPolicy: Qt.NoFocus
                Accessible.name: qsTr("Send")
                contentItem: SymbolImage {
                    name: "arrow.up.circle.fill"
                    color: root.controller.canSend ? Theme.accent : Theme.secondary
                }
                onClicked: root.controller.send()
            }
        }
    }
}
