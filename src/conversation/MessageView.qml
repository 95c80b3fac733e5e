import QtQuick
import Confabo.Settings
import Confabo.Conversation
import Confabo.Ui

// One message of the list: the role's symbol and label above the body, on the
// role's band. The list sets the width; the row is as tall as its content.
// Laid out with plain geometry rather than positioners, so that the height is
// right as soon as the row exists. A long message comes as several rows, one per
// piece: only the first shows the header, only the last the bottom inset.
Rectangle {
    id: root

    required property string role
    required property string richText // the model's rendered body
    required property string content // the plain text, for screen readers
    property bool firstPiece: true
    property bool lastPiece: true
    property bool afterBlankLine: false // keeps the gap of the blank line before the piece

    readonly property real uiScale: Preferences.uiScale
    readonly property real sideInset: 24 * uiScale
    readonly property real topInset: 14 * uiScale
    readonly property bool isError: role === "Error"
    readonly property bool isUser: !isError && role === "User"

    // For tests and tools: the parts whose look the role decides.
    readonly property alias symbol: symbol
    readonly property alias roleLabel: roleLabel
    readonly property alias body: body

    implicitWidth: Math.max(header.width, body.implicitWidth) + 2 * sideInset
    implicitHeight: body.y + body.height + (lastPiece ? topInset : 0)
    Accessible.role: Accessible.ListItem
    Accessible.name: qsTr("%1: %2").arg(roleLabel.text).arg(content)
    color: isError ? Theme.errorRowBackground : isUser ? Theme.userRowBackground : "transparent"

    Item {
        id: header
        x: root.sideInset
        y: root.topInset
        visible: root.firstPiece
        width: roleLabel.x + roleLabel.implicitWidth
        height: Math.max(symbol.height, roleLabel.implicitHeight)

        SymbolImage {
            id: symbol
            anchors.verticalCenter: parent.verticalCenter
            width: 16 * root.uiScale
            height: width
            name: root.isError ? "warning-triangle"
                : root.isUser ? "person-in-circle" : "sparkle"
            color: root.isError ? Theme.red : root.isUser ? Theme.secondary : Theme.purple
        }

        Text {
            id: roleLabel
            x: symbol.width + 6 * root.uiScale
            anchors.verticalCenter: parent.verticalCenter
            // Only the label is translated; the transcript keeps the English prefix.
            text: root.isError ? qsTr("Error") : root.isUser ? qsTr("User")
                : root.role === "Assistant" ? qsTr("Assistant") : root.role
            textFormat: Text.PlainText
            font.pixelSize: Math.round(12 * root.uiScale)
            font.weight: Font.DemiBold
            color: root.isError ? Theme.red : Theme.secondary
        }
    }

    TextEdit {
        id: body
        x: root.sideInset
        y: root.firstPiece ? header.y + header.height + 6 * root.uiScale
            : root.afterBlankLine ? Math.round(font.pixelSize * 1.2 + 4 * root.uiScale) : 0
        width: root.width - 2 * root.sideInset
        readOnly: true
        selectByMouse: true
        // Selecting text here must not take the keyboard from the message field.
        activeFocusOnPress: false
        activeFocusOnTab: false
        textFormat: TextEdit.RichText
        wrapMode: TextEdit.Wrap
        text: MessageText.styled(root.richText, Theme.link, 4 * root.uiScale, Theme.fieldBackground)
        color: root.isError ? Theme.red : Theme.primary
        selectionColor: Theme.tinted(Theme.accent, 0.35)
        selectedTextColor: color
        font.family: root.isError ? MessageText.monospaceFamily : Preferences.fontFamily
        font.pixelSize: Math.round(15 * root.uiScale)
        onLinkActivated: link => MessageText.openLink(link)
        onTextChanged: MessageText.clearLineBreakBackgrounds(textDocument)

        HoverHandler {
            cursorShape: body.hoveredLink ? Qt.PointingHandCursor : Qt.IBeamCursor
        }
    }
}
