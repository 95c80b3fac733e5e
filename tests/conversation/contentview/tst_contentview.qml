import QtQuick
import QtQuick.Controls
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
    // A window of its own, shown once its view holds the transcript, as the app opens a file.
    Component {
        id: windowComponent
        Window {
            property alias view: windowView
            property alias document: windowView.document
            width: 720
            height: 640
            ContentView { id: windowView; anchors.fill: parent }
        }
    }
    Component {
        id: otherWindowComponent
        Window { width: 100; height: 100 }
    }
    // A narrow window of the scheme asked for, never shown: the tests' own keeps the keyboard.
    Component {
        id: schemeWindowComponent
        Window {
            property alias view: schemeView
            property alias document: schemeView.document
            property bool dark
            Theme.dark: dark
            width: 360
            height: 400
            ContentView { id: schemeView; anchors.fill: parent }
        }
    }
    Component {
        id: dialogComponent
        Dialog {
            standardButtons: Dialog.Save | Dialog.Cancel
            focus: true
        }
    }
    Component {
        id: narrowComponent
        ContentView { width: 500; height: 400 }
    }

    Connections {
        id: frameCounter
        property int frames: 0
        target: null
        function onFrameSwapped() { ++frames }
    }

    TestCase {
        name: "ContentView"
        when: windowShown

        function makeView(messages) {
            return createTemporaryObject(viewComponent, top, { document: TestSupport.newDocument(messages) })
        }

        function cleanup() {
            verify(TestSupport.setKey("sk-test"))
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

        // A bot's long name stays inside the window, ending in an ellipsis.
        function test_longBotNameStaysInside() {
            TestSupport.setLibrary(["A bot whose name goes on and on ".repeat(6)])
            const view = makeView("")
            const caption = view.emptyState.caption
            const r = caption.mapToItem(view, 0, 0, caption.width, caption.height)
            verify(r.x >= 0 && r.x + r.width <= view.width, r.x + " + " + r.width + " > " + view.width)
            verify(caption.truncated)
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
            compare(view.conversation.draft, "hi")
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
            verify(view.conversation.awaitingReply)
            verify(view.sendButton.stopping)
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
            compare(view.conversation.draft, " \n")
        }

        function test_shiftReturnAppendsLineBreakAtTheEnd() {
            const view = makeView("")
            const area = view.messageField.textArea
            area.forceActiveFocus()
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_B)
            area.cursorPosition = 1
            keyClick(Qt.Key_Return, Qt.ShiftModifier)
            compare(view.conversation.draft, "ab\n")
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

        // A reply landing at the end is followed downward only: no jump to the
        // end and back, no move up before the way down, no snap back at the end.
        function test_landedReplyIsFollowedDownwardOnly() {
            let text = "User: first"
            for (let i = 0; i < 60; ++i)
                text += "\n\nAssistant: reply " + i + "\nwith a second line"
            const view = makeView(text)
            const list = view.messageList
            tryVerify(() => endShown(list))
            let last = list.contentY
            let movedUp = 0
            const watch = () => {
                movedUp = Math.max(movedUp, last - list.contentY)
                last = list.contentY
            }
            list.contentYChanged.connect(watch)
            const before = list.contentY
            TestSupport.appendResponse(view.document,
                                       "\n\nAssistant: " + "A reply of several lines. ".repeat(30))
            tryVerify(() => list.contentY > before && endShown(list), 5000)
            list.contentYChanged.disconnect(watch)
            verify(movedUp < 0.5, "the list moved up by " + movedUp)
        }

        // The footer (the bottom anchor) ends where the visible area ends, with the last row above it.
        function endShown(list) {
            const last = list.itemAtIndex(list.count - 1)
            const footer = list.footerItem
            return last !== null && footer !== null && !list.moving
                && Math.abs(footer.y + footer.height - (list.contentY + list.height)) < 1
                && last.y + last.height <= footer.y + 0.5
        }

        // Replies of one to four paragraphs in a fixed pseudo-random mix, so row heights vary.
        function longTranscript(count, longest = 3) {
            let seed = count
            const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648)
            const paragraph = longest > 3
                ? "Some words here that wrap across the line when the window is narrow enough. "
                : "A paragraph of a reply that wraps over a few lines in a window of "
                  + "ordinary width, so that rows differ in height from one another."
            const blocks = []
            for (let i = 0; i < count; ++i) {
                if (i % 2 === 0) {
                    blocks.push("User: question " + i)
                } else {
                    const paragraphs = []
                    for (let p = next() % 4; p >= 0; --p)
                        paragraphs.push(paragraph.repeat(1 + next() % longest))
                    blocks.push("Assistant: reply " + i + "\n\n" + paragraphs.join("\n\n"))
                }
            }
            return blocks.join("\n\n")
        }

        function test_longConversationShowsItsEnd_data() {
            const rows = []
            for (const count of [500, 1000, 2000, 4000]) {
                rows.push({ tag: count + " opened", count: count, replyFromTop: false })
                rows.push({ tag: count + " reply while at the top", count: count, replyFromTop: true })
            }
            // Paragraphs of up to nine sentences: the estimates are further off.
            for (const count of [1000, 4000]) {
                rows.push({ tag: count + " long paragraphs", count: count, replyFromTop: false, longest: 9 })
                rows.push({ tag: count + " long paragraphs, in the window from the start", count: count,
                            replyFromTop: false, longest: 9, fromTheStart: true })
                rows.push({ tag: count + " long paragraphs, window shown after", count: count,
                            replyFromTop: false, longest: 9, fromTheStart: true, ownWindow: true })
            }
            return rows
        }
        function test_longConversationShowsItsEnd(data) {
            // The list is at its start when the transcript arrives, as when a window's
            // document is handed over or replaced after the view exists.
            const transcript = longTranscript(data.count, data.longest)
            const document = TestSupport.newDocument(data.fromTheStart ? transcript : "User: placeholder")
            let view
            let window = null
            if (data.ownWindow) {
                window = createTemporaryObject(windowComponent, top, { document: document })
                view = window.view
                window.visible = true
            } else {
                view = createTemporaryObject(viewComponent, top, { document: document })
            }
            if (!data.fromTheStart) {
                tryCompare(view.messageList, "count", 1)
                view.document = TestSupport.newDocument(transcript)
            }
            const list = view.messageList
            tryCompare(list, "count", data.count)
            if (data.replyFromTop) {
                tryVerify(() => endShown(list))
                list.positionViewAtBeginning()
                TestSupport.appendResponse(view.document, "\n\nAssistant: the newest")
                tryCompare(list, "count", data.count + 1)
            }
            // The list rests exactly at its end: the last message drawn above the
            // bottom anchor, and no empty space past it.
            tryVerify(() => endShown(list), 3000)
            waitForRendering(list)
            // Rows measured in that frame may move the end once more; the list follows.
            tryVerify(() => endShown(list), 3000, "still at the end after the next frame")
            if (window) {
                // The keyboard goes back to the tests' own window.
                window.visible = false
                top.Window.window.requestActivate()
                tryVerify(() => top.Window.window.active)
            }
        }

        // The picker is drawn in the scheme of the window around it, and a name too
        // long for it ends in an ellipsis, in the box and in its list.
        function test_botPickerFollowsTheSchemeAndElides_data() {
            return [{ tag: "dark", dark: true }, { tag: "light", dark: false }]
        }
        function test_botPickerFollowsTheSchemeAndElides(data) {
            TestSupport.setLibrary(["A bot whose name goes on and on ".repeat(4)])
            const window = createTemporaryObject(schemeWindowComponent, top,
                                                 { dark: data.dark, document: TestSupport.newDocument("") })
            let picker = window.view.botPicker
            // The fill may be a veil over the window's background.
            const fill = picker.background.color
            const under = picker.Theme.background
            const shown = (c) => fill.a * c(fill) + (1 - fill.a) * c(under)
            const lightness = 0.299 * shown(c => c.r) + 0.587 * shown(c => c.g) + 0.114 * shown(c => c.b)
            verify(data.dark ? lightness < 0.3 : lightness > 0.7, "lightness " + lightness)
            tryVerify(() => picker.contentItem.truncated)
            verify(picker.contentItem.width <= picker.width)

            const view = makeView("")
            picker = view.botPicker
            picker.popup.open()
            tryVerify(() => picker.popup.opened)
            tryVerify(() => picker.popup.contentItem.itemAtIndex(0) !== null)
            verify(picker.popup.contentItem.itemAtIndex(0).contentItem.truncated)
            picker.popup.close()
        }

        function test_botPickerRowsShowTheBotNames() {
            TestSupport.setLibrary(["Alpha", "Beta", "R&D"])
            const view = makeView("")
            const picker = view.botPicker
            compare(picker.displayText, "Alpha")
            picker.popup.open()
            tryVerify(() => picker.popup.opened)
            const rows = picker.popup.contentItem
            tryCompare(rows, "count", 3)
            // Texts with their mnemonic markers: Qt draws "&&" as "&" and takes a single "&"
            // away; a screen reader reads the name as it is.
            const texts = []
            for (let i = 0; i < 3; ++i)
                texts.push(rows.itemAtIndex(i).text + " / " + rows.itemAtIndex(i).Accessible.name)
            compare(texts, ["Alpha / Alpha", "Beta / Beta", "R&&D / R&D"])
            picker.popup.close()
        }

        // A row wholly in view that has stopped moving (the list lays out and scrolls
        // after a send), so a click at it lands on it.
        function settledRow(list, index) {
            let lastY = NaN
            tryVerify(() => {
                const row = list.itemAtIndex(index)
                const y = row ? row.mapToItem(list, 0, 0).y : NaN
                const still = y === lastY
                lastY = y
                return still && y >= 0 && y + row.height <= list.height
            })
            return list.itemAtIndex(index)
        }

        function shortConversation() {
            const view = makeView("User: hello there\n\nAssistant: a reply with several words in it")
            tryCompare(view.messageList, "count", 2)
            settledRow(view.messageList, 1)
            return view
        }

        // Rows that fit are shown from the first; placed from the end, the list once
        // came to rest with the first row above the view.
        function test_shortConversationShowsEveryMessage() {
            const view = shortConversation()
            const list = view.messageList
            wait(100)
            for (let i = 0; i < 2; ++i) {
                const y = list.itemAtIndex(i).mapToItem(list, 0, 0).y
                verify(y >= 0 && y + list.itemAtIndex(i).height <= list.height, "row " + i + " in view")
            }
        }

        function test_selectingInAMessageKeepsTheKeyboardInTheField() {
            const view = shortConversation()
            const body = view.messageList.itemAtIndex(1).body
            verify(view.messageField.textArea.activeFocus)
            mouseDrag(body, 2, body.height / 2, body.width / 2, 0)
            verify(body.selectedText.length > 0, "the drag selected text")
            verify(view.messageField.textArea.activeFocus)
            keyClick(Qt.Key_O)
            keyClick(Qt.Key_K)
            compare(view.conversation.draft, "ok")
        }

        // The gear's tip goes when another window takes the keyboard, though the
        // pointer never left the gear.
        function test_settingsTipGoesWithTheWindowsFocus() {
            const view = shortConversation()
            const gear = view.settingsButton
            mouseMove(gear, gear.width / 2, gear.height / 2)
            tryVerify(() => gear.ToolTip.toolTip.visible, 5000, "tip shown on hover")
            // No parent: a transient child would count as the test window being active.
            const other = otherWindowComponent.createObject(null)
            other.show()
            other.requestActivate()
            tryVerify(() => other.active, 5000)
            tryVerify(() => !gear.ToolTip.toolTip.visible, 5000, "tip gone with the focus")
            other.destroy()
            // The keys of the tests after this one go to the tests' own window.
            gear.Window.window.requestActivate()
            tryVerify(() => gear.Window.active, 5000)
        }

        function test_tabMovesBetweenTheControls() {
            const view = shortConversation()
            const area = view.messageField.textArea
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_Tab)
            compare(view.conversation.draft, "a")
            verify(view.sendButton.activeFocus)
            verify(view.sendButton.visualFocus)
            verify(view.sendButton.background.visible, "focus ring shown")
            keyClick(Qt.Key_Tab)
            verify(view.botPicker.activeFocus)
            keyClick(Qt.Key_Tab)
            verify(view.settingsButton.activeFocus)
            verify(view.settingsButton.background.visible, "focus ring shown")
            keyClick(Qt.Key_Tab)
            verify(area.activeFocus)
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            verify(view.settingsButton.activeFocus)
            compare(view.conversation.draft, "a")
        }

        // A click on a control of the bottom bar leaves the keyboard in the field, so
        // what is typed next is not lost on a button.
        function test_clickedControlsLeaveTheKeyboardInTheField_data() {
            return [ { tag: "Send and Stop" }, { tag: "gear" }, { tag: "bot picker" },
                     { tag: "bot picker, Escape" } ]
        }
        function test_clickedControlsLeaveTheKeyboardInTheField(data) {
            const view = shortConversation()
            const area = view.messageField.textArea
            if (data.tag === "Send and Stop") {
                TestSupport.holdNextRequest()
                keyClick(Qt.Key_H)
                mouseClick(view.sendButton)
                verify(view.conversation.awaitingReply)
                verify(area.activeFocus, "after Send")
                mouseClick(view.sendButton)
                verify(!view.conversation.awaitingReply)
            } else if (data.tag === "gear") {
                mouseClick(view.settingsButton)
            } else if (data.tag === "bot picker, Escape") {
                const picker = view.botPicker
                mouseClick(picker)
                tryVerify(() => picker.popup.opened)
                keyClick(Qt.Key_Escape)
                tryVerify(() => !picker.popup.visible)
                compare(picker.currentIndex, 0)
            } else {
                const picker = view.botPicker
                mouseClick(picker)
                tryVerify(() => picker.popup.opened)
                const row = picker.popup.contentItem.itemAtIndex(1)
                mouseClick(row)
                tryVerify(() => !picker.popup.visible)
                compare(picker.currentIndex, 1)
            }
            verify(area.activeFocus)
            keyClick(Qt.Key_O)
            compare(view.conversation.draft, "o")
        }

        // Letters typed while a button has the keyboard go to the field; Space still
        // presses the button.
        function test_typingOnAButtonGoesToTheField() {
            const view = shortConversation()
            let opened = 0
            view.settingsRequested.connect(() => ++opened)
            view.settingsButton.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            compare(opened, 1)
            view.settingsButton.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_H)
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_I)
            compare(view.conversation.draft, "h i")
            compare(opened, 1)
            verify(view.messageField.textArea.activeFocus)
        }

        // The button's tip follows what it does now, also after a click changed it.
        function test_sendButtonTipFollowsItsState() {
            const view = makeView("")
            const button = view.sendButton
            const tip = () => button.tip.visible ? button.tip.text : ""
            TestSupport.holdNextRequest()
            keyClick(Qt.Key_H)
            mouseMove(button)
            tryCompare(button.tip, "visible", true)
            compare(tip(), "Send (Return)")
            keyClick(Qt.Key_Return)
            verify(view.conversation.awaitingReply)
            tryVerify(() => tip() === "Stop (Esc)")
            mouseClick(button)
            verify(!view.conversation.awaitingReply)
            tryVerify(() => tip() === "Send (Return)")
            // Clicked before the tip came up: it comes up with the new text.
            mouseMove(view.messageField)
            tryVerify(() => tip() === "")
            TestSupport.holdNextRequest()
            keyClick(Qt.Key_H)
            keyClick(Qt.Key_Return)
            verify(view.conversation.awaitingReply)
            mouseMove(button)
            mouseClick(button)
            verify(!view.conversation.awaitingReply)
            tryVerify(() => tip() !== "")
            compare(tip(), "Send (Return)")
        }

        function test_keysInTheFieldScrollTheTranscript() {
            const view = makeView(longTranscript(200))
            const list = view.messageList
            tryVerify(() => list.atYEnd)
            const area = view.messageField.textArea
            verify(area.activeFocus)
            const end = list.contentY
            keyClick(Qt.Key_PageUp)
            verify(list.contentY < end - list.height / 2)
            keyClick(Qt.Key_PageDown)
            tryVerify(() => list.atYEnd)
            keyClick(Qt.Key_Home, Qt.ControlModifier)
            tryVerify(() => list.atYBeginning)
            keyClick(Qt.Key_End, Qt.ControlModifier)
            tryVerify(() => endShown(list))
            verify(area.activeFocus)
            compare(view.conversation.draft, "")
        }

        function test_stopAbandonsTheReply_data() {
            return [ { tag: "Escape", useButton: false }, { tag: "Stop button", useButton: true },
                     { tag: "Escape, the pointer on the button", useButton: false, hover: true } ]
        }
        function test_stopAbandonsTheReply(data) {
            const view = makeView("")
            TestSupport.holdNextRequest()
            keyClick(Qt.Key_H)
            keyClick(Qt.Key_I)
            keyClick(Qt.Key_Return)
            verify(view.conversation.awaitingReply)
            verify(view.sendButton.stopping)
            compare(view.sendButton.Accessible.name, "Stop")
            if (data.hover) {
                mouseMove(view.sendButton)
                tryVerify(() => view.sendButton.tip.visible)
            }
            if (data.useButton)
                mouseClick(view.sendButton)
            else
                keyClick(Qt.Key_Escape)
            verify(!view.conversation.awaitingReply)
            compare(view.document.messages, "User: hi")
            verify(!view.sendButton.stopping)
            tryVerify(() => view.messageList.loadingRow === null)
            view.messageField.focusField()
            keyClick(Qt.Key_X)
            compare(view.conversation.draft, "x")
            verify(view.conversation.canSend)
        }

        function test_escapeInAMenuLeavesTheReply() {
            const view = shortConversation()
            TestSupport.holdNextRequest()
            keyClick(Qt.Key_H)
            keyClick(Qt.Key_Return)
            verify(view.conversation.awaitingReply)
            const row = settledRow(view.messageList, 1)
            mouseClick(row, row.width / 2, row.height / 2, Qt.RightButton)
            const menu = view.messageList.menu
            tryVerify(() => menu.opened)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !menu.visible)
            verify(view.conversation.awaitingReply, "Escape closed the menu, not the reply")
            // A dialog drawn in the window, as Qt's own file and message dialogs are
            // where the desktop offers none.
            const dialog = createTemporaryObject(dialogComponent, view)
            dialog.open()
            tryVerify(() => dialog.opened)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !dialog.visible)
            verify(view.conversation.awaitingReply, "Escape closed the dialog, not the reply")
            view.messageField.focusField()
            keyClick(Qt.Key_Escape)
            verify(!view.conversation.awaitingReply)
        }

        function test_menuKeyOpensTheLastShownMessagesMenu_data() {
            return [ { tag: "menu key", key: Qt.Key_Menu, modifiers: Qt.NoModifier },
                     { tag: "Shift+F10", key: Qt.Key_F10, modifiers: Qt.ShiftModifier } ]
        }
        function test_menuKeyOpensTheLastShownMessagesMenu(data) {
            const view = shortConversation()
            verify(view.messageField.textArea.activeFocus)
            keyClick(data.key, data.modifiers)
            const menu = view.messageList.menu
            tryVerify(() => menu.opened)
            compare(menu.messageIndex, 1)
            // The message the menu acts on is marked while it is open, and only it.
            verify(view.messageList.itemAtIndex(1).menuTarget)
            verify(!view.messageList.itemAtIndex(0).menuTarget)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            tryVerify(() => !menu.visible)
            verify(!view.messageList.itemAtIndex(1).menuTarget)
            compare(TranscriptClipboard.text(), "a reply with several words in it")
            tryVerify(() => view.messageField.textArea.activeFocus)
        }

        function test_contextMenuCopies_data() {
            return [ { tag: "message", item: 0, expected: "a reply with several words in it" },
                     { tag: "conversation", item: 1,
                       expected: "User: hello there\n\nAssistant: a reply with several words in it" } ]
        }
        function test_contextMenuCopies(data) {
            const view = shortConversation()
            const row = view.messageList.itemAtIndex(1)
            mouseClick(row, row.width / 2, row.height / 2, Qt.RightButton)
            const menu = view.messageList.menu
            tryVerify(() => menu.opened)
            compare(menu.messageIndex, 1)
            const item = menu.itemAt(data.item)
            mouseClick(item)
            tryVerify(() => !menu.opened)
            compare(TranscriptClipboard.text(), data.expected)
            verify(view.messageField.textArea.activeFocus)
        }

        function test_copyShortcutCopiesTheSelection() {
            const view = shortConversation()
            TranscriptClipboard.copyText("before")
            const body = view.messageList.itemAtIndex(1).body
            body.select(2, 7)
            keySequence(StandardKey.Copy)
            compare(TranscriptClipboard.text(), "reply")
            // A selection in the field is the field's own to copy.
            keyClick(Qt.Key_Q)
            view.messageField.textArea.selectAll()
            keySequence(StandardKey.Copy)
            compare(TranscriptClipboard.text(), "q")
        }

        function test_findStepsThroughTheMatches() {
            let text = ""
            for (let i = 0; i < 300; ++i)
                text += (i ? "\n\n" : "") + (i % 2 ? "Assistant: " : "User: ")
                    + (i % 50 === 7 ? "here is the Needle " + i : "plain message " + i)
            const view = makeView(text)
            const list = view.messageList
            tryVerify(() => list.atYEnd)
            keySequence(StandardKey.Find)
            verify(view.findBar.visible)
            verify(view.findBar.field.activeFocus)
            keyClick(Qt.Key_N)
            keyClick(Qt.Key_E)
            keyClick(Qt.Key_E)
            keyClick(Qt.Key_D)
            // "Nee" has as many matches as "Need": wait for the last query's answer.
            tryVerify(() => !view.finder.busy && view.finder.query === "need")
            tryCompare(view.findBar.position, "text", "1 of 6")
            const shown = (message) => {
                const row = list.itemAtIndex(message)
                return row !== null && row.found && row.y >= list.contentY - 1
                    && row.y + row.height <= list.contentY + list.height + 1
            }
            tryVerify(() => shown(7))
            compare(list.itemAtIndex(7).body.selectedText, "Need")
            keyClick(Qt.Key_Return)
            compare(view.findBar.position.text, "2 of 6")
            tryVerify(() => shown(57))
            keyClick(Qt.Key_Return, Qt.ShiftModifier)
            keyClick(Qt.Key_Return, Qt.ShiftModifier)
            compare(view.findBar.position.text, "6 of 6")
            tryVerify(() => shown(257))
            keyClick(Qt.Key_Escape)
            verify(!view.findBar.visible)
            verify(view.messageField.textArea.activeFocus)
            verify(!list.itemAtIndex(257).found)
            // Opened again further up, the search starts where the reader is.
            keyClick(Qt.Key_Home, Qt.ControlModifier)
            for (let i = 0; i < 60 && list.topRow() < 90; ++i)
                keyClick(Qt.Key_PageDown)
            const origin = list.topRow()
            verify(origin > 57 && origin <= 107, origin)
            keySequence(StandardKey.Find)
            for (const key of [Qt.Key_N, Qt.Key_E, Qt.Key_E, Qt.Key_D])
                keyClick(key)
            tryVerify(() => !view.finder.busy && view.finder.query === "need")
            tryCompare(view.findBar.position, "text", "3 of 6")
            tryVerify(() => shown(107))
        }

        // "k of n" selects the k-th match counted, in the text as shown: overlapping
        // candidates are counted as selected, and a hidden link target holds no match.
        function test_findSelectsWhatItCounts() {
            const view = makeView("User: aaaa\n\nAssistant: [see](https://example.com/x) an example")
            const list = view.messageList
            keySequence(StandardKey.Find)
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_A)
            tryCompare(view.findBar.position, "text", "1 of 2")
            const first = list.itemAtIndex(0).body
            tryCompare(first, "selectedText", "aa")
            compare(first.selectionStart, 0)
            keyClick(Qt.Key_Return)
            compare(view.findBar.position.text, "2 of 2")
            tryCompare(first, "selectionStart", 2)
            compare(first.selectedText, "aa")
            view.findBar.field.text = "EXAMPLE"
            tryCompare(view.findBar.position, "text", "1 of 1")
            const second = list.itemAtIndex(1).body
            tryCompare(second, "selectedText", "example")
            compare(second.selectionStart, 7)
            compare(first.selectedText, "")
            view.findBar.field.text = "https"
            tryCompare(view.findBar.position, "text", "No matches")
            compare(second.selectedText, "")
        }

        function test_escapeClosesTheFindBarNotTheRequest() {
            const view = makeView("User: q")
            TestSupport.holdNextRequest()
            keyClick(Qt.Key_H)
            keyClick(Qt.Key_Return)
            verify(view.conversation.awaitingReply)
            keySequence(StandardKey.Find)
            verify(view.findBar.field.activeFocus)
            keyClick(Qt.Key_Escape)
            verify(!view.findBar.visible)
            verify(view.conversation.awaitingReply)
            keyClick(Qt.Key_Escape)
            verify(!view.conversation.awaitingReply)
        }

        function test_narrowWindowAtLargeZoomKeepsTheBottomBarInside() {
            Preferences.fontSize = 24
            verify(TestSupport.setKey(""))
            // The window's minimum size.
            const view = createTemporaryObject(narrowComponent, top, { document: TestSupport.newDocument("") })
            verify(view.keyHint.visible)
            const inside = (item) => {
                const r = item.mapToItem(view, 0, 0, item.width, item.height)
                return r.x >= 0 && r.x + r.width <= view.width - 16 * 1.6 + 0.5
            }
            tryVerify(() => inside(view.settingsButton), 1000, "gear inside the bar")
            verify(view.settingsButton.width >= 16 * 1.6)
            const hint = view.keyHint.mapToItem(view, 0, 0, view.keyHint.width, 0)
            const gear = view.settingsButton.mapToItem(view, 0, 0)
            verify(hint.x + hint.width <= gear.x, "hint does not run into the gear")
            verify(view.keyHint.width >= view.keyHint.implicitWidth - 0.5, "hint not squeezed")
            verify(inside(view.sendButton))
        }

        function test_eightLinesShowTheirFirstLine() {
            Preferences.fontSize = 24
            const view = makeView("")
            const area = view.messageField.textArea
            for (let i = 0; i < 7; ++i) {
                keyClick(Qt.Key_A)
                keyClick(Qt.Key_Return, Qt.ShiftModifier)
            }
            keyClick(Qt.Key_A)
            compare(area.lineCount, 8)
            waitForRendering(view)
            // All eight lines fit: the field does not scroll, so the first line is not clipped.
            const flick = view.messageField.contentItem
            compare(flick.contentY, 0)
            verify(view.messageField.height >= area.implicitHeight - 0.5,
                   view.messageField.height + " < " + area.implicitHeight)
            // A ninth line scrolls inside the field instead of growing it.
            const eightHigh = view.messageField.height
            keyClick(Qt.Key_Return, Qt.ShiftModifier)
            keyClick(Qt.Key_A)
            compare(area.lineCount, 9)
            waitForRendering(view)
            compare(view.messageField.height, eightHigh)
        }

        // At the window's minimum size and a large zoom, an eight-line draft scrolls in
        // the field and the transcript keeps its room.
        function test_longDraftInASmallWindowLeavesTheTranscriptInSight() {
            Preferences.fontSize = 24
            const view = createTemporaryObject(narrowComponent, top,
                                               { document: TestSupport.newDocument("User: hi\n\nAssistant: hello") })
            view.messageField.focusField()
            for (let i = 0; i < 7; ++i) {
                keyClick(Qt.Key_A)
                keyClick(Qt.Key_Return, Qt.ShiftModifier)
            }
            keyClick(Qt.Key_A)
            compare(view.messageField.textArea.lineCount, 8)
            waitForRendering(view)
            verify(view.messageList.height >= view.height / 4,
                   "transcript " + view.messageList.height + " of " + view.height)
            // The caret's line is in view inside the field.
            const flick = view.messageField.contentItem
            const caret = view.messageField.textArea.cursorRectangle
            verify(caret.y + caret.height <= flick.contentY + flick.height + 0.5)
        }

        function test_settledWindowDrawsNoFrames() {
            const view = makeView(longTranscript(2000))
            const list = view.messageList
            tryVerify(() => list.atYEnd && list.itemAtIndex(list.count - 1) !== null, 5000)
            // The keyboard is in the message field, as after opening; its caret
            // stops blinking once the window is left alone.
            view.messageField.focusField()
            waitForRendering(view)
            frameCounter.target = view.Window.window
            // Layout, any last scroll and the caret's blinking end within a few seconds
            // even on a loaded machine; then a whole second passes without a frame. A
            // caret that blinks on draws one every half second, so no second is quiet.
            let quiet = false
            for (let i = 0; i < 10 && !quiet; ++i) {
                frameCounter.frames = 0
                wait(1000)
                quiet = frameCounter.frames === 0
            }
            verify(quiet, "a second without a frame")
            // A key brings the blinking back, and the counter sees it.
            keyClick(Qt.Key_Shift)
            tryVerify(() => frameCounter.frames > 0)
            frameCounter.frames = 0
            list.contentY -= 40
            tryVerify(() => frameCounter.frames > 0)
            frameCounter.target = null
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
