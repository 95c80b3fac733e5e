import QtQuick
import Confabo.Settings
import Confabo.Conversation
import Confabo.Ui

// One message of the list: the role's symbol and label above the body, on the
// role's band. The list sets the width; the row is as tall as its content.
// Laid out with plain geometry rather than positioners, so that the height is
// right as soon as the row exists.
Rectangle {
    id: root

    required property string role
    required property string richText // the model's rendered body
    required property Theme theme

    readonly property real scale: Preferences.uiScale
    readonly property real sideInset: 24 * scale
    readonly property real topInset: 14 * scale
    readonly property bool isError: role === "Error"
    readonly property bool isUser: !isError && role === "User"

    // For tests and tools: the parts whose look the role decides.
    readonly property alias symbol: symbol
    readonly property alias roleLabel: roleLabel
    readonly property alias body: body

    implicitWidth: Math.max(header.width, body.implicitWidth) + 2 * sideInset
    implicitHeight: body.y + body.height + topInset
    color: isError ? theme.errorRowBackground : isUser ? theme.userRowBackground : "transparent"

    Item {
        id: header
        x: root.sideInset
        y: root.topInset
        width: roleLabel.x + roleLabel.implicitWidth
        height: Math.max(symbol.height, roleLabel.implicitHeight)

        SymbolImage {
            id: symbol
            anchors.verticalCenter: parent.verticalCenter
            width: 16 * root.scale
            height: width
            name: root.isError ? "exclamationmark.triangle.fill"
                : root.isUser ? "person.circle.fill" : "sparkle"
            color: root.isError ? root.theme.red : root.isUser ? root.theme.secondary : root.theme.purple
        }

        Text {
            id: roleLabel
            x: symbol.width + 6 * root.scale
            anchors.verticalCenter: parent.verticalCenter
            text: root.role
            textFormat: Text.PlainText
            font.pixelSize: Math.round(12 * root.scale)
            font.weight: Font.DemiBold
            color: root.isError ? root.theme.red : root.theme.secondary
        }
    }

    TextEdit {
        id: body
        x: root.sideInset
        y: header.y + header.height + 6 * root.scale
        width: root.width - 2 * root.sideInset
        readOnly: true
        selectByMouse: true
        textFormat: TextEdit.RichText
        wrapMode: TextEdit.Wrap
        text: MessageText.styled(root.richText, root.theme.link, 4 * root.scale)
        color: root.isError ? root.theme.red : root.theme.primary
        selectionColor: root.theme.tinted(root.theme.accent, 0.35)
        selectedTextColor: color
        font.family: root.isError ? MessageText.monospaceFamily : Preferences.fontFamily
        font.pixelSize: Math.round(15 * root.scale)
        onLinkActivated: link => MessageText.openLink(link)

        HoverHandler {
            cursorShape: body.hoveredLink ? Qt.PointingHandCursor : Qt.IBeamCursor
        }
    }
}
