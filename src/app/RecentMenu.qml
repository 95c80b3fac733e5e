import QtQuick
import QtQuick.Controls
import Confabo.App
import Confabo.Ui

// File > Open Recent: the files opened last, newest first.
Menu {
    id: recentMenu

    title: qsTr("Open &Recent")
    enabled: App.recentFiles.length > 0
    delegate: AppMenuItem {}

    Instantiator {
        model: App.recentFiles
        delegate: MenuItem {
            required property string modelData
            readonly property string fileName: modelData.substring(modelData.lastIndexOf("/") + 1)
            text: Mnemonic.literal(fileName)
            Accessible.name: fileName
            // Opening reorders the list, which rebuilds these entries before the
            // menu would close itself, so the whole chain is closed first.
            // Qt 6.4's linter cannot follow ids into a component.
            // qmllint disable unqualified
            onTriggered: {
                recentMenu.dismiss()
                App.openFiles([modelData])
            }
            // qmllint enable unqualified
        }
        onObjectAdded: (index, object) => recentMenu.insertItem(index, object)
        onObjectRemoved: (index, object) => recentMenu.removeItem(object)
    }
    MenuSeparator {}
    // Emptying the list leaves the menus open too, unless closed first.
    Action {
        text: qsTr("&Clear Menu")
        onTriggered: {
            recentMenu.dismiss()
            App.clearRecentFiles()
        }
    }
}
