import QtQuick
import QtQuick.Controls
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
    property string pieceKind: "inline" // "inline", "formatted" or "code" (see MessageListModel)
    property string codeLanguage: ""
    // What came with a reply received while the window is open (the model's roles).
    property string usageLine: ""
    property string usageDetail: ""
    property string reasoning: ""
    // The Retry button under the message: it is the last, and can be sent again.
    property bool showRetry: false

    signal retryRequested()

    readonly property real uiScale: Preferences.uiScale
    readonly property real sideInset: 24 * uiScale
    readonly property real topInset: 14 * uiScale
    readonly property real lineSpacing: 4 * uiScale
    readonly property bool isError: role === "Error"
    readonly property bool isUser: !isError && role === "User"
    readonly property bool isCode: pieceKind === "code"

    // For tests and tools: the parts whose look the role decides.
    readonly property alias symbol: symbol
    readonly property alias roleLabel: roleLabel
    // The text view of the body: a code row's is inside its code block.
    readonly property TextEdit body: codeBlock ? codeBlock.body : textBody
    readonly property Item bodyBox: isCode ? codeLoader : textBody
    readonly property CodeBlock codeBlock: codeLoader.item as CodeBlock // a code row's block
    readonly property ReplyFooter footer: footerLoader.item as ReplyFooter // null when none is shown
    readonly property ReasoningDisclosure reasoningView: reasoningLoader.item as ReasoningDisclosure
    // Below the header, and below the reasoning when the reply has some.
    readonly property real firstBodyY: header.y + header.height + 6 * uiScale
                                       + (reasoningLoader.item ? reasoningLoader.height + 6 * uiScale : 0)

    onLineSpacingChanged: textBody.restyleForZoom()

    // No implicit width: the list sets the width, and reading the body's implicit
    // width would make it lay its text out twice on every change, once unwrapped.
    implicitHeight: bodyBox.y + bodyBox.height + (footer ? footerLoader.height + 8 * uiScale : 0)
                    + (lastPiece ? topInset : isCode ? 6 * uiScale : 0)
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

    Loader {
        id: codeLoader
        x: root.sideInset
        y: root.firstPiece ? root.firstBodyY : 6 * root.uiScale
        width: root.width - 2 * root.sideInset
        active: root.isCode
        // Qt 6.4's qmllint cannot follow ids into a component (6.5 adds ComponentBehavior).
        // qmllint disable unqualified
        sourceComponent: CodeBlock {
            code: root.content
            language: root.codeLanguage
            uiScale: root.uiScale
        }
        // qmllint enable unqualified
    }

    Loader {
        id: reasoningLoader
        x: root.sideInset
        y: header.y + header.height + 6 * root.uiScale
        width: root.width - 2 * root.sideInset
        active: root.firstPiece && root.reasoning !== ""
        // Qt 6.4's qmllint cannot follow ids into a component (6.5 adds ComponentBehavior).
        sourceComponent: ReasoningDisclosure {
            width: reasoningLoader.width // qmllint disable unqualified
            reasoning: root.reasoning // qmllint disable unqualified
        }
    }

    MessageBody {
        id: textBody
        visible: !root.isCode
        x: root.sideInset
        y: root.firstPiece ? root.firstBodyY
            : root.afterBlankLine ? Math.round(font.pixelSize * 1.2 + 4 * root.uiScale) : 0
        width: root.width - 2 * root.sideInset
        // Styled with the spacing of the zoom the row was made at: a zoom then changes
        // the spacing of the laid-out text in place, much cheaper than reading it anew.
        property real styledSpacing: root.lineSpacing
        text: root.isCode ? ""
            : MessageText.styled(root.richText, Theme.link, styledSpacing, Theme.fieldBackground,
                                 Theme.secondary)
        color: root.isError ? Theme.red : Theme.primary
        font.family: root.isError ? MessageText.monospaceFamily : Preferences.fontFamily
        font.pixelSize: Math.round(15 * root.uiScale)
        onTextChanged: {
            MessageText.clearLineBreakBackgrounds(textDocument)
            // Text styled anew after a zoom (a new theme) has the spacing it was made with.
            restyleForZoom()
        }
        function restyleForZoom() {
            MessageText.setLineSpacing(textDocument, root.lineSpacing)
            if (root.pieceKind === "formatted")
                MessageText.setIndentWidth(textDocument, 26 * root.uiScale)
        }
        // Once made, the text no longer follows the zoom through its binding.
        Component.onCompleted: styledSpacing = styledSpacing
    }

    // Made only under a message that shows it: its controls in every row made the
    // rows slow to build as the list scrolls.
    Loader {
        id: footerLoader
        x: root.sideInset
        y: root.bodyBox.y + root.bodyBox.height + 8 * root.uiScale
        width: root.width - 2 * root.sideInset
        active: root.lastPiece && (root.usageLine !== "" || root.showRetry)
        // qmllint disable unqualified
        sourceComponent: ReplyFooter {
            usageLine: root.usageLine
            usageDetail: root.usageDetail
            showRetry: root.showRetry
            onRetryRequested: root.retryRequested()
        }
        // qmllint enable unqualified
    }
}
