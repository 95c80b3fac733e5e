import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Confabo.Settings
import Confabo.Bots
import Confabo.Conversation
import Confabo.Ui

// The bot row (picker, missing-key hint, settings button) above the input row
// (message field and send button).
Item {
    id: root

    required property ConversationController controller
    required property Theme theme
    readonly property real scale: Preferences.uiScale
    readonly property alias messageField: messageField
    readonly property alias sendButton: sendButton
    readonly property alias botPicker: botPicker
    readonly property alias keyHint: keyHint

    signal settingsRequested()

    implicitHeight: column.implicitHeight + 2 * 16 * scale

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16 * root.scale
        spacing: 12 * root.scale

        RowLayout {
            Layout.fillWidth: true

            BotPicker {
                id: botPicker
                Layout.maximumWidth: 200 * root.scale
                Layout.preferredWidth: 200 * root.scale
                controller: root.controller
            }
            Item { Layout.fillWidth: true }
            Text {
                id: keyHint
                // Not before the store first answered, so a stored key never flashes as missing.
                visible: ApiKey.state !== ApiKey.Loading && !ApiKey.hasKey
                text: qsTr("No API key set")
                font.pixelSize: 10 * root.scale
                color: root.theme.orange
            }
            AbstractButton {
                id: settingsButton
                implicitWidth: 16 * root.scale
                implicitHeight: 16 * root.scale
                focusPolicy: Qt.NoFocus
                Accessible.name: qsTr("Settings")
                contentItem: SymbolImage { name: "gear"; color: root.theme.secondary }
                onClicked: root.settingsRequested()
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8 * root.scale

            MessageField {
                id: messageField
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignBottom
                controller: root.controller
                theme: root.theme
            }
            AbstractButton {
                id: sendButton
                Layout.alignment: Qt.AlignBottom
                implicitWidth: 32 * root.scale
                implicitHeight: 32 * root.scale
                enabled: root.controller.canSend
                focusPolicy: Qt.NoFocus
                Accessible.name: qsTr("Send")
                contentItem: SymbolImage {
                    name: "arrow.up.circle.fill"
                    color: root.controller.canSend ? root.theme.accent : root.theme.secondary
                }
                onClicked: root.controller.send()
            }
        }
    }
}
