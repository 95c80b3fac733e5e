import QtQuick
import Confabo.App
import Confabo.Settings

// The app's commands as shortcuts alone, for a window that has no menu bar.
Item {
    id: root

    signal openRequested()
    signal closeRequested()

    // Qt 6.4's type descriptions lack StandardKey.
    // qmllint disable unqualified
    Shortcut { sequence: StandardKey.New; onActivated: App.newDocument() }
    Shortcut { sequence: StandardKey.Open; onActivated: root.openRequested() }
    // qmllint enable unqualified
    // As the menus have them (see AppMenuBar).
    Shortcut { sequence: "Ctrl+W"; onActivated: root.closeRequested() }
    Shortcut { sequence: "Ctrl+Q"; onActivated: App.quit() }
    Shortcut { sequence: "Ctrl+,"; onActivated: App.showSettingsWindow() }
    Shortcut { sequence: "Ctrl+B"; onActivated: App.showBotsWindow() }
    Shortcut { sequences: ["Ctrl++", "Ctrl+="]; onActivated: Preferences.zoomIn() }
    Shortcut { sequence: "Ctrl+-"; onActivated: Preferences.zoomOut() }
    Shortcut { sequence: "Ctrl+0"; onActivated: Preferences.resetZoom() }
}
