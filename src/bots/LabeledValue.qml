import QtQuick
import Confabo.Bots
import QtQuick.Layouts
import Confabo.Ui

// A label on the left and its value on the right, digits lined up in columns.
RowLayout {
    id: root

    property string label
    property string value

    spacing: 8

    Text {
        text: root.label
        font.pixelSize: BotsText.body
        color: Theme.primary
    }
    Item { Layout.fillWidth: true }
    Text {
        objectName: "value"
        text: root.value
        textFormat: Text.PlainText
        font.family: "monospace"
        font.pixelSize: BotsText.detail
        color: Theme.secondary
    }
}
