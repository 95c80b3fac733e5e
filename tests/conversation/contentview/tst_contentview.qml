import QtQuick
import QtTest
import Confabo.Settings
import Confabo.Conversation
import Confabo.Testing
import Confabo.Ui

Item {
    id: top
    width: 700
    height: 600

    Component {
        id: viewComponent
        ContentView { anchors.fill: parent }
    }

    TestCase {
        name: "ContentView"
        when: windowShown

        function makeView(messages) {
            return createTemporaryObject(viewComponent, top, { document: TestSupport.newDocument(messages) })
        }

        function init() {
            Preferences.fontSize = 15
            Preferences.defaultBotId = ""
            TestSupport.setLibrary(["Alpha", "Beta"])
        }

        function test_emptyStateNamesTheActiveBot() {
            const view = makeView("")
            verify(view.emptyState.visible)
            verify(!view.messageList.visible)
            compare(view.emptyState.title.text, "Start a conversation")
            compare(view.emptyState.caption.text, "Alpha")
            verify(view.messageField.textArea.activeFocus)
        }

        function test_missingKeyNoticeFollowsTheStore() {
            const view = makeView("")
            verify(!view.keyHint.visible)
            verify(TestSupport.setKey(""))
            verify(view.keyHint.visible)
            compare(view.keyHint.text, "No API key set")
            verify(TestSupport.setKey("sk-test"))
            verify(!view.keyHint.visible)
        }

        function test_textWithoutBlocksStillShowsEmptyState() {
            const view = makeView("just some notes\nwithout prefixes")
            verify(view.emptyState.visible)
        }

        function test_noBotsConfigured() {
            TestSupport.setLibrary([])
            const view = makeView("")
            compare(view.emptyState.caption.text, "No bots configured")
            compare(view.emptyState.caption.color, view.Theme.orange)
            view.messageField.textArea.forceActiveFocus()
            keyClick(Qt.Key_H)
            keyClick(Qt.Key_I)
            compare(view.controller.inputText, "hi")
            verify(!view.sendButton.enabled)
            keyClick(Qt.Key_Return)
            compare(view.document.messages, "")
        }

        function test_returnSendsAndShowsThinking() {
            const view = makeView("")
            TestSupport.holdNextRequest()
            const before = TestSupport.requestCount()
            verify(!view.sendButton.enabled)
            view.messageField.textArea.forceActiveFocus()
            keyClick(Qt.Key_H)
            keyClick(Qt.Key_I)
            verify(view.sendButton.enabled)
            keyClick(Qt.Key_Return)
            compare(view.document.messages, "User: hi")
            compare(view.messageField.textArea.text, "")
            verify(view.controller.isLoading)
            verify(!view.sendButton.enabled)
            verify(!view.emptyState.visible)
            verify(view.messageList.visible)
            tryVerify(() => view.messageList.loadingRow !== null && view.messageList.loadingRow.visible)
            tryCompare(view.messageList.loadingRow.label, "text", "Thinking..", 2000)
            tryCompare(view.messageList, "count", 1)
            tryVerify(() => TestSupport.requestCount() === before + 1)
            // While waiting, Return does not send again.
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_Return)
            compare(view.document.messages, "User: hi")
        }

        function test_returnOnBlankTextIsLeftToTheField() {
            const view = makeView("")
            view.messageField.textArea.forceActiveFocus()
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Return)
            compare(view.document.messages, "")
            compare(view.controller.inputText, " \n")
        }

        function test_shiftReturnAppendsLineBreakAtTheEnd() {
            const view = makeView("")
            const area = view.messageField.textArea
            area.forceActiveFocus()
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_B)
            area.cursorPosition = 1
            keyClick(Qt.Key_Return, Qt.ShiftModifier)
            compare(view.controller.inputText, "ab\n")
            compare(view.document.messages, "")
        }

        function test_appendedReplyScrollsToTheEnd() {
            let text = "User: first"
            for (let i = 0; i < 60; ++i)
                text += "\n\nAssistant: reply " + i + "\nwith a second line"
            const view = makeView(text)
            const list = view.messageList
            tryVerify(() => list.atYEnd)
            list.contentY = list.originY
            verify(!list.atYEnd)
            TestSupport.appendResponse(view.document, "\n\nAssistant: the newest")
            tryVerify(() => list.atYEnd, 3000)
        }

        function test_sizesFollowTheZoom_data() {
            return [ { tag: "100%", size: 15, factor: 1 }, { tag: "160%", size: 24, factor: 1.6 } ]
        }
        function test_sizesFollowTheZoom(data) {
            Preferences.fontSize = data.size
            const view = makeView("")
            fuzzyCompare(view.emptyState.symbol.width, 48 * data.factor, 0.01)
            fuzzyCompare(view.emptyState.title.font.pixelSize, 20 * data.factor, 0.01)
            fuzzyCompare(view.sendButton.implicitWidth, 32 * data.factor, 0.01)
            fuzzyCompare(view.messageField.background.radius, 12 * data.factor, 0.01)
            fuzzyCompare(view.messageField.textArea.leftPadding, 12 * data.factor, 0.01)
            compare(view.messageField.background.border.width, 1)
        }
    }
}
