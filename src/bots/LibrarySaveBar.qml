import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Confabo.Ui

// Why the library's edits are not on disk yet, until a later try writes them.
Rectangle {
    id: root

    property string message

    visible: message !== ""
    implicitHeight: visible ? row.implicitHeight + 16 : 0
    color: Theme.tinted(Theme.orange, 0.18)
    Accessible.role: Accessible.AlertMessage
    Accessible.name: message

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 8
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 8
        SymbolImage {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 1
            width: 16
            height: 16
            name: "warning-triangle"
            color: Theme.orange
        }
        Label {
            objectName: "librarySaveMessage"
            Layout.fillWidth: true
            text: root.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.primary
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.separator
    }
}
