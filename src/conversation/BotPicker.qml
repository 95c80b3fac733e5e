import QtQuick
import QtQuick.Controls
import Confabo.Settings
import Confabo.Bots
import Confabo.Conversation

// The library's bots by name; the current item is the conversation's active bot,
// or none when the active bot is not in the library.
ComboBox {
    id: root

    required property ConversationController controller

    Accessible.name: qsTr("Bot")
    model: BotLibraryModel
    textRole: "name"
    currentIndex: controller.activeLibraryRow
    displayText: currentIndex < 0 ? "" : currentText
    font.pixelSize: 13 * Preferences.uiScale
    implicitHeight: Math.max(implicitContentHeight + topPadding + bottomPadding, 24 * Preferences.uiScale)
    onActivated: (index) => controller.chooseLibraryBot(index)
}
