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
        name: "Retry"
        when: windowShown

        readonly property string reply: JSON.stringify({
            model: "meta-llama/llama-3.3-70b-instruct", provider: "Groq",
            choices: [{ finish_reason: "stop", message: { content: "Hello again",
                        reasoning: "They asked twice." } }],
            usage: { prompt_tokens: 1000, completion_tokens: 234, cost: 0.0021,
                     prompt_tokens_details: { cached_tokens: 200 } }
        })

        function init() {
            Preferences.fontSize = 15
            TestSupport.setLibrary(["Alpha"])
            verify(TestSupport.setKey("sk-test"))
        }

        function makeView(messages) {
            const view = createTemporaryObject(viewComponent, top,
                                               { document: TestSupport.newDocument(messages) })
            view.messageList.forceLayout()
            return view
        }

        // The delegate of the last message's last row.
        function lastRow(view) {
            const list = view.messageList
            list.positionViewAtEnd()
            return list.itemAtIndex(list.count - 1)
        }

        function test_retryOffered_data() {
            return [
                { tag: "after an error", messages: "User: hi\n\nError: API error: busy", offered: true },
                { tag: "after an unanswered turn", messages: "User: hi", offered: true },
                { tag: "after a reply", messages: "User: hi\n\nAssistant: yes", offered: false },
            ]
        }
        function test_retryOffered(data) {
            const view = makeView(data.messages)
            compare(view.conversation.canRetry, data.offered)
            tryVerify(() => lastRow(view) !== null)
            // A row without a footer to show makes none.
            const retryShown = () => lastRow(view).footer !== null
                                     && lastRow(view).footer.retryButton.visible
            compare(retryShown(), data.offered)
            verify(TestSupport.setKey(""))
            tryCompare(view.conversation, "canRetry", false)
            compare(retryShown(), false)
        }

        // The button, the context menu and Ctrl+R send the conversation again, with no
        // new turn; the reply is appended with its cost and reasoning.
        function test_retrySendsAgain_data() {
            return [ { tag: "button" }, { tag: "menu" }, { tag: "shortcut" } ]
        }
        function test_retrySendsAgain(data) {
            const before = TestSupport.requestCount()
            const transcript = "User: hi\n\nError: API error: busy"
            const view = makeView(transcript)
            TestSupport.answerNext(200, reply)
            tryVerify(() => lastRow(view) !== null)
            if (data.tag === "button") {
                mouseClick(lastRow(view).footer.retryButton)
            } else if (data.tag === "menu") {
                const row = lastRow(view)
                mouseClick(row, 40, 10, Qt.RightButton)
                const menu = view.messageList.menu
                tryCompare(menu, "opened", true)
                let retry = null
                for (let i = 0; i < menu.count; ++i) {
                    if (menu.itemAt(i).objectName === "retry")
                        retry = menu.itemAt(i)
                }
                verify(retry !== null)
                retry.triggered()
            } else {
                keyClick(Qt.Key_R, Qt.ControlModifier)
            }
            tryCompare(view.document, "messages", transcript + "\n\nAssistant: Hello again")
            compare(TestSupport.requestCount(), before + 1)
            verify(!view.conversation.canRetry)
            const row = lastRow(view)
            tryCompare(row.footer.usage, "text", "llama-3.3-70b-instruct · Groq · 1,234 tokens · $0.0021")
            verify(row.footer.usage.visible)
            verify(!row.footer.retryButton.visible)
            compare(view.spentLabel.text, "Since this window opened: 1,234 tokens · $0.0021")
        }

        // Never two requests at once: while one is awaited Retry does nothing.
        function test_noSecondRequestWhileOneIsAwaited() {
            const before = TestSupport.requestCount()
            const view = makeView("User: hi")
            TestSupport.holdNextRequest()
            view.conversation.retry()
            tryCompare(view.conversation, "awaitingReply", true)
            tryVerify(() => TestSupport.requestCount() === before + 1)
            verify(!view.conversation.canRetry)
            keyClick(Qt.Key_R, Qt.ControlModifier)
            view.conversation.retry()
            wait(0)
            compare(TestSupport.requestCount(), before + 1)
            view.conversation.stop()
            compare(view.document.messages, "User: hi")
            tryCompare(view.conversation, "canRetry", true)
        }

        // The reasoning is folded under the reply, and opens from the keyboard.
        function test_reasoningDisclosure() {
            const view = makeView("User: hi")
            TestSupport.answerNext(200, reply)
            view.conversation.retry()
            tryCompare(view.document, "messages", "User: hi\n\nAssistant: Hello again")
            const row = lastRow(view)
            tryVerify(() => row.reasoningView !== null)
            const disclosure = row.reasoningView
            verify(!disclosure.expanded)
            compare(disclosure.toggle.Accessible.name, "Reasoning")
            disclosure.toggle.forceActiveFocus()
            keyClick(Qt.Key_Space)
            verify(disclosure.expanded)
            keyClick(Qt.Key_Return)
            verify(!disclosure.expanded)
            mouseClick(disclosure.toggle)
            verify(disclosure.expanded)
        }
    }
}
