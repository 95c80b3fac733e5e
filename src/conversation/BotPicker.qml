import QtQuick
import QtQuick.Controls
import Confabo.Settings
import Confabo.Bots
import Confabo.Conversation
import Confabo.Ui

// The library's bots by name; the current item is the conversation's active bot,
// or none when the active bot is not in the library. Drawn in the window's
// scheme, as the message field is; a long name ends in "…".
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

    contentItem: Text {
        leftPadding: 8 * Preferences.uiScale
        rightPadding: root.indicator.width + root.spacing
        text: root.displayText
        textFormat: Text.PlainText
        font: root.font
        color: Theme.primary
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        implicitWidth: 120
        radius: 6 * Preferences.uiScale
        color: root.down || root.hovered ? Theme.button : Theme.fieldBackground
        border.width: root.visualFocus ? 2 : 1
        border.color: root.visualFocus ? Theme.accent : Theme.fieldBorder
    }

    // The library has a role called "model", which hides the delegate's model
    // object that the style's own delegate reads the text through.
    // Qt 6.4's qmllint cannot follow ids into a component (6.5 adds ComponentBehavior).
    // qmllint disable unqualified
    delegate: ItemDelegate {
        id: row
        required property int index
        required property string name

        width: ListView.view ? ListView.view.width : implicitWidth
        text: Mnemonic.literal(name)
        font: root.font
        contentItem: Text {
            text: row.name
            textFormat: Text.PlainText
            font: row.font
            color: row.highlighted ? Theme.onAccent : Theme.primary
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
        highlighted: root.highlightedIndex === index
        hoverEnabled: root.hoverEnabled
        Accessible.name: name
    }
    // qmllint enable unqualified
}
