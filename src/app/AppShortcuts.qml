import QtQuick

// The app's commands as keys alone, for a window that has no menu bar. An item
// holds them, so that an open popup holds their keys back as in the other windows.
Item {
    id: root

    signal openRequested()
    signal closeRequested()

    AppCommands {
        onOpenRequested: root.openRequested()
        onCloseRequested: root.closeRequested()
    }
}
