import QtQuick
import QtQuick.Layouts
import Confabo.Settings
import Confabo.Document
import Confabo.Conversation
import Confabo.Ui

// The conversation window's content: the transcript above a divider and the
// bottom bar with the bot row and the message field.
Rectangle {
    id: root

    required property DocumentBinding document
    readonly property alias controller: controller
    readonly property alias messageModel: messageModel
    readonly property alias messageField: bottomBar.messageField
    readonly property alias sendButton: bottomBar.sendButton
    readonly property alias keyHint: bottomBar.keyHint
    readonly property alias emptyState: emptyState
    readonly property alias messageList: messageList
    readonly property real uiScale: Preferences.uiScale

    // The gear button: the window opens the settings.
    signal settingsRequested()

    color: Theme.background

    ConversationController {
        id: controller
        document: root.document
    }

    MessageListModel {
        id: messageModel
        document: root.document
    }

    Component.onCompleted: {
        controller.selectInitialBot()
        messageField.focusField()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            EmptyState {
                id: emptyState
                anchors.fill: parent
                visible: messageModel.isEmpty && !controller.isLoading
                hasBot: controller.hasActiveBot
                botName: controller.activeBotName
            }

            MessageList {
                id: messageList
                anchors.fill: parent
                visible: !emptyState.visible
                model: messageModel
                loading: controller.isLoading
                transcript: messageModel.transcript
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.separator
        }

        BottomBar {
            id: bottomBar
            Layout.fillWidth: true
            controller: controller
            onSettingsRequested: root.settingsRequested()
        }
    }
}
