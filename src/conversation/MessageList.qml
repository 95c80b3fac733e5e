import QtQuick
import QtQuick.Controls
import Confabo.Settings
import Confabo.Conversation
import Confabo.Ui

// The transcript's messages, built lazily, with the "Thinking" row at the end
// while a reply is awaited. Scrolls to the end, animated, when the transcript
// changes or a reply starts or stops being awaited.
ListView {
    id: root

    property bool loading: false
    // A streamed reply's text and reasoning so far; the footer shows them while loading.
    property StreamedText streamedText: null
    property StreamedText streamedReasoning: null
    readonly property bool streaming: loading && streamedText !== null
                                      && !(streamedText.isEmpty && streamedReasoning.isEmpty)
    // The rows of a streamed reply that ended are still being let go of.
    readonly property bool streamLettingGo: streamedText !== null
                                            && (streamedText.lettingGo || streamedReasoning.lettingGo)
    // The conversation can be sent again: the last message offers Retry.
    property bool canRetry: false
    readonly property real uiScale: Preferences.uiScale
    // footerItem is typed Item, without the footer's own properties.
    readonly property Item loadingRow: footerItem ? footerItem.loadingRow : null // qmllint disable
    readonly property Item streamingRow: footerItem ? footerItem.streamingRow : null // qmllint disable

    clip: true
    spacing: 0
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {
        policy: ScrollBar.AsNeeded
        // Dragging the bar is the reader scrolling away, as a flick is.
        onPressedChanged: scrollFollow.pinnedToEnd = !pressed && root.atYEnd
    }

    header: Item {
        width: ListView.view.width
        height: 16 * Preferences.uiScale + root.landingSpace // qmllint disable unqualified
    }

    // The find bar's current match: its row, and the range of the row's text to mark.
    property int foundRow: -1
    property int foundStart: -1
    property int foundLength: 0
    // The message body that holds the last text selected with the mouse.
    property TextEdit selectedBody: null
    // Made on its first use: the first frame shows no menu.
    property MessageMenu menu: null

    signal copyMessageRequested(int messageIndex)
    signal copyConversationRequested()
    signal newConversationRequested(int messageIndex)
    signal retryRequested()
    // The context menu went away; the keyboard goes back to where it belongs.
    signal menuClosed()

    // Qt 6.4's qmllint cannot follow ids into a component (6.5 adds ComponentBehavior).
    // qmllint disable unqualified
    // A long message comes as several rows, one per piece (see MessageListModel).
    delegate: MessageView {
        id: row
        required property int index
        required property int messageIndex
        required firstPiece
        required lastPiece
        required afterBlankLine
        required pieceKind
        required codeLanguage
        required usageLine
        required usageDetail
        required reasoning
        readonly property bool found: index === root.foundRow
        // The message the open context menu acts on, marked so that it is plain
        // which one Copy Message copies (the menu key picks it without a pointer).
        readonly property bool menuTarget: root.menu !== null && root.menu.visible
                                          && root.menu.messageIndex === messageIndex
        property bool markedByFind: false
        // Changes with each step of the find bar that lands on or leaves this row.
        readonly property string findMark: found ? root.foundStart + ":" + root.foundLength : ""

        width: ListView.view.width
        showRetry: root.canRetry && lastPiece && messageIndex === root.model.count - 1
        onRetryRequested: root.retryRequested()

        Rectangle {
            anchors.fill: parent
            visible: row.menuTarget
            color: Theme.tinted(Theme.accent, 0.12)
        }
        Rectangle {
            anchors.fill: parent
            visible: row.found
            color: "transparent"
            border.width: Math.max(1, Math.round(2 * row.uiScale))
            border.color: Theme.accent
        }
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: (point) => root.openMenu(row, row.messageIndex, point.position)
        }
        // One selection in the transcript at a time, and the copy shortcut knows where it is.
        Connections {
            target: row.body
            function onSelectedTextChanged() {
                if (row.body.selectedText === "")
                    return
                if (root.selectedBody && root.selectedBody !== row.body)
                    root.selectedBody.deselect()
                root.selectedBody = row.body
            }
        }
        onFindMarkChanged: markFound()
        Component.onCompleted: markFound()
        // Marks exactly the range the finder counted; the finder alone decides what matches.
        function markFound() {
            if (!row.found || root.foundStart < 0) {
                if (row.markedByFind)
                    row.body.deselect()
                row.markedByFind = false
                return
            }
            row.body.select(root.foundStart, root.foundStart + root.foundLength)
            row.markedByFind = true
            Qt.callLater(root.revealFound)
        }
    }

    // qmllint enable unqualified

    // qmllint disable unqualified
    Component {
        id: menuComponent
        MessageMenu {
            onCopyMessage: (index) => root.copyMessageRequested(index)
            onCopyConversation: root.copyConversationRequested()
            onNewConversationFrom: (index) => root.newConversationRequested(index)
            canRetry: root.canRetry
            onRetry: root.retryRequested()
            onClosed: root.menuClosed()
        }
    }
    // qmllint enable unqualified
    function ensureMenu() {
        if (!root.menu)
            root.menu = menuComponent.createObject(root) as MessageMenu
        return root.menu
    }

    function openMenu(row, messageIndex, position) {
        const menu = ensureMenu()
        menu.messageIndex = messageIndex
        menu.popup(row, position)
    }
    // From the keyboard: the menu of the lowest message in view, the one just read.
    function openMenuAtLastShown() {
        const row = rowInView(contentY + height - 1, -8)
        if (!row)
            return
        const shownTop = Math.max(row.y, contentY) - row.y
        openMenu(row, row.messageIndex, Qt.point(24 * uiScale, shownTop + 8 * uiScale)) // qmllint disable
    }
    // The first row met going from y by step (down or up) through the visible area:
    // the header, the footer and the spacing hold none.
    function rowInView(y, step) {
        for (; y >= contentY && y < contentY + height; y += step) {
            const index = indexAt(width / 2, y)
            const row = index >= 0 ? itemAtIndex(index) : null
            if (row)
                return row
        }
        return null
    }

    // Text selected in a message body, for the copy shortcut; "" when none.
    function selectedText() {
        return selectedBody ? selectedBody.selectedText : ""
    }

    // The row at the top of the visible area, -1 when none is shown.
    function topRow() {
        const row = rowInView(contentY, 8)
        // Each row brings its index (see the delegate).
        return row ? row.index : -1 // qmllint disable
    }

    function pageUp() { scrollFollow.scrollBy(-height * 0.9) }
    function pageDown() { scrollFollow.scrollBy(height * 0.9) }
    function toStart() { scrollFollow.toStart() }
    function toEnd() { scrollFollow.toEnd() }
    // Brings a message into view, for the find bar, and its marked match with it.
    function showMessage(row) {
        scrollFollow.showIndex(row)
        Qt.callLater(root.revealFound) // qmllint disable
    }
    // A tall row may hold the marked match below the fold: brings the match itself in.
    function revealFound() {
        const view = itemAtIndex(foundRow) as MessageView
        if (view && view.body.selectedText !== "")
            reveal(view.body, view.body.selectionStart)
    }
    // Scrolls so that a position in a message body is in view, a third from the top.
    function reveal(body, position) {
        if (!body)
            return
        const rect = body.positionToRectangle(position)
        const top = body.mapToItem(contentItem, rect.x, rect.y).y
        if (top >= contentY && top + rect.height <= contentY + height)
            return
        scrollFollow.scrollTo(top - height / 3)
    }

    // Placed with plain geometry rather than a Column: its height is right as soon
    // as the wait ends, so the list's end is known before the next polish.
    footer: Item {
        id: footerColumn
        readonly property alias loadingRow: loadingLoader.item
        readonly property alias streamingRow: streamingLoader.item
        width: ListView.view.width
        height: bottomAnchor.y + bottomAnchor.height
        Loader {
            id: loadingLoader
            // Qt 6.4's qmllint cannot follow ids into a component (6.5 adds ComponentBehavior).
            // Not again once a reply has started to come: its text follows at once.
            active: root.loading && !root.streaming && !root.streamLettingGo // qmllint disable unqualified
            // Unloaded, it would keep the Thinking row's height above the streamed text.
            height: active ? implicitHeight : 0
            sourceComponent: LoadingView {}
        }
        Loader {
            id: streamingLoader
            y: loadingLoader.height
            width: parent.width
            // Kept, hidden, while the rows of a reply that ended are let go of.
            // qmllint disable unqualified
            active: root.streaming || root.streamLettingGo
            visible: root.showingStream
            // qmllint enable unqualified
            // Hidden, it would keep the whole reply's height as blank space below it.
            height: visible ? implicitHeight : 0
            // qmllint disable unqualified
            sourceComponent: StreamingView {
                width: streamingLoader.width
                text: root.streamedText
                reasoning: root.streamedReasoning
                shownTop: root.contentY - footerColumn.y - streamingLoader.y
                shownHeight: root.height
            }
            // qmllint enable unqualified
        }
        // The bottom anchor the list scrolls to.
        Item {
            id: bottomAnchor
            y: streamingLoader.y + streamingLoader.height
            width: parent.width
            height: 16 * Preferences.uiScale + 1
        }
    }

    ScrollFollow {
        id: scrollFollow
        view: root
    }

    // Told by the model rather than bound to its text: a second reference to the
    // text would make every append to the document copy it whole.
    Connections {
        target: root.model
        ignoreUnknownSignals: true
        function onTranscriptChanged() {
            root.showEndedStream()
            scrollFollow.contentChanged()
        }
    }
    // A long streamed reply ends far down the list, where its own rows would be
    // built one by one from the top of the reply down to that place. Followed to
    // its end, the list moves to the end of the last row before any frame: it
    // builds only the rows shown. Until the reply's rows are in, the list waits at
    // its start, above a space taller than the view: anywhere else, the rows that
    // come in just below the last one would be built there. A reply that lands has
    // its rows in already; one that was stopped or broke off gets them with the
    // next change of the transcript, or none, when the request ends.
    property bool streamEnded: false
    property real landingSpace: 0
    // The footer shows the streamed rows. They are hidden only once the list has
    // left them: hidden first, the list would shrink to where the reply's rows are
    // not built yet and build them all on its way.
    property bool showingStream: streaming
    onStreamingChanged: {
        if (streaming) {
            showingStream = true
            return
        }
        const follow = scrollFollow.pinnedToEnd && count > 0
        streamEnded = follow && loading
        if (streamEnded) {
            landingSpace = height + Math.max(0, cacheBuffer) + 1
            positionViewAtBeginning()
            Qt.callLater(showEndedStream) // qmllint disable
        } else if (follow) {
            positionViewAtIndex(count - 1, ListView.End)
        }
        showingStream = false
    }
    function showEndedStream() {
        if (!streamEnded)
            return
        streamEnded = false
        positionViewAtEnd()
        landingSpace = 0
        positionViewAtEnd()
    }
    onLoadingChanged: {
        showEndedStream()
        scrollFollow.contentChanged()
    }
}
