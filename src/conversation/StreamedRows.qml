import QtQuick
import Confabo.Conversation

// The rows of a StreamedText, one Text each, stacked. Only the rows in the shown
// part are visible: a hidden row leaves the scene graph, so that the renderer
// walks and paints what is on screen, not the whole reply so far. The rows are
// placed by hand, each below the one before, since a positioner would close up
// the gaps of the hidden ones.
Item {
    id: root

    required property StreamedText model
    property font font
    property color color
    // How a row that comes formatted is styled, as message bodies are.
    property color linkColor
    property color codeBackground
    property real lineSpacing: 0
    // The part shown, in this item's coordinates.
    property real shownTop: -Infinity
    property real shownHeight: Infinity
    // The range of rows drawn.
    property int firstShown: 0
    property int lastShown: -1
    readonly property alias count: repeater.count

    function rowItem(index) {
        return repeater.itemAt(index) as Text
    }
    // The first row whose bottom is below y, or count when none is.
    function rowBelow(y) {
        let low = 0
        let high = repeater.count
        while (low < high) {
            const middle = (low + high) >> 1
            const row = rowItem(middle)
            if (row && row.y + row.height > y)
                high = middle
            else
                low = middle + 1
        }
        return low
    }
    // Shows the rows that came into the range and hides those that left it, so
    // that a scroll touches a few rows, however many there are.
    function updateShown() {
        const first = rowBelow(shownTop)
        const bottom = shownTop + shownHeight
        let last = Math.min(rowBelow(bottom), repeater.count - 1)
        const below = rowItem(last)
        if (below && below.y >= bottom)
            --last // it starts below the part shown, after a formatted row's gap
        for (let i = firstShown; i <= lastShown; ++i) {
            const row = i < first || i > last ? rowItem(i) : null
            if (row)
                row.visible = false
        }
        for (let i = first; i <= last; ++i) {
            const row = rowItem(i)
            if (row)
                row.visible = true
        }
        firstShown = first
        lastShown = last
    }
    onShownTopChanged: updateShown()
    onShownHeightChanged: updateShown()
    onHeightChanged: updateShown()

    // The gap below a row: formatted blocks keep theirs; a plain row keeps its
    // blank lines itself. Left by the placing rather than padding the row, as a
    // padding that changes lays the row out anew.
    function gapBelow(row) {
        return row.textFormat === Text.RichText ? Math.round(row.font.pixelSize * 0.75) : 0
    }
    // Places the rows from index down, each below the one before. Set by hand
    // rather than bound: a binding to the row above would, as the rows go, move
    // every row below each one that goes.
    function placeFrom(index) {
        const above = index > 0 ? rowItem(index - 1) : null
        let y = above ? above.y + above.height + gapBelow(above) : 0
        for (let i = index; i < repeater.count; ++i) {
            const row = rowItem(i)
            if (!row)
                return // still being made; it places itself when done
            row.y = y
            y += row.height + gapBelow(row)
        }
        implicitHeight = y
    }
    function placeAll() {
        placeFrom(0)
    }

    // Qt 6.4's qmllint cannot follow ids into a component (6.5 adds ComponentBehavior).
    // qmllint disable unqualified
    Repeater {
        id: repeater
        model: root.model
        onCountChanged: {
            if (count === 0)
                root.implicitHeight = 0
            root.updateShown()
        }
        delegate: Text {
            required property string rowText
            required property string rowRichText
            required property int index
            visible: false // until it is in the shown range
            width: root.width
            // Never zero: rich text that grows from a zero height is laid out twice.
            height: Math.max(1, implicitHeight)
            text: rowRichText === "" ? rowText
                : MessageText.styled(rowRichText, root.linkColor, root.lineSpacing,
                                     root.codeBackground)
            textFormat: rowRichText === "" ? Text.PlainText : Text.RichText
            wrapMode: Text.Wrap
            font: root.font
            color: root.color
            // Rows are only added at the end, and only the last grows; the others
            // change height only when the width changes, all of them at once.
            property bool made: false
            Component.onCompleted: {
                made = true
                root.placeFrom(index)
            }
            function replace() {
                if (!made)
                    return
                if (index >= repeater.count - 1)
                    root.placeFrom(index)
                else
                    Qt.callLater(root.placeAll) // qmllint disable
            }
            onHeightChanged: replace()
            onTextFormatChanged: replace() // the gap below comes or goes
        }
    }
    // qmllint enable unqualified
}
