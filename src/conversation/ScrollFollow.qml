import QtQuick

// Keeps a list at its end while the reader has not scrolled away. A change of
// the content animates to the new end; a resize or rows measured late jump there.
// Every move the app makes goes through here, so the list is pinned exactly while
// it shows its end: moved by the reader or by a move away from the end, it stays
// where it was put.
QtObject {
    id: follow

    required property ListView view
    property bool pinnedToEnd: true
    // The rows there were when the list last followed a change.
    property int followedCount: 0

    // Animates to the end once the list has laid out what changed. One move for
    // all the changes of an event: a reply lands with its row and the end of the wait.
    function contentChanged() {
        // Qt 6.4's type description declares Qt.callLater as a plain property.
        Qt.callLater(follow.animateToEnd) // qmllint disable
    }
    function animateToEnd() {
        animation.stop()
        const from = view.contentY
        // The rows just below the view are built and measured where they are: with
        // the last one among them the end is exact, and the list moves there without
        // leaving the rows in view, which a jump and a move back would rebuild.
        // Many new rows (a long reply's pieces) would all be built here: jump instead.
        const added = view.count - followedCount
        followedCount = view.count
        if (added >= 0 && added <= 2)
            view.forceLayout()
        if (added >= 0 && added <= 2 && view.contentHeight > view.height
                && view.itemAtIndex(view.count - 1)) {
            const end = view.originY + view.contentHeight - view.height
            if (end >= from && end - from <= 2 * view.height) {
                startAnimation(from, end)
                return
            }
        }
        jumpToEnd()
        const to = view.contentY
        // A long way (a whole transcript arrived, or the reader was far up):
        // stay at the end. Animating across thousands of rows of estimated
        // height re-estimates them on the way and ends at a stale position.
        if (Math.abs(to - from) > 2 * view.height)
            return
        view.contentY = from
        startAnimation(from, to)
    }
    function startAnimation(from, to) {
        animation.from = from
        animation.to = to
        animation.start()
    }

    // Moves by delta, within the list; pinned again when that reaches the end.
    function scrollBy(delta) {
        scrollTo(view.contentY + delta)
        view.returnToBounds()
        pinnedToEnd = view.atYEnd
    }
    // Puts the top of the view at y, within the list.
    function scrollTo(y) {
        leaveEnd()
        const top = view.originY
        const bottom = view.originY + view.contentHeight - view.height
        view.contentY = Math.max(top, Math.min(bottom, y))
    }
    function toStart() {
        leaveEnd()
        view.positionViewAtBeginning()
    }
    function toEnd() {
        animation.stop()
        pinnedToEnd = true
        jumpToEnd()
    }
    // Brings a row into view, and stays there.
    function showIndex(index) {
        leaveEnd()
        view.positionViewAtIndex(index, ListView.Contain)
    }

    function leaveEnd() {
        animation.stop()
        pinnedToEnd = false
    }

    // Lays out the last rows and moves to the very end, the footer included. No
    // arithmetic on originY and contentHeight: with rows of varying height they
    // are estimates until the rows are built, and a position computed from them
    // can lie past the last row, leaving the list blank.
    function jumpToEnd() {
        // Rows that fit in the view are shown from the top. Placed from the end
        // instead, they grow the list upward, and the list's next bounds check
        // pulls it back to where the first row used to start, above the view.
        if (view.contentHeight <= view.height) {
            view.positionViewAtBeginning()
            return
        }
        view.positionViewAtEnd()
        // A long jump stops where the estimates put the end; with the last rows
        // now built and measured, the second one lands on the real end.
        view.positionViewAtEnd()
    }
    // Rows measured after the jump (their text laid out at the next polish) can
    // still move the end; follow it while the reader has not scrolled away.
    // Whether the end moved is asked later: while the content height changes,
    // atYEnd still holds for the old one.
    function followEnd() {
        if (pinnedToEnd && !view.moving && !animation.running)
            Qt.callLater(follow.jumpToEndIfPinned) // qmllint disable
    }
    function jumpToEndIfPinned() {
        if (pinnedToEnd && !view.moving && !view.atYEnd && !animation.running)
            jumpToEnd()
    }

    readonly property NumberAnimation animation: NumberAnimation {
        target: follow.view
        property: "contentY"
        duration: 300
        easing.type: Easing.OutCubic
        // Rows laid out during the animation can move the end; finish exactly there.
        onFinished: follow.view.positionViewAtEnd()
    }

    readonly property Connections viewConnections: Connections {
        target: follow.view
        function onContentHeightChanged() { follow.followEnd() }
        function onOriginYChanged() { follow.followEnd() }
        // A flick or a drag by the reader: pinned only if it ended at the end.
        function onMovementEnded() { follow.pinnedToEnd = follow.view.atYEnd }
        function onWidthChanged() { if (follow.pinnedToEnd) Qt.callLater(follow.jumpToEnd) } // qmllint disable
        function onHeightChanged() { if (follow.pinnedToEnd) Qt.callLater(follow.jumpToEnd) } // qmllint disable
    }

    Component.onCompleted: {
        Qt.callLater(follow.jumpToEnd) // qmllint disable
        // Rows that were there before the list could hear of them.
        if (view.count > 0)
            contentChanged()
    }
}
