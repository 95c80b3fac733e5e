import QtQuick
import QtQuick.Controls

// File: the app's commands, and Save, Save As and Export in a window that shows a document.
Menu {
    id: fileMenu

    required property AppCommands commands
    // Save, Save As and Export, for a window that shows a document: made with the
    // bar rather than with the entries, so that their keys work from the start.
    property Action saveAction: null
    property Action saveAsAction: null
    property Action exportAction: null

    title: qsTr("&File")
    delegate: AppMenuItem {}

    // Qt 6.4's qmllint cannot follow ids into a component (6.5 adds ComponentBehavior).
    // qmllint disable unqualified
    readonly property Component entries: Component {
        MenuEntries {
            id: fileEntries
            AppMenuItem { action: fileMenu.commands.newDocument }
            AppMenuItem { action: fileMenu.commands.open }
            RecentMenu {}
            MenuSeparator {}
            AppMenuItem {
                id: saveItem
                action: fileMenu.saveAction
            }
            AppMenuItem {
                id: saveAsItem
                action: fileMenu.saveAsAction
            }
            AppMenuItem {
                id: exportItem
                action: fileMenu.exportAction
            }
            MenuSeparator { id: saveSeparator }
            AppMenuItem { action: fileMenu.commands.close }
            AppMenuItem { action: fileMenu.commands.settings }
            MenuSeparator {}
            AppMenuItem { action: fileMenu.commands.quit }

            // A window without a document has no Save or Export entries.
            Component.onCompleted: {
                if (!fileMenu.saveAction)
                    fileEntries.leftOut = [saveItem, saveAsItem, exportItem, saveSeparator]
            }
        }
    }
    // qmllint enable unqualified
}
