import QtQuick
import QtQuick.Layouts
import Confabo.Ui

// A hairline between two rows of a form section.
Rectangle {
    Layout.fillWidth: true
    implicitHeight: 1
    color: Theme.separator
}
