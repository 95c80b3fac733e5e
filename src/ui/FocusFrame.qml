import QtQuick
import Confabo.Ui

// The ring around a control that has the keyboard focus, drawn just outside it
// so that it shows on a checked or highlighted control as well as on a plain one.
Rectangle {
    // Whether the control has the focus in a way worth showing; for buttons
    // its visualFocus (a click gives no ring), for text its activeFocus.
    property bool shown: false
    // How far the ring stands outside the control; negative draws it inside.
    property real outset: 3
    property real controlRadius: 4

    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: -outset
    radius: controlRadius + Math.max(0, outset)
    z: 1
    color: "transparent"
    border.width: 2
    border.color: Theme.accent
    visible: shown
}
