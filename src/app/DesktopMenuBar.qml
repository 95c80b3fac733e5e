import QtQuick
import QtQuick.Controls

// A menu bar that lets go once its menus close: Escape (or a click elsewhere)
// leaves no title highlighted and gives the keyboard back to what had it.
MenuBar {
    id: bar

    // Screen readers read titles without their mnemonic markers.
    delegate: MenuBarItem { Accessible.name: text.replace(/&(.)/g, "$1") }

    // The item that had the keyboard before a menu took it.
    property Item focusBefore: null

    function insideMenus(item) {
        for (let up = item; up; up = up.parent) {
            if (up === bar || up === bar.Overlay.overlay)
                return true
        }
        return false
    }

    function letGo() {
        for (let i = 0; i < bar.menus.length; ++i) {
            if (bar.menus[i].visible)
                return // moved on to another menu
        }
        for (let j = 0; j < bar.count; ++j) {
            const title = bar.itemAt(j) as MenuBarItem
            if (title)
                title.highlighted = false
        }
        if (bar.activeFocus && bar.focusBefore)
            bar.focusBefore.forceActiveFocus()
    }

    Connections {
        target: bar.Window.window
        function onActiveFocusItemChanged() {
            const item = bar.Window.window.activeFocusItem
            if (item && !bar.insideMenus(item))
                bar.focusBefore = item
        }
    }

    Component.onCompleted: {
        for (let i = 0; i < bar.menus.length; ++i)
            bar.menus[i].closed.connect(() => Qt.callLater(bar.letGo))
    }
}
