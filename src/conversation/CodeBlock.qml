import QtQuick
import QtQuick.Controls
import Confabo.Conversation
import Confabo.Ui

// A code block of a formatted reply, on a band: its language and a Copy button
// above the code in the fixed-pitch font. Lines keep their breaks and never
// wrap; a wide block scrolls sideways.
Rectangle {
    id: root

    required property string code
    property string language
    property real uiScale: 1
    // The code's text view, where find and selection work as in any body.
    readonly property alias body: body
    readonly property alias copyButton: copyButton
    readonly property alias scroller: scroller

    implicitHeight: bar.height + scroller.height
    color: Theme.fieldBackground
    radius: 6 * uiScale

    Item {
        id: bar
        width: parent.width
        height: copyButton.implicitHeight

        Text {
            x: 10 * root.uiScale
            anchors.verticalCenter: parent.verticalCenter
            text: root.language
            textFormat: Text.PlainText
            font.pixelSize: Math.round(12 * root.uiScale)
            color: Theme.secondary
        }

        ToolButton {
            id: copyButton
            anchors.right: parent.right
            text: qsTr("Copy")
            Accessible.name: qsTr("Copy code")
            font.pixelSize: Math.round(12 * root.uiScale)
            focusPolicy: Qt.StrongFocus
            onClicked: TranscriptClipboard.copyText(root.code)
        }
    }

    Flickable {
        id: scroller
        y: bar.height
        width: parent.width
        height: body.height + (hbar.visible ? hbar.height : 0)
        clip: true
        contentWidth: body.width
        contentHeight: body.height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.horizontal: ScrollBar {
            id: hbar
            policy: scroller.contentWidth > scroller.width ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        TextEdit {
            id: body
            width: Math.max(implicitWidth, scroller.width)
            leftPadding: 10 * root.uiScale
            rightPadding: 10 * root.uiScale
            bottomPadding: 8 * root.uiScale
            readOnly: true
            selectByMouse: true
            activeFocusOnPress: false
            activeFocusOnTab: false
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.NoWrap
            text: root.code
            color: Theme.primary
            selectionColor: Theme.tinted(Theme.accent, 0.35)
            selectedTextColor: color
            font.family: MessageText.monospaceFamily
            font.pixelSize: Math.round(14 * root.uiScale)
            // A found match or a selection far to the right is scrolled into view.
            onCursorRectangleChanged: {
                if (selectionStart === selectionEnd)
                    return
                const right = cursorRectangle.x + cursorRectangle.width
                if (right > scroller.contentX + scroller.width)
                    scroller.contentX = Math.min(right - scroller.width + rightPadding,
                                                 scroller.contentWidth - scroller.width)
                else if (cursorRectangle.x < scroller.contentX)
                    scroller.contentX = Math.max(0, cursorRectangle.x - leftPadding)
            }
        }
    }
}
