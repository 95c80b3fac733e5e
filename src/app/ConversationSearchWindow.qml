import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Confabo.App
import Confabo.Settings
import Confabo.Ui

// Find in Conversations: one window that searches every recent conversation and
// the chosen folders. Results come in grouped by file while files are read;
// Return or a double click opens a match in its conversation's window.
ThemedWindow {
    id: window

    readonly property alias results: results
    readonly property alias queryField: queryField
    readonly property alias wholeWordBox: wholeWordBox
    readonly property alias resultList: resultList
    readonly property alias status: status
    readonly property real uiScale: Preferences.uiScale

    title: qsTr("Find in Conversations")
    width: 760
    height: 600
    minimumWidth: 480
    minimumHeight: 360
    dark: Preferences.colorScheme === Preferences.Dark
        || (Preferences.colorScheme === Preferences.FollowSystem && SystemAppearance.dark)

    // Asked for again (its key in any window): the query is chosen, ready to be replaced.
    function focusQuery() {
        queryField.selectAll()
        queryField.forceActiveFocus()
    }
    function openCurrent() {
        const row = resultList.currentIndex >= 0 ? resultList.currentIndex
                                                 : results.nextOpenable(-1, 1)
        if (row >= 0)
            results.open(row)
    }
    function step(delta) {
        const row = results.nextOpenable(resultList.currentIndex, delta)
        if (row >= 0 && row !== resultList.currentIndex) {
            resultList.currentIndex = row
            resultList.positionViewAtIndex(row, ListView.Contain)
        }
    }

    Shortcut {
        sequence: "Escape"
        onActivated: window.close()
    }
    Shortcut {
        sequences: ["F5", "Ctrl+R"]
        onActivated: results.refresh()
    }
    // The app's commands, as in every window.
    AppShortcuts {
        onOpenRequested: openDialog.open()
        onCloseRequested: window.close()
    }
    OpenDialog {
        id: openDialog
        objectName: "openDialog"
    }

    ConversationSearchModel {
        id: results
        onModelReset: resultList.currentIndex = -1
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12 * window.uiScale
        spacing: 8 * window.uiScale

        RowLayout {
            Layout.fillWidth: true
            spacing: 12 * window.uiScale
            TextField {
                id: queryField
                objectName: "queryField"
                Layout.fillWidth: true
                focus: true
                placeholderText: qsTr("Search all conversations")
                Accessible.name: qsTr("Text to find in conversations")
                font.pixelSize: 14 * window.uiScale
                selectByMouse: true
                onTextChanged: results.query = text
                Keys.onReturnPressed: window.openCurrent()
                Keys.onEnterPressed: window.openCurrent()
                Keys.onDownPressed: {
                    window.step(1)
                    resultList.forceActiveFocus()
                }
            }
            CheckBox {
                id: wholeWordBox
                objectName: "wholeWordBox"
                text: qsTr("Whole words")
                Accessible.name: text
                checked: results.wholeWord
                onToggled: results.wholeWord = checked
                // The box stands out from the window in the dark scheme too.
                palette.base: Theme.fieldBackground
                palette.window: Theme.panelBorder
            }
        }

        SearchFolders {
            Layout.fillWidth: true
            model: results
        }

        RowLayout {
            Layout.fillWidth: true
            Label {
                id: status
                objectName: "status"
                Layout.fillWidth: true
                color: Theme.secondary
                elide: Text.ElideRight
                // One and many are told apart here: English has no catalogue for plurals.
                function counted(n, one, many) {
                    return n === 1 ? one : many.arg(n.toLocaleString(Qt.locale(), "f", 0))
                }
                text: results.query === "" ? qsTr("Type to search the recent conversations and the folders above.")
                    : results.busy ? counted(results.searchedFiles, qsTr("Searching… 1 file read"),
                                             qsTr("Searching… %1 files read"))
                    : results.hitCount === 0 ? counted(results.searchedFiles, qsTr("No matches in 1 file."),
                                                       qsTr("No matches in %1 files."))
                    : qsTr("%1 in %2.").arg(counted(results.hitCount, qsTr("1 match"), qsTr("%1 matches")))
                                       .arg(counted(results.matchingFiles, qsTr("1 file"), qsTr("%1 files")))
                Accessible.name: text
            }
            // Files change: F5 or this searches them again.
            Button {
                text: qsTr("Search Again")
                Accessible.name: text
                flat: true
                enabled: results.query !== "" && !results.busy
                onClicked: results.refresh()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.separator
        }

        ListView {
            id: resultList
            objectName: "resultList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: results
            currentIndex: -1
            activeFocusOnTab: true
            boundsBehavior: Flickable.StopAtBounds
            keyNavigationEnabled: false
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Matches")
            ScrollBar.vertical: ScrollBar {}
            delegate: SearchResultRow {
                width: ListView.view.width
                current: ListView.isCurrentItem
                keyboardCurrent: ListView.isCurrentItem && resultList.activeFocus // qmllint disable unqualified
                onChosen: (row) => resultList.currentIndex = row // qmllint disable unqualified
                onOpened: (row) => results.open(row) // qmllint disable unqualified
            }
            Keys.onUpPressed: window.step(-1)
            Keys.onDownPressed: window.step(1)
            Keys.onReturnPressed: window.openCurrent()
            Keys.onEnterPressed: window.openCurrent()
            onActiveFocusChanged: if (activeFocus && currentIndex < 0) window.step(1)
        }
    }
}
