import QtQuick
import Confabo.Bots
import QtQuick.Layouts
import Confabo.Ui

// One group of a grouped form: an optional small header above a rounded panel
// whose rows are laid out top to bottom.
ColumnLayout {
    id: root

    property string title
    default property alias rows: rowColumn.data
    // Where the first row starts, below the header and the panel's margin.
    readonly property real rowsTop: panel.y + rowColumn.anchors.margins

    spacing: 6

    Text {
        visible: root.title !== ""
        Layout.leftMargin: 10
        text: root.title
        font.pixelSize: BotsText.caption
        font.weight: Font.DemiBold
        color: Theme.secondary
    }
    Rectangle {
        id: panel
        Layout.fillWidth: true
        implicitHeight: rowColumn.implicitHeight + 2 * rowColumn.anchors.margins
        radius: 8
        color: Theme.panelBackground
        border.width: 1
        border.color: Theme.panelBorder

        ColumnLayout {
            id: rowColumn
            anchors.fill: parent
            anchors.margins: 10
            spacing: 8
        }
    }
}
