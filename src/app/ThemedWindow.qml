import QtQuick
import QtQuick.Controls
import Confabo.Ui

// A window whose controls take their colours from the app's theme, dark or light.
// Everything inside reaches the colours as Theme.<name>, in this window's scheme.
ApplicationWindow {
    id: window

    property bool dark: true

    Theme.dark: dark
    color: Theme.background

    palette.window: Theme.background
    palette.windowText: Theme.primary
    palette.base: Theme.background
    palette.alternateBase: Theme.fieldBackground
    palette.text: Theme.primary
    palette.button: Theme.button
    palette.buttonText: Theme.primary
    palette.highlight: Theme.accent
    palette.highlightedText: Theme.onAccent
    palette.placeholderText: Theme.tertiary
    palette.mid: Theme.separator
    palette.toolTipBase: Theme.toastBackground
    palette.toolTipText: Theme.primary
    palette.light: Theme.buttonLight
    palette.dark: Theme.buttonDark
}
