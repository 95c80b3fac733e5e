import QtQuick
import QtQuick.Controls
import Confabo.Settings
import Confabo.Ui

// The model's reasoning behind a reply, folded away until asked for. Kept only
// while the window is open: the conversation file has no place for it.
Column {
    id: root

    required property string reasoning
    readonly property real uiScale: Preferences.uiScale
    readonly property alias toggle: toggle
    readonly property alias expanded: toggle.checked

    spacing: 4 * uiScale

    AbstractButton {
        id: toggle
        checkable: true
        focusPolicy: Qt.TabFocus
        hoverEnabled: true
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Reasoning")
        Accessible.description: tip.text
        implicitWidth: implicitContentWidth + 8 * root.uiScale
        implicitHeight: implicitContentHeight + 4 * root.uiScale
        Keys.onReturnPressed: toggle.toggle()
        Keys.onEnterPressed: toggle.toggle()
        contentItem: Text {
            // A triangle that points down when open, as a folder's disclosure does.
            text: (toggle.checked ? "\u25BE " : "\u25B8 ") + qsTr("Reasoning")
            textFormat: Text.PlainText
            font.pixelSize: Math.round(12 * root.uiScale)
            color: Theme.secondary
        }
        background: FocusRing { control: toggle }
        ToolTip {
            id: tip
            text: qsTr("Shown while this window is open; not saved with the conversation.")
            visible: toggle.hovered || toggle.visualFocus
            delay: 600
        }
    }

    Text {
        visible: toggle.checked
        width: root.width
        text: root.reasoning
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Math.round(13 * root.uiScale)
        font.italic: true
        color: Theme.secondary
    }
}
