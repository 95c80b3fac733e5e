import QtQuick
import QtQuick.Controls
import Confabo.Ui

// A window whose controls take their colours from the app's theme, dark or light.
ApplicationWindow {
    id: window

    property bool dark: true
    readonly property Theme theme: Theme { dark: window.dark }

    color: theme.background

    palette.window: theme.background
    palette.windowText: theme.primary
    palette.base: theme.background
    palette.alternateBase: theme.fieldBackground
    palette.text: theme.primary
    palette.button: dark ? "#3a3a3c" : "#e5e5ea"
    palette.buttonText: theme.primary
    palette.highlight: theme.accent
    palette.highlightedText: "white"
    palette.placeholderText: theme.tertiary
    palette.mid: theme.separator
    palette.light: dark ? "#48484a" : "#ffffff"
    palette.dark: dark ? "#1c1c1e" : "#c7c7cc"
}
