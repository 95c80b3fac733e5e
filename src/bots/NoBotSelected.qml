import QtQuick
import Confabo.Bots
import Confabo.Ui

// The detail column while no bot is selected.
Item {
    id: root


    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 360)
        spacing: 8

        SymbolImage {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 44
            height: 44
            name: "sparkle"
            color: Theme.secondary
        }
        Item { width: 1; height: 4 }
        Text {
            objectName: "placeholderTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("No Bot Selected")
            font.pixelSize: BotsText.title
            font.bold: true
            color: Theme.primary
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: qsTr("Select a bot or create a new one.")
            font.pixelSize: BotsText.body
            color: Theme.secondary
        }
    }
}
