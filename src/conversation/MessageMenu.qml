import QtQuick
import QtQuick.Controls
import Confabo.Settings

// The context menu of a message row.
Menu {
    id: root

    property int messageIndex: -1
    property bool canRetry: false

    font.pixelSize: Math.round(13 * Preferences.uiScale)
    // Wide enough for its longest entry; the entries lie inside the menu's padding.
    width: Math.max(implicitWidth,
                    newConversationItem.implicitWidth + leftPadding + rightPadding)

    signal copyMessage(int messageIndex)
    signal copyConversation()
    signal newConversationFrom(int messageIndex)
    signal retry()

    MenuItem {
        text: qsTr("Copy Message")
        Accessible.name: text
        onTriggered: root.copyMessage(root.messageIndex)
    }
    MenuItem {
        text: qsTr("Copy Conversation")
        Accessible.name: text
        onTriggered: root.copyConversation()
    }
    MenuSeparator {}
    MenuItem {
        id: newConversationItem
        objectName: "newConversationFromHere"
        text: qsTr("New Conversation From Here")
        Accessible.name: text
        onTriggered: root.newConversationFrom(root.messageIndex)
    }
    MenuItem {
        objectName: "retry"
        text: qsTr("Retry")
        Accessible.name: text
        enabled: root.canRetry
        onTriggered: root.retry()
    }
}
