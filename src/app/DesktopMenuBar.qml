import QtQuick
import QtQuick.Controls
import Confabo.App
import Confabo.Ui

// A menu bar that lets go once its menus close: Escape (or a click elsewhere)
// leaves no title highlighted and gives the keyboard back to what had it.
// Its menus' entries are made once the window's first frame is on screen, since
// they cost that frame more than the rest of the window; a key shown beside an
// entry belongs to an action made with the bar, so that none is lost meanwhile.
MenuBar {
    id: bar

    // Every menu's entries are in it.
    readonly property bool menusMade: made.value

    // Screen readers read titles without their mnemonic markers.
    delegate: MenuBarItem { Accessible.name: Mnemonic.plain(text) }

    QtObject {
        id: made
        property bool value: false
    }

    FirstFrame {
        window: bar.Window.window
        onShownChanged: bar.makeEntries()
    }

    // Each menu of the bar (and each submenu) gives its entries as a component.
    function makeEntries() {
        if (made.value)
            return
        for (let i = 0; i < bar.menus.length; ++i) {
            const menu = bar.menus[i]
            bar.fill(menu)
            // Opened as the window appeared (Alt and the title's letter): the
            // keyboard gets its first entry now that there is one.
            if (menu.opened)
                bar.takeKeyboard(menu)
        }
        made.value = true
    }

    function fill(menu) {
        const entries = menu["entries"] as Component
        const list = entries ? entries.createObject(menu) as MenuEntries : null
        if (!list)
            return
        const leftOut = Array.from(list.leftOut)
        for (let i = 0; i < list.entries.length; ++i) {
            const entry = list.entries[i]
            if (leftOut.includes(entry))
                continue
            if (entry as Menu) {
                menu.addMenu(entry as Menu)
                bar.fill(entry as Menu)
                MenuKeyboard.attach(entry)
            } else if (entry as Action) {
                menu.addAction(entry as Action)
            } else if (entry as Item) {
                menu.addItem(entry as Item)
            }
        }
    }

    function attach(menu) {
        MenuKeyboard.attach(menu)
        menu.closed.connect(() => Qt.callLater(bar.letGo))
        // "opened" names both a signal and a property of a menu; the property wins.
        menu.openedChanged.connect(() => {
            if (menu.opened)
                bar.takeKeyboard(menu)
        })
    }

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
        const item = bar.Window.window ? bar.Window.window.activeFocusItem : null
        if (bar.focusBefore && (!item || bar.insideMenus(item)))
            bar.focusBefore.forceActiveFocus()
    }

    // What the Edit commands act on: the item that has the keyboard, or had it
    // before a menu took it.
    function editTarget() {
        const item = bar.Window.window ? bar.Window.window.activeFocusItem : null
        return item && bar.insideMenus(item) ? bar.focusBefore : item
    }
    function edit(command) {
        const item = bar.editTarget()
        if (item && typeof item[command] === "function")
            item[command]()
    }

    Connections {
        target: bar.Window.window
        function onActiveFocusItemChanged() {
            const item = bar.Window.window.activeFocusItem
            if (item && !bar.insideMenus(item))
                bar.focusBefore = item
        }
    }

    // A menu takes the keyboard when it opens, so Up, Down and Return work in it;
    // opened from the keyboard (Alt and a title's letter) its first entry is
    // highlighted too, as a pointer over its title would not want.
    function takeKeyboard(menu) {
        menu.forceActiveFocus()
        for (let j = 0; j < bar.count; ++j) {
            const title = bar.itemAt(j) as MenuBarItem
            if (title && title.hovered)
                return
        }
        if (menu.currentIndex < 0)
            MenuKeyboard.highlightFirst(menu)
    }

    // F10 opens the first menu from the keyboard, as in the desktop's other apps.
    Shortcut {
        sequence: "F10"
        onActivated: {
            const title = bar.itemAt(0) as MenuBarItem
            if (title && !title.menu.visible)
                title.triggered()
        }
    }

    Component.onCompleted: {
        for (let i = 0; i < bar.menus.length; ++i)
            bar.attach(bar.menus[i])
    }
}
