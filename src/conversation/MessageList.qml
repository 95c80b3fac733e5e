import QtQuick
import QtQuick.Controls
import Confabo.Settings
import Confabo.Conversation

// The transcript's messages, built lazily, with the "Thinking" row at the end
// while a reply is awaited. Scrolls to the end, animated, when the transcript
// changes or a reply starts or stops being awaited.
ListView {
    id: root

    property bool loading: false
    property string transcript
    readonly property real uiScale: Preferences.uiScale
    // footerItem is typed Item, without the footer's own properties.
    readonly property Item loadingRow: footerItem ? footerItem.loadingRow : null // qmllint disable

    clip: true
    spacing: 0
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

    header: Item { width: ListView.view.width; height: 16 * Preferences.uiScale }

    // A long message comes as several rows, one per piece (see MessageListModel).
    delegate: MessageView {
        required firstPiece
        required lastPiece
        required afterBlankLine
        width: ListView.view.width
    }

    footer: Column {
        readonly property alias loadingRow: loadingLoader.item
        width: ListView.view.width
        Loader {
            id: loadingLoader
            // Qt 6.4's qmllint cannot follow ids into a component (6.5 adds ComponentBehavior).
            active: root.loading // qmllint disable unqualified
            sourceComponent: LoadingView {}
        }
        // The bottom anchor the list scrolls to.
        Item { width: parent.width; height: 16 * Preferences.uiScale + 1 }
    }

    NumberAnimation {
        id: scrollAnimation
        target: root
        property: "contentY"
        duration: 300
        easing.type: Easing.OutCubic
        // Rows laid out during the animation can move the end; finish exactly there.
        onFinished: if (!root.atYEnd) root.jumpToEnd()
    }

    // Lays out the last rows and moves to the very end, the footer's anchor included.
    function jumpToEnd() {
        root.positionViewAtEnd()
        root.contentY = Math.max(root.originY, root.originY + root.contentHeight - root.height)
    }

    function scrollToBottom() {
        // Let the list lay out the new rows, then animate to where the end really is.
        // Qt 6.4's type description declares Qt.callLater as a plain property.
        Qt.callLater(function() { // qmllint disable
            const from = root.contentY
            root.jumpToEnd()
            const to = root.contentY
            root.contentY = from
            scrollAnimation.stop()
            scrollAnimation.from = from
            scrollAnimation.to = to
            scrollAnimation.start()
        })
    }

    // Keeps the end in view while the window is laid out or resized, until the user scrolls away.
    property bool pinnedToEnd: true
    onMovementEnded: pinnedToEnd = atYEnd
    onWidthChanged: if (pinnedToEnd) Qt.callLater(jumpToEnd) // qmllint disable
    onHeightChanged: if (pinnedToEnd) Qt.callLater(jumpToEnd) // qmllint disable

    onTranscriptChanged: scrollToBottom()
    onLoadingChanged: scrollToBottom()
    Component.onCompleted: Qt.callLater(jumpToEnd) // qmllint disable
}
