import QtQuick
import QtQuick.Controls
import Confabo.App
import Confabo.Document
import Confabo.Ui

// Bots: the library's bots, choosing one makes it the active bot of this
// window's conversation (none in the bots and settings windows), and the bots window.
Menu {
    id: botsMenu

    required property AppCommands commands
    property DocumentSession session: null
    property var botItems: []

    title: qsTr("&Bots")
    delegate: AppMenuItem {}
    // Built afresh each time it opens, from the library as saved.
    onAboutToShow: botsMenu.botItems = App.libraryBotsForMenu()

    // Qt 6.4's qmllint cannot follow ids into a component (6.5 adds ComponentBehavior).
    // qmllint disable unqualified
    readonly property Component entries: Component {
        MenuEntries {
            Instantiator {
                model: botsMenu.botItems
                delegate: MenuItem {
                    required property var modelData
                    text: Mnemonic.literal(modelData.name)
                    Accessible.name: modelData.name
                    onTriggered: {
                        if (botsMenu.session)
                            botsMenu.session.document.activeBotId = modelData.botId
                    }
                }
                onObjectAdded: (index, object) => botsMenu.insertItem(index, object)
                onObjectRemoved: (index, object) => botsMenu.removeItem(object)
            }
            MenuSeparator { visible: botsMenu.botItems.length > 0; height: visible ? implicitHeight : 0 }
            AppMenuItem { action: botsMenu.commands.manageBots }
        }
    }
    // qmllint enable unqualified
}
