import QtQuick
import QtQuick.Controls
import Confabo.Ui

// A row of segments, one per choice; the one whose value equals `value` shows
// checked. Picking a segment reports its value and leaves storing it to the owner,
// so the row always shows the stored value.
Row {
    id: picker

    // [{ text, value }] in display order.
    required property var choices
    property string value
    readonly property string currentText: {
        const current = choices.find(choice => choice.value === value);
        return current ? current.text : "";
    }

    signal picked(string value)

    spacing: 2

    Accessible.role: Accessible.PageTabList

    Repeater {
        model: picker.choices
        // Qt 6.4's qmllint cannot follow ids into a component (6.5 adds ComponentBehavior).
        // qmllint disable unqualified
        delegate: Button {
            id: segment
            required property var modelData
            objectName: modelData.value
            text: modelData.text
            checked: picker.value === modelData.value
            focusPolicy: Qt.TabFocus
            onClicked: picker.picked(modelData.value)
            // qmllint enable unqualified

            // The style's own checked look is too faint to tell the choice at a glance.
            background: Rectangle {
                implicitWidth: 84
                implicitHeight: 26
                radius: 4
                color: segment.checked ? segment.palette.highlight
                     : segment.down ? segment.palette.mid : segment.palette.button
                border.color: segment.palette.mid
            }
            FocusFrame { shown: segment.visualFocus }
            contentItem: Text {
                text: segment.text
                font: segment.font
                color: segment.checked ? segment.palette.highlightedText : segment.palette.buttonText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
        }
    }
}
