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

    required property Conversation conversation
    readonly property real uiScale: Preferences.uiScale
    readonly property alias messageField: messageField
    readonly property alias sendButton: sendButton
    readonly property alias botPicker: botPicker
    readonly property alias keyHint: keyHint
    readonly property alias spentLabel: spent
    readonly property alias settingsButton: settingsButton
    property alias fieldMaximumHeight: messageField.maximumHeight

    signal settingsRequested()
    // Scrolling keys typed in the message field.
    signal pageUpPressed()
    signal pageDownPressed()
    signal toStartPressed()
    signal toEndPressed()
    // The copy shortcut in the field when the field has no selection of its own.
    signal copyPressed()
    signal menuKeyPressed()

    implicitHeight: column.implicitHeight + 2 * 16 * uiScale

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16 * root.uiScale
        spacing: 12 * root.uiScale

        RowLayout {
            Layout.fillWidth: true

            // The picker gives up width first, so the hint and the gear always fit.
            BotPicker {
                id: botPicker
                Layout.fillWidth: true
                Layout.minimumWidth: 96 * root.uiScale
                Layout.maximumWidth: 200 * root.uiScale
                Layout.preferredWidth: 200 * root.uiScale
                conversation: root.conversation
            }
            // The list opened with the mouse gives the keyboard back to the field when
            // it closes; opened from the keyboard, the keyboard stays on the picker.
            Connections {
                target: botPicker.popup
                property bool fromKeyboard: false
                function onAboutToShow() { fromKeyboard = botPicker.visualFocus }
                function onClosed() {
                    if (!fromKeyboard)
                        messageField.focusField()
                }
            }
            // What the replies received in this window cost, quietly.
            Text {
                id: spent
                Layout.fillWidth: true
                // Holds the row's room when empty, without a nameless label for screen readers.
                opacity: text === "" ? 0 : 1
                Accessible.ignored: text === ""
                horizontalAlignment: Text.AlignRight
                text: root.conversation.spentText
                textFormat: Text.PlainText
                elide: Text.ElideLeft
                font.pixelSize: 10 * root.uiScale
                color: Theme.tertiary
                Accessible.name: text
            }
            Text {
                id: keyHint
                // Not before the store first answered, so a stored key never flashes as missing.
                visible: ApiKey.state !== ApiKey.Loading && !ApiKey.hasKey
                text: qsTr("No API key set")
                Layout.minimumWidth: implicitWidth
                font.pixelSize: 10 * root.uiScale
                color: Theme.orange
            }
            AbstractButton {
                id: settingsButton
                // A touch of room around the symbol for the focus ring; never squeezed by the row.
                implicitWidth: 24 * root.uiScale
                implicitHeight: 24 * root.uiScale
                Layout.minimumWidth: implicitWidth
                focusPolicy: Qt.TabFocus
                hoverEnabled: true
                Accessible.name: qsTr("Settings")
                ToolTip.text: qsTr("Settings")
                // A window that lost the keyboard (to the settings the gear opened, say)
                // hears of no hover ending, so the tip goes with the window's focus.
                ToolTip.visible: hovered && Window.active
                ToolTip.delay: 600
                contentItem: Item {
                    SymbolImage {
                        anchors.centerIn: parent
                        width: 16 * root.uiScale
                        height: width
                        name: "gear"
                        color: Theme.secondary
                    }
                }
                background: FocusRing { control: settingsButton }
                // Back from the settings, the keyboard is where the next message is typed.
                onClicked: {
                    root.settingsRequested()
                    messageField.focusField()
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8 * root.uiScale

            MessageField {
                id: messageField
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignBottom
                conversation: root.conversation
                onPageUpPressed: root.pageUpPressed()
                onPageDownPressed: root.pageDownPressed()
                onToStartPressed: root.toStartPressed()
                onToEndPressed: root.toEndPressed()
                onCopyPressed: root.copyPressed()
                onMenuKeyPressed: root.menuKeyPressed()
            }
            SendButton {
                id: sendButton
                Layout.alignment: Qt.AlignBottom
                conversation: root.conversation
                // Sent or stopped from the keyboard: the field is ready for the next message.
                onClicked: messageField.focusField()
            }
        }
    }
}
