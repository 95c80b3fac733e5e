import QtQuick
import QtTest
import Confabo.Settings
import Confabo.Conversation
import Confabo.Ui
import Confabo.Testing

Item {
    id: top
    width: 600
    height: 900

    MessageListModel {
        id: messages
        document: TestTranscript.document
    }

    ListView {
        id: list
        anchors.fill: parent
        model: messages
        delegate: MessageView {
            width: ListView.view.width
        }
    }

    Component {
        id: rowComponent
        MessageView { width: top.width }
    }

    Component {
        id: pasteComponent
        TextEdit {}
    }

    Component {
        id: backdropComponent
        Rectangle { color: Theme.background }
    }

    TestCase {
        name: "MessageView"
        when: windowShown

        function init() {
            Preferences.fontSize = 15
            Preferences.fontChoice = "system"
            TestTranscript.text = ""
        }

        function makeRow(role, markdown) {
            return createTemporaryObject(rowComponent, top,
                                         { role: role, richText: TestTranscript.richText(markdown),
                                           content: markdown })
        }

        function plainBody(row) {
            return row.body.getText(0, row.body.length).replace(/\u2029/g, "\n")
        }

        function sameColor(a, b) {
            verify(Qt.colorEqual(a, b), a + " is not " + b)
        }

        function test_roles_data() {
            return [
                { tag: "User", role: "User", symbol: "person-in-circle", symbolColor: "secondary",
                  label: "secondary", body: "primary", band: "userRowBackground" },
                { tag: "Assistant", role: "Assistant", symbol: "sparkle", symbolColor: "purple",
                  label: "secondary", body: "primary", band: "transparent" },
                { tag: "Error", role: "Error", symbol: "warning-triangle", symbolColor: "red",
                  label: "red", body: "red", band: "errorRowBackground" },
                { tag: "other role", role: "System", symbol: "sparkle", symbolColor: "purple",
                  label: "secondary", body: "primary", band: "transparent" },
                { tag: "case matters", role: "error", symbol: "sparkle", symbolColor: "purple",
                  label: "secondary", body: "primary", band: "transparent" },
            ]
        }

        function test_roles(data) {
            // The rows follow the scheme of the window they are in.
            const theme = top.Window.window.Theme
            for (const dark of [true, false]) {
                theme.dark = dark
                const row = makeRow(data.role, "hello")
                compare(row.Theme.dark, dark)
                compare(row.symbol.name, data.symbol)
                verify(row.symbol.valid)
                sameColor(row.symbol.color, theme[data.symbolColor])
                compare(row.roleLabel.text, data.role)
                sameColor(row.roleLabel.color, theme[data.label])
                sameColor(row.body.color, theme[data.body])
                sameColor(row.color, data.band === "transparent" ? "transparent" : theme[data.band])
            }
            theme.dark = true
        }

        function test_fontDesign() {
            const systemFamily = Preferences.fontFamily
            Preferences.fontChoice = "serif"
            const serif = Preferences.fontFamily
            verify(serif !== systemFamily)
            for (const role of ["User", "Assistant"]) {
                const row = makeRow(role, "text")
                compare(row.body.font.family, serif)
                verify(row.roleLabel.font.family !== serif)
            }
            const error = makeRow("Error", "text")
            compare(error.body.font.family, MessageText.monospaceFamily)
            verify(MessageText.monospaceFamily !== serif)

            Preferences.fontChoice = "Serif"
            compare(makeRow("User", "text").body.font.family, systemFamily)
            Preferences.fontChoice = "monospace"
            compare(makeRow("User", "text").body.font.family, MessageText.monospaceFamily)
        }

        function test_scaling_data() {
            return [
                { tag: "15", fontSize: 15, body: 15, label: 12, symbol: 16, side: 24, top: 14 },
                { tag: "20", fontSize: 20, body: 20, label: 16, symbol: 21.333, side: 32, top: 18.667 },
                { tag: "24", fontSize: 24, body: 24, label: 19, symbol: 25.6, side: 38.4, top: 22.4 },
            ]
        }

        function test_scaling(data) {
            Preferences.fontSize = data.fontSize
            const row = makeRow("User", "text")
            compare(row.body.font.pixelSize, data.body)
            compare(row.roleLabel.font.pixelSize, data.label)
            fuzzyCompare(row.symbol.width, data.symbol, 0.01)
            fuzzyCompare(row.symbol.height, data.symbol, 0.01)
            const symbolAt = row.symbol.mapToItem(row, 0, 0)
            const bodyAt = row.body.mapToItem(row, 0, 0)
            fuzzyCompare(symbolAt.x, data.side, 0.01)
            fuzzyCompare(bodyAt.x, data.side, 0.01)
            fuzzyCompare(row.width - bodyAt.x - row.body.width, data.side, 0.01)
            fuzzyCompare(row.height - bodyAt.y - row.body.height, data.top, 0.01)
            verify(symbolAt.y <= data.top + 0.01)
        }

        function test_bodyKeepsBlockSyntaxAndBlanks() {
            const row = makeRow("Assistant", "# Title\n- item\n**bold** text\n\n  two  blanks")
            compare(plainBody(row), "# Title\n- item\nbold text\n\n  two  blanks")
            verify(row.body.text.indexOf("font-weight:700") >= 0, row.body.text)
            verify(row.body.selectByMouse)
            verify(row.body.readOnly)
        }

        function test_bodyLinks() {
            const row = makeRow("Assistant", "[docs](https://qt.io) and [bad](javascript:x)")
            compare(plainBody(row), "docs and bad")
            verify(row.body.text.indexOf('href="https://qt.io"') >= 0, row.body.text)
            verify(row.body.text.indexOf("javascript") < 0, row.body.text)
        }

        function test_listRowsComeFromTheModelAndStay() {
            TestTranscript.text = "User: hi\n\nAssistant: **hello**"
            list.forceLayout()
            compare(list.count, 2)
            const first = list.itemAtIndex(0)
            const second = list.itemAtIndex(1)
            compare(first.role, "User")
            compare(second.role, "Assistant")
            compare(first.width, list.width)
            compare(second.y, first.y + first.height)

            TestTranscript.text += "\n\nUser: more"
            list.forceLayout()
            compare(list.count, 3)
            compare(list.itemAtIndex(0), first)
            compare(list.itemAtIndex(1), second)
            compare(list.itemAtIndex(2).role, "User")
        }

        // A zoom restyles the rows already made in place: each must end up laid out
        // as a row made at the new size, line spacing and list indent included.
        function test_zoomedRowsMatchFreshRows_data() {
            const words = "Some words of the conversation that wrap across the line. "
            return [
                { tag: "paragraphs", text: "User: " + words.repeat(12) + "\n\n" + words.repeat(6) },
                { tag: "nested list", text: "Assistant: Steps:\n\n- " + words.repeat(4)
                      + "\n  - " + words.repeat(5) + "\n- last" },
            ]
        }

        function test_zoomedRowsMatchFreshRows(data) {
            const heights = () => {
                list.forceLayout()
                const rows = []
                for (let i = 0; i < list.count; ++i) {
                    const row = list.itemAtIndex(i)
                    rows.push([row.height, row.body.height, row.body.lineCount])
                }
                return JSON.stringify(rows)
            }
            TestTranscript.text = data.text
            const atStart = heights()
            Preferences.fontSize = 22
            const zoomed = heights()
            verify(zoomed !== atStart, "the zoom changed nothing: " + zoomed)
            TestTranscript.text = ""
            TestTranscript.text = data.text
            compare(zoomed, heights())
            Preferences.fontSize = 15
            compare(heights(), atStart)
        }

        // A code span that ends a line gave the next line a band across the whole
        // body; the span keeps its own band.
        function test_codeSpanBandStaysOnItsLine_data() {
            return [
                { tag: "indented line", markdown: "Line with `code`\n   indented line after code",
                  code: "code" },
                { tag: "nested list item", markdown: "2. item with `x`\n   - nested", code: "x" },
                { tag: "line at the margin", markdown: "Ends with `code`\nnext line", code: "code" },
            ]
        }

        function test_codeSpanBandStaysOnItsLine(data) {
            const theme = top.Window.window.Theme
            for (const dark of [true, false]) {
                theme.dark = dark
                const backdrop = createTemporaryObject(backdropComponent, top,
                                                       { width: list.width, height: list.height })
                const row = createTemporaryObject(rowComponent, backdrop,
                                                  { role: "Assistant", content: data.markdown,
                                                    richText: TestTranscript.richText(data.markdown) })
                row.width = backdrop.width
                waitForRendering(row)
                const image = grabImage(row)
                const text = plainBody(row)
                const line = row.body.positionToRectangle(text.indexOf("\n") + 1)
                const span = row.body.positionToRectangle(text.indexOf(data.code))
                const bodyAt = row.body.mapToItem(row, 0, 0)
                const lineY = Math.round(bodyAt.y + line.y + line.height / 2)
                const spanY = Math.round(bodyAt.y + span.y + span.height / 2)
                const outside = row.width - 2 // the side inset, where nothing is drawn
                const spanX = Math.round(bodyAt.x + span.x + 1)
                verify(!Qt.colorEqual(image.pixel(spanX, spanY), image.pixel(outside, spanY)),
                       "the code span has no band")
                for (const x of [bodyAt.x + row.body.width - 3, bodyAt.x + row.body.width * 0.75])
                    sameColor(image.pixel(Math.round(x), lineY), image.pixel(outside, lineY))
            }
            theme.dark = true
        }

        // A code row: the code as written in the fixed-pitch font, no wrapping but
        // sideways scrolling, its language, and Copy by pointer and by keyboard.
        function test_codeBlock() {
            const code = "def f():\n\treturn 1  # " + "a long comment ".repeat(12)
            const row = createTemporaryObject(rowComponent, top,
                                              { role: "Assistant", content: code, richText: "",
                                                pieceKind: "code", codeLanguage: "python",
                                                firstPiece: false })
            row.width = list.width
            const block = row.codeBlock
            verify(block !== null)
            compare(row.body.text, code)
            compare(row.body.textFormat, TextEdit.PlainText)
            compare(row.body.wrapMode, TextEdit.NoWrap)
            compare(row.body.font.family, MessageText.monospaceFamily)
            compare(row.body.lineCount, 2)
            verify(block.scroller.contentWidth > block.scroller.width)
            compare(block.scroller.contentX, 0)
            verify(row.height >= block.height)
            compare(makeRow("Assistant", "text").codeBlock, null)
            // Find selects in the code and brings the match into view.
            const at = code.indexOf("comment", 150)
            row.body.select(at, at + 7)
            compare(row.body.selectedText, "comment")
            verify(block.scroller.contentX > 0)

            const paste = createTemporaryObject(pasteComponent, top)
            mouseClick(block.copyButton)
            paste.paste()
            compare(paste.text, code)

            paste.text = ""
            TranscriptClipboard.copyText("other")
            block.copyButton.forceActiveFocus()
            verify(block.copyButton.activeFocus)
            keyClick(Qt.Key_Space)
            paste.paste()
            compare(paste.text, code)
        }
}
}
