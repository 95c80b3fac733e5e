import QtQuick
import QtTest
import Confabo.Settings
import Confabo.Conversation
import Confabo.Ui

Item {
    id: top
    width: 600
    height: 200

    Component {
        id: loadingComponent
        LoadingView {}
    }

    TestCase {
        name: "LoadingView"
        when: windowShown

        function init() { Preferences.fontSize = 15 }

        function test_dotsCycleEveryTick() {
            const row = createTemporaryObject(loadingComponent, top)
            compare(row.phase, 0)
            compare(row.label.text, "Thinking.")
            tryCompare(row.label, "text", "Thinking..", 2000)
            tryCompare(row.label, "text", "Thinking...", 2000)
            tryCompare(row.label, "text", "Thinking.", 2000)
            compare(row.phase, 3)
            // A new row starts again at one dot.
            compare(createTemporaryObject(loadingComponent, top).label.text, "Thinking.")
        }

        function test_phaseText_data() {
            return [
                { tag: "0", phase: 0, text: "Thinking." },
                { tag: "1", phase: 1, text: "Thinking.." },
                { tag: "2", phase: 2, text: "Thinking..." },
                { tag: "3", phase: 3, text: "Thinking." },
                { tag: "7", phase: 7, text: "Thinking.." },
            ]
        }

        function test_phaseText(data) {
            const row = createTemporaryObject(loadingComponent, top, { phase: data.phase })
            compare(row.label.text, data.text)
        }

        function test_symbolPulses() {
            const row = createTemporaryObject(loadingComponent, top)
            compare(row.symbol.name, "sparkle")
            verify(Qt.colorEqual(row.symbol.color, row.Theme.purple))
            tryVerify(() => row.symbol.opacity < 0.6, 2000)
            tryVerify(() => row.symbol.opacity > 0.9, 2000)
        }

        function test_layout_data() {
            return [
                { tag: "15", fontSize: 15, label: 12, symbol: 16, side: 24, top: 14 },
                { tag: "24", fontSize: 24, label: 19, symbol: 25.6, side: 38.4, top: 22.4 },
            ]
        }

        function test_layout(data) {
            Preferences.fontSize = data.fontSize
            const row = createTemporaryObject(loadingComponent, top)
            compare(row.label.font.pixelSize, data.label)
            fuzzyCompare(row.symbol.width, data.symbol, 0.01)
            const symbolAt = row.symbol.mapToItem(row, 0, 0)
            const labelAt = row.label.mapToItem(row, 0, 0)
            fuzzyCompare(symbolAt.x, data.side, 0.01)
            fuzzyCompare(labelAt.x - symbolAt.x - row.symbol.width, 6 * data.fontSize / 15, 0.01)
            fuzzyCompare(row.width - labelAt.x - row.label.width, data.side, 0.01)
            // Not stretched to the list's width.
            verify(row.width < top.width / 2)
            fuzzyCompare(row.height, Math.max(row.label.height, row.symbol.height) + 2 * data.top, 0.01)
        }
    }
}
