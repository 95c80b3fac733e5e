import QtQuick
import QtQuick.Layouts
import Confabo.Ui

// One group of a grouped form: an optional small header above a rounded panel
// whose rows are laid out top to bottom.
ColumnLayout {
    id: root

    required property Theme theme
    property string title
    default property alias rows: rowColumn.data

    spacing: 6

    Text {
        visible: root.title !== ""
        Layout.leftMargin: 10
        text: root.title
        font.pixelSize: 11
        font.weight: Font.DemiBold
        color: root.theme.secondary
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: rowColumn.implicitHeight + 2 * rowColumn.anchors.margins
        radius: 8
        color: root.theme.tinted(root.theme.primary, root.theme.dark ? 0.06 : 0.035)
        border.width: 1
        border.color: root.theme.tinted(root.theme.primary, 0.08)

        ColumnLayout {
            id: rowColumn
            anchors.fill: parent
            anchors.margins: 10
            spacing: 8
        }
    }
}
