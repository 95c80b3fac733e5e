import QtQuick
import QtQuick.Controls
import Confabo.Settings
import Confabo.Bots
import Confabo.Conversation
import Confabo.Ui

// The library's bots by name; the current item is the conversation's active bot,
// or none when the active bot is not in the library.
ComboBox {
    id: root

    required property Conversation conversation

    Accessible.name: qsTr("Bot")
    model: BotLibraryModel
    textRole: "name"
    currentIndex: conversation.activeLibraryRow
    displayText: currentIndex < 0 ? "" : currentText
    font.pixelSize: 13 * Preferences.uiScale
    implicitHeight: Math.max(implicitContentHeight + topPadding + bottomPadding, 24 * Preferences.uiScale)
    onActivated: (index) => conversation.chooseLibraryBot(index)

    // The library has a role called "model", which hides the delegate's model
    // object that the style's own delegate reads the text through.
    // Qt 6.4's qmllint cannot follow ids into a component (6.5 adds ComponentBehavior).
    // qmllint disable unqualified
    delegate: ItemDelegate {
        required property int index
        required property string name

        width: ListView.view ? ListView.view.width : implicitWidth
        text: Mnemonic.literal(name)
        font: root.font
        highlighted: root.highlightedIndex === index
        hoverEnabled: root.hoverEnabled
        Accessible.name: name
    }
    // qmllint enable unqualified
}
