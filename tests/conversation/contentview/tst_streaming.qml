import QtQuick
import QtTest
import Confabo.Settings
import Confabo.Conversation
import Confabo.Testing

Item {
    id: top
    width: 700
    height: 600

    Component {
        id: viewComponent
        ContentView { anchors.fill: parent }
    }

    TestCase {
        name: "Streaming"
        when: windowShown

        function init() {
            Preferences.fontSize = 15
            Preferences.streamReplies = true
            TestSupport.setLibrary(["Alpha"])
            verify(TestSupport.setKey("sk-test"))
        }
        function cleanup() {
            Preferences.streamReplies = false
            Preferences.replyFormatting = "asWritten"
        }

        // One event of the stream, adding lines of text.
        function chunk(label, lines) {
            let text = ""
            for (let i = 0; i < lines; ++i)
                text += label + " line " + i + " of a reply that is being written as we read it\n"
            return "data: " + JSON.stringify({ choices: [{ delta: { content: text } }] }) + "\n\n"
        }

        function makeView(messages) {
            const view = createTemporaryObject(viewComponent, top,
                                               { document: TestSupport.newDocument(messages) })
            view.messageList.forceLayout()
            return view
        }

        // The row grows in place: the lines shown first keep their item and their text,
        // and Stop keeps what had arrived.
        function test_pendingRowGrows() {
            const chunks = [": OPENROUTER PROCESSING\n\n"]
            for (let i = 0; i < 12; ++i)
                chunks.push(chunk("part " + i, 10))
            TestSupport.streamNext(chunks, 60)
            const view = makeView("")
            view.conversation.draft = "write a lot"
            view.conversation.send()
            const list = view.messageList
            tryVerify(() => list.streamingRow !== null, 5000)
            verify(list.loadingRow === null)
            const rows = list.streamingRow.textRows
            const shown = () => Array.from(rows.children).filter(item => item.text !== undefined)
                                             .sort((a, b) => a.y - b.y)
            tryVerify(() => shown().length > 1, 10000)
            const first = shown()[0]
            const firstText = first.text
            verify(firstText.startsWith("part 0 line 0"), JSON.stringify(firstText.slice(0, 80)))
            tryVerify(() => view.conversation.streamedText.text().includes("part 11 line 9"), 10000)
            tryVerify(() => shown().length > 3, 10000)
            // The first row is laid out once: while it is drawn it is the same item with
            // the same text. Following the end may have scrolled it out of the view, where
            // it is no longer drawn at all.
            if (shown().indexOf(first) >= 0)
                compare(first.text, firstText)
            else
                verify(list.contentY > 0, "the first row went without the list scrolling")
            // Nothing is in the transcript until the reply is done.
            compare(view.document.messages, "User: write a lot")
            view.conversation.stop()
            const messages = view.document.messages
            verify(messages.startsWith("User: write a lot\n\nAssistant: part 0 line 0"))
            verify(messages.includes("part 11 line 9"))
            verify(messages.endsWith("\n\nError: The reply was stopped before the model finished it."))
            // Hidden at once; its rows go over the next frames.
            verify(list.streamingRow === null || !list.streamingRow.visible)
            tryVerify(() => list.streamingRow === null, 5000)
        }

        // When the reply lands it takes the streamed row's place: the footer gives its
        // height back, so the list ends at the reply instead of at blank space.
        function test_landedReplyIsShown() {
            const chunks = []
            for (let i = 0; i < 8; ++i)
                chunks.push(chunk("part " + i, 6))
            chunks.push("data: [DONE]\n\n")
            TestSupport.streamNext(chunks, 20, true)
            const view = makeView("")
            const list = view.messageList
            view.conversation.draft = "write a lot"
            view.conversation.send()
            tryVerify(() => list.streamingRow !== null, 5000)
            tryVerify(() => !view.conversation.awaitingReply, 10000)
            verify(view.document.messages.includes("part 7 line 5"))
            tryVerify(() => list.footerItem.height < 40 * Preferences.uiScale, 5000,
                      "footer keeps " + list.footerItem.height + " px")
            tryVerify(() => {
                const last = list.itemAtIndex(list.count - 1)
                return last !== null && last.y < list.contentY + list.height
                        && last.y + last.height > list.contentY
            }, 5000, "the reply is not in view")
        }

        // A reader who scrolled up stays where they are while the reply grows below.
        function test_scrolledUpReaderStays() {
            let earlier = ""
            for (let i = 0; i < 40; ++i)
                earlier += (i ? "\n\n" : "") + "User: question " + i + "\n\nAssistant: answer " + i
            const chunks = []
            for (let i = 0; i < 10; ++i)
                chunks.push(chunk("part " + i, 4))
            TestSupport.streamNext(chunks, 80)
            const view = makeView(earlier)
            const list = view.messageList
            view.conversation.draft = "more"
            view.conversation.send()
            tryVerify(() => list.streamingRow !== null, 5000)
            tryVerify(() => list.atYEnd, 5000)
            list.toStart()
            const top = list.contentY
            tryVerify(() => view.conversation.streamedText.text().includes("part 9"), 10000)
            waitForRendering(list)
            compare(list.contentY, top)
            view.conversation.stop()
        }

        function streamLong(parts, lines) {
            const chunks = []
            for (let i = 0; i < parts; ++i)
                chunks.push(chunk("part " + i, lines))
            TestSupport.streamNext(chunks, 15)
            const view = makeView("")
            view.conversation.draft = "write a lot"
            view.conversation.send()
            const last = "part " + (parts - 1) + " line " + (lines - 1)
            tryVerify(() => view.conversation.streamedText.text().includes(last), 20000)
            tryVerify(() => view.messageList.atYEnd, 5000)
            return view
        }

        function event(text) {
            return "data: " + JSON.stringify({ choices: [{ delta: { content: text } }] }) + "\n\n"
        }
        function rowsOf(view) {
            return Array.from(view.messageList.streamingRow.textRows.children)
                        .filter(item => item.rowText !== undefined).sort((a, b) => a.y - b.y)
        }
        function streamFormatted(chunks) {
            Preferences.replyFormatting = "formatted"
            TestSupport.streamNext(chunks, 40)
            const view = makeView("")
            view.conversation.draft = "write blocks"
            view.conversation.send()
            return view
        }

        // Formatted, each whole block closes as a row of its own and is formatted
        // once in sight, placed below the one before with the gap between blocks,
        // and the rows never overlap.
        function test_formattedBlocksStack() {
            const chunks = []
            for (let i = 0; i < 8; ++i)
                chunks.push(event("## Heading " + i + "\n\nParagraph " + i + " of a reply with *emphasis*.\n\n"))
            const view = streamFormatted(chunks)
            tryVerify(() => view.conversation.streamedText.text().includes("Paragraph 7"), 10000)
            tryVerify(() => rowsOf(view).every(row => !row.visible || !row.formattable || row.formatted),
                      5000, "rows in sight stay plain")
            const rows = rowsOf(view)
            verify(rows.length > 7, rows.length)
            const gap = Math.round(rows[0].font.pixelSize * 0.75)
            verify(gap > 0)
            let formatted = 0
            for (let i = 0; i + 1 < rows.length; ++i) {
                verify(rows[i].formattable, "row " + i + " is not whole: " + rows[i].rowText.slice(0, 40))
                if (!rows[i].formatted)
                    continue
                ++formatted
                compare(rows[i].formattedItem.textFormat, TextEdit.RichText)
                verify(!rows[i].formattedItem.getText(0, 200).includes("#"))
                compare(rows[i + 1].y, rows[i].y + rows[i].height + gap, "row " + i)
            }
            verify(formatted > 4, formatted)
            const last = rows[rows.length - 1]
            verify(!last.formattable)
            compare(last.textFormat, Text.PlainText)
            compare(view.messageList.streamingRow.textRows.implicitHeight, last.y + last.height)
            view.conversation.stop()
        }

        // Rows that pass out of sight before they are formatted stay as written,
        // and are formatted once scrolled back into view, with no more text coming.
        function test_rowsOutOfSightWaitToBeFormatted() {
            const paragraphs = (label, count) => {
                let text = ""
                for (let i = 0; i < count; ++i)
                    text += label + " " + i + " with **bold** words that take up some room in the row.\n\n"
                return text
            }
            // The list follows the end of each: most rows of the second are never in sight.
            const view = streamFormatted([event(paragraphs("First", 30)), event(paragraphs("Second", 80)),
                                          event("The end is still")])
            const list = view.messageList
            tryVerify(() => view.conversation.streamedText.text().includes("still"), 10000)
            tryVerify(() => list.atYEnd, 5000)
            tryVerify(() => rowsOf(view).every(row => !row.visible || !row.formattable || row.formatted), 5000)
            const rows = rowsOf(view)
            const at = rows.findIndex(row => row.rowText.includes("Second 40 "))
            verify(at > 0 && at + 2 < rows.length, at + " of " + rows.length)
            const row = rows[at]
            verify(row.text.includes("Second 40 with **bold** words"), row.text.slice(0, 80))
            verify(!row.formatted, "a row never in sight was formatted")
            verify(!row.visible)
            // Back up as the reader does: moved by hand, the list stops following the end.
            // Each page overlaps the one before, so the row cannot be passed over.
            while (!row.visible && list.contentY > list.originY)
                list.pageUp()
            verify(row.visible)
            tryVerify(() => row.formatted, 5000)
            verify(row.formattedItem.text.includes("font-weight:700"), row.formattedItem.text)
            compare(row.text, "")
            tryCompare(row, "height", row.formattedItem.height)
            compare(rows[at + 1].y, row.y + row.height + Math.round(row.font.pixelSize * 0.75))
            view.conversation.stop()
        }

        // A closed code block shows as a landed one does: the band, the language,
        // the fixed-pitch font, no wrapping, and Copy by pointer and keyboard. The
        // block still arriving is plain, in the fixed-pitch font.
        function test_streamedCodeBlock() {
            const code = "def f():\n    return 1  # " + "a long comment ".repeat(12)
            const view = streamFormatted([event("Some code:\n\n```python\n" + code + "\n```\n\n"),
                                          event("After it.\n\n```js\nlet open")])
            tryVerify(() => view.conversation.streamedText.text().includes("let open"), 10000)
            tryVerify(() => rowsOf(view).some(row => row.formatted && row.rowIsCode), 5000)
            const rows = rowsOf(view)
            const row = rows.find(row => row.rowIsCode)
            const block = row.formattedItem
            compare(block.code, code)
            compare(block.language, "python")
            compare(block.body.font.family, MessageText.monospaceFamily)
            compare(block.body.wrapMode, TextEdit.NoWrap)
            verify(block.scroller.contentWidth > block.scroller.width)
            compare(row.height, block.height)
            const open = rows[rows.length - 1]
            compare(open.text, "```js\nlet open")
            compare(open.font.family, MessageText.monospaceFamily)

            const paste = createTemporaryObject(pasteComponent, top)
            mouseClick(block.copyButton)
            paste.paste()
            compare(paste.text, code)
            paste.text = ""
            TranscriptClipboard.copyText("other")
            block.copyButton.forceActiveFocus()
            keyClick(Qt.Key_Space)
            paste.paste()
            compare(paste.text, code)
            view.conversation.stop()
        }

        // Links of closed formatted rows work as in the landed rows: only allowed
        // targets are links, and the pointer over one shows where it goes.
        function test_streamedLinks() {
            const view = streamFormatted([event("See [the docs](https://qt.io/) and [bad](javascript:x).\n\nMore")])
            tryVerify(() => view.messageList.streamingRow !== null, 5000)
            tryVerify(() => rowsOf(view).some(row => row.formatted), 10000)
            const body = rowsOf(view)[0].formattedItem
            verify(body.text.includes('href="https://qt.io/"'), body.text)
            verify(!body.text.includes("javascript"), body.text)
            const at = body.getText(0, body.length).indexOf("docs")
            const rect = body.positionToRectangle(at)
            mouseMove(body, rect.x + 2, rect.y + rect.height / 2)
            tryCompare(body, "hoveredLink", "https://qt.io/")
            compare(body.hover.cursorShape, Qt.PointingHandCursor)
            mouseMove(body, body.width - 2, rect.y + rect.height / 2)
            tryCompare(body, "hoveredLink", "")
            compare(body.hover.cursorShape, Qt.IBeamCursor)
            view.conversation.stop()
        }

        // Only the rows in view are drawn: the rest are out of the scene, so that a
        // frame costs what is on screen, not the whole reply so far.
        function test_onlyRowsInViewAreDrawn() {
            const view = streamLong(20, 40)
            const list = view.messageList
            waitForRendering(list)
            const rows = Array.from(list.streamingRow.textRows.children)
                              .filter(item => item.text !== undefined)
            verify(rows.length > 10, rows.length)
            let drawn = 0
            for (const row of rows) {
                const top = row.mapToItem(list.contentItem, 0, 0).y
                const inView = top + row.height > list.contentY && top < list.contentY + list.height
                compare(row.visible, inView, row.text.slice(0, 40))
                drawn += row.visible ? 1 : 0
            }
            verify(drawn > 0)
            view.conversation.stop()
        }

        // A long streamed reply that lands while the list follows its end shows its
        // end at once, building only the rows that come into view on the way there,
        // not every row of the reply above, nor its first row below the question,
        // and leaves no blank space below it.
        function test_landedReplyBuildsTheRowsShown() {
            const view = streamLong(60, 40)
            const list = view.messageList
            added.target = list.contentItem
            added.clear()
            const made = []
            const noteMade = () => {
                for (const child of Array.from(list.contentItem.children)) {
                    if (child.messageIndex !== undefined && !made.includes(child.index))
                        made.push(child.index)
                }
            }
            list.contentItem.childrenChanged.connect(noteMade)
            view.conversation.stop()
            tryVerify(() => list.streamingRow === null)
            list.forceLayout()
            waitForRendering(list)
            tryVerify(() => list.atYEnd, 5000)
            verify(list.count > 30, "the reply comes in many rows: " + list.count)
            verify(added.count < 15, added.count + " changes of the list's rows")
            verify(list.itemAtIndex(list.count - 1) !== null, "the note")
            verify(list.itemAtIndex(list.count - 2) !== null, "the reply's end")
            verify(view.document.messages.endsWith("finished it."))
            list.contentItem.childrenChanged.disconnect(noteMade)
            verify(made.length > 0)
            verify(!made.includes(1), "rows made: " + made)
        }
    }

    Component {
        id: pasteComponent
        TextEdit {}
    }

    SignalSpy {
        id: added
        signalName: "childrenChanged"
    }
}
