import QtQuick
import QtQuick.Controls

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

    Accessible.role: Accessible.PageTabList

    Repeater {
        model: picker.choices
        delegate: Button {
            required property var modelData
            objectName: modelData.value
            text: modelData.text
            checked: picker.value === modelData.value
            focusPolicy: Qt.TabFocus
            onClicked: picker.picked(modelData.value)
        }
    }
}
