import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Confabo.Settings
import Confabo.Conversation
import Confabo.Ui

// Finds text in the transcript: Return and Shift-Return step through the
// matches, Escape closes the bar.
Rectangle {
    id: root

    required property TranscriptFinder finder
    readonly property real uiScale: Preferences.uiScale
    readonly property alias field: field
    readonly property alias position: position

    signal closeRequested()

    implicitHeight: row.implicitHeight + 2 * 8 * uiScale
    implicitWidth: row.implicitWidth + 2 * 12 * uiScale
    radius: 8 * uiScale
    color: Theme.background
    border.width: 1
    border.color: Theme.fieldBorder

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 12 * root.uiScale
        anchors.rightMargin: 8 * root.uiScale
        spacing: 6 * root.uiScale

        TextField {
            id: field
            Layout.preferredWidth: 220 * root.uiScale
            Layout.fillWidth: true
            placeholderText: qsTr("Find")
            Accessible.name: qsTr("Find in conversation")
            font.pixelSize: 13 * root.uiScale
            selectByMouse: true
            onTextChanged: root.finder.query = text
            // The query is the conversation's: closing the bar clears it there.
            Connections {
                target: root.finder
                function onQueryChanged() {
                    if (field.text !== root.finder.query)
                        field.text = root.finder.query
                }
            }
            Keys.onReturnPressed: (event) => root.step(event)
            Keys.onEnterPressed: (event) => root.step(event)
            Keys.onEscapePressed: root.closeRequested()
            // Escape belongs to the bar while it has the keyboard, not to the window's Stop.
            Keys.onShortcutOverride: (event) => event.accepted = (event.key === Qt.Key_Escape)
        }
        Label {
            id: position
            // "3 of 17": where the current match stands among all of them.
            text: root.finder.query === "" ? ""
                : root.finder.count === 0 ? (root.finder.busy ? "" : qsTr("No matches"))
                : qsTr("%1 of %2").arg(root.finder.current + 1).arg(root.finder.count)
            color: Theme.secondary
            font.pixelSize: 12 * root.uiScale
        }
        ToolButton {
            text: "\u2191"
            Accessible.name: qsTr("Previous match")
            enabled: root.finder.count > 0
            font.pixelSize: 13 * root.uiScale
            onClicked: root.finder.previous()
        }
        ToolButton {
            text: "\u2193"
            Accessible.name: qsTr("Next match")
            enabled: root.finder.count > 0
            font.pixelSize: 13 * root.uiScale
            onClicked: root.finder.next()
        }
        ToolButton {
            text: "\u2715"
            Accessible.name: qsTr("Close find bar")
            font.pixelSize: 13 * root.uiScale
            onClicked: root.closeRequested()
        }
    }

    function step(event) {
        if (event.modifiers & Qt.ShiftModifier)
            finder.previous()
        else
            finder.next()
        event.accepted = true
    }

    function open() {
        field.selectAll()
        field.forceActiveFocus()
    }
}
