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

    // Text colours are given per state: one colour for all of them would make a
    // disabled entry or button read exactly like one that works.
    palette.window: Theme.background
    palette.active.windowText: Theme.primary
    palette.inactive.windowText: Theme.primary
    palette.disabled.windowText: Theme.tertiary
    palette.base: Theme.background
    palette.alternateBase: Theme.fieldBackground
    palette.active.text: Theme.primary
    palette.inactive.text: Theme.primary
    palette.disabled.text: Theme.tertiary
    palette.button: Theme.button
    palette.active.buttonText: Theme.primary
    palette.inactive.buttonText: Theme.primary
    palette.disabled.buttonText: Theme.tertiary
    palette.highlight: Theme.accent
    palette.highlightedText: Theme.onAccent
    palette.placeholderText: Theme.tertiary
    palette.mid: Theme.separator
    palette.toolTipBase: Theme.toastBackground
    palette.toolTipText: Theme.primary
    palette.light: Theme.buttonLight
    palette.dark: Theme.buttonDark
}
