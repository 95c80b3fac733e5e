import QtQuick
import QtQuick.Layouts
import Confabo.Ui

// A hairline between two rows of a form section.
Rectangle {
    required property Theme theme
    Layout.fillWidth: true
    implicitHeight: 1
    color: theme.separator
}
