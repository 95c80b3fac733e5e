import QtQuick
import QtQuick.Controls
import Confabo.Settings
import Confabo.Ui

// The ring around a round button that has the keyboard focus from Tab, as its
// background: the shared focus frame on the button's own edge.
FocusFrame {
    required property AbstractButton control

    shown: control.visualFocus
    outset: 0
    z: 0 // under the button's face, as a background is
    controlRadius: height / 2
    border.width: Math.max(1, Math.round(2 * Preferences.uiScale))
}
