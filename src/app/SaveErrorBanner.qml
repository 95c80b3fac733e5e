import QtQuick
import QtQuick.Controls
import Confabo.Ui

// Why the last save failed, until a save succeeds.
Rectangle {
    id: root

    property string message

    visible: message !== ""
    implicitHeight: visible ? label.implicitHeight + 16 : 0
    color: Theme.tinted(Theme.red, 0.2)

    Label {
        id: label
        anchors.fill: parent
        anchors.margins: 8
        text: root.message
        wrapMode: Text.Wrap
        color: Theme.primary
    }
}
