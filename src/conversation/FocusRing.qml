import QtQuick
import QtQuick.Controls
import Confabo.Settings
import Confabo.Ui

// The ring around a plain button that has the keyboard focus from Tab.
Rectangle {
    required property AbstractButton control

    radius: height / 2
    color: "transparent"
    border.width: Math.max(1, Math.round(2 * Preferences.uiScale))
    border.color: Theme.accent
    visible: control.visualFocus
}
