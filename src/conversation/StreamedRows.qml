import QtQuick
import Confabo.Conversation

// The rows of a StreamedText, one StreamedRow each, stacked. Only the rows in the
// shown part are visible: a hidden row leaves the scene graph, so that the
// renderer walks and paints what is on screen, not the whole reply so far. The
// rows are placed by hand, each below the one before, since a positioner would
// close up the gaps of the hidden ones. A closed row shows as written until it
// has stayed in sight a moment, and is formatted then, about a row a frame:
// most rows of a fast reply scroll out of sight within frames of closing, and
// are formatted only if they come back.
Item {
    id: root

    required property StreamedText model
    property font font
    readonly property font codeFont: Qt.font({ family: MessageText.monospaceFamily,
                                               pixelSize: font.pixelSize })
    property color color
    // How a row that comes formatted is styled, as message bodies are.
    property real lineSpacing: 0
    property real uiScale: 1
    // About how much Markdown is formatted a tick (about a frame), in characters:
    // at least one row.
    property int formatBudget: 1024
    // How many ticks a closed row stays in sight before it is formatted: at the
    // speed of a fast model, rows pass through the view quicker than this.
    property int settleTicks: 8
    property int tick: 0
    // The part shown, in this item's coordinates.
    property real shownTop: -Infinity
    property real shownHeight: Infinity
    // The range of rows drawn.
    property int firstShown: 0
    property int lastShown: -1
    readonly property alias count: repeater.count

    function rowItem(index) {
        return repeater.itemAt(index) as StreamedRow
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
            if (row && !row.visible) {
                row.visible = true
                row.shownSince = tick
            }
        }
        firstShown = first
        lastShown = last
        scheduleFormatting()
    }

    function unformattedShown() {
        for (let i = firstShown; i <= lastShown; ++i) {
            const row = rowItem(i)
            if (row && row.formattable && !row.formatted)
                return true
        }
        return false
    }
    function scheduleFormatting() {
        if (!formatter.running && unformattedShown())
            formatter.running = true
    }
    // The rows nearest the end first: the list follows the end, so they stay in sight.
    function formatShown() {
        ++tick
        let budget = formatBudget
        for (let i = lastShown; i >= firstShown && budget > 0; --i) {
            const row = rowItem(i)
            if (row && row.formattable && !row.formatted && tick - row.shownSince >= settleTicks) {
                budget -= row.rowText.length
                row.formattedItem = (row.rowIsCode ? codeBlock : richText).createObject(row, { row: row })
            }
        }
        placePending() // before the next frame, not after it
        formatter.running = unformattedShown()
    }
    // A timer of about a frame rather than a frame callback: the formatting runs
    // between frames, not inside one that also lays out the new rows.
    Timer {
        id: formatter
        interval: 16
        repeat: true
        onTriggered: root.formatShown()
    }
    // Made once for all rows, and only for those formatted.
    Component {
        id: richText
        StreamedRichText {}
    }
    Component {
        id: codeBlock
        CodeBlock {
            required property StreamedRow row
            width: row.width
            code: row.rowCode
            language: row.rowLanguage
            uiScale: row.uiScale
        }
    }
    onShownTopChanged: updateShown()
    onShownHeightChanged: updateShown()
    onHeightChanged: updateShown()

    // The gap below a row: formatted blocks keep theirs; a plain row keeps its
    // blank lines itself. Left by the placing rather than padding the row, as a
    // padding that changes lays the row out anew.
    function gapBelow(row) {
        return row.formatted ? Math.round(row.font.pixelSize * 0.75) : 0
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
    // The first row to place again, once the rows that changed have all changed.
    property int placeFromRow: -1
    function placeLater(index) {
        if (placeFromRow < 0 || index < placeFromRow)
            placeFromRow = index
        Qt.callLater(placePending)
    }
    function placePending() {
        if (placeFromRow < 0)
            return
        placeFrom(placeFromRow)
        placeFromRow = -1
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
        delegate: StreamedRow {
            visible: false // until it is in the shown range
            width: root.width
            bodyFont: root.font
            codeFont: root.codeFont
            color: root.color
            lineSpacing: root.lineSpacing
            uiScale: root.uiScale
            // Rows are only added at the end, and only the last grows; the others
            // change height only when the width changes, all of them at once, or
            // when they are formatted.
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
                    root.placeLater(index)
            }
            onHeightChanged: replace()
            onFormattedChanged: replace() // the gap below comes
            onFormattableChanged: {
                shownSince = root.tick
                if (visible)
                    root.scheduleFormatting()
            }
        }
    }
    // qmllint enable unqualified
}
