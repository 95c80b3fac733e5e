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
        function cleanup() { Preferences.streamReplies = false }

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
            verify(list.streamingRow === null)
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
    }
}
