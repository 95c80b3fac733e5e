import QtQuick
import QtQuick.Controls
import Confabo.Bots
import Confabo.Ui

// The model row of the editor in one of four forms: loading, the catalogue
// picker, the bot's model with Retry when the catalogue failed to load, or a
// note on why there is no catalogue. Anchored rather than laid
// out, so that switching forms never leaves stale positions behind. A bot whose
// model the catalogue lacks keeps it: the picker shows its identifier, with a
// note below, until the person picks another.
Item {
    id: root

    required property BotDetailController controller
    readonly property string mode: controller.isLoadingModels ? "loading"
                                   : controller.availableModels.length > 0 ? "catalogue"
                                   : controller.modelLoadFailed ? "failed"
                                   : "unavailable"

    implicitWidth: 300
    implicitHeight: line.height + (unlisted.visible ? unlisted.implicitHeight + 4 : 0)

    Item {
        id: line
        width: parent.width
        height: Math.max(28, picker.visible ? picker.implicitHeight : 0,
                         note.visible ? note.implicitHeight : 0)

        Label {
            id: label
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Model")
            font.pixelSize: BotsText.body
        }
        ComboBox {
            id: picker
            objectName: "modelPicker"
            visible: root.mode === "catalogue"
            anchors.left: label.right
            anchors.leftMargin: 8
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            Accessible.name: qsTr("Model")
            Accessible.description: unlisted.visible ? unlisted.text : ""
            model: root.controller.availableModels
            textRole: "name"
            valueRole: "id"
            // No item stands for a model the catalogue lacks: the bot's own identifier shows.
            currentIndex: root.controller.currentModelIndex
            displayText: currentIndex >= 0 ? currentText
                         : root.controller.model !== "" ? root.controller.model
                         : qsTr("Choose a model")
            font.pixelSize: BotsText.body
            onActivated: (index) => root.controller.model = valueAt(index)
            FocusFrame { shown: picker.visualFocus }

            // Letters typed in a row pick the first model whose name starts with all
            // of them, not only with the last one.
            property string typed: ""
            Timer {
                id: typedReset
                interval: 1000
                onTriggered: picker.typed = ""
            }
            Keys.onPressed: (event) => {
                const letter = event.text
                const modified = event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier)
                // Space opens the list, unless it goes on a name being typed.
                if (letter.length !== 1 || modified || letter < " " || (letter === " " && picker.typed === ""))
                    return
                event.accepted = true
                picker.typed += letter
                typedReset.restart()
                const index = root.controller.modelIndexWithPrefix(picker.typed)
                if (index < 0)
                    return
                if (picker.popup.visible)
                    ListHighlight.moveTo(picker, index)
                else if (index !== picker.currentIndex)
                    root.controller.model = picker.valueAt(index)
            }
            // The control opens its list when Space is let go.
            Keys.onReleased: (event) => {
                if (event.key === Qt.Key_Space && picker.typed !== "")
                    event.accepted = true
            }
            // The style's rows read "&" in a name as a mnemonic marker ("Free & Easy"
            // showed as "Free _Easy"); a model's name is shown as it is.
            // Qt 6.4's qmllint cannot follow ids into a component (6.5 adds ComponentBehavior).
            // qmllint disable unqualified
            delegate: ItemDelegate {
                id: modelEntry
                required property int index
                required property var modelData
                width: ListView.view ? ListView.view.width : implicitWidth
                text: Mnemonic.literal(picker.textAt(index))
                font: picker.font
                highlighted: picker.highlightedIndex === index
                hoverEnabled: picker.hoverEnabled
                Accessible.name: picker.textAt(index)
                Accessible.description: modelData.details
                contentItem: Column {
                    Text {
                        width: parent.width
                        text: modelEntry.modelData.name
                        textFormat: Text.PlainText
                        font: modelEntry.font
                        elide: Text.ElideRight
                        color: modelEntry.highlighted ? Theme.onAccent : Theme.primary
                    }
                    Text {
                        objectName: "modelDetails"
                        width: parent.width
                        text: modelEntry.modelData.details
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        elide: Text.ElideRight
                        color: modelEntry.highlighted ? Theme.onAccent : Theme.secondary
                    }
                }
            }
            // qmllint enable unqualified
        }
        Row {
            objectName: "modelLoading"
            visible: root.mode === "loading"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            BusyIndicator {
                anchors.verticalCenter: parent.verticalCenter
                running: parent.visible
                width: 16
                height: 16
                padding: 0
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Loading models...")
                font.pixelSize: BotsText.caption
                color: Theme.secondary
            }
        }
        // The bot's model stays in view while its catalogue cannot be had.
        Text {
            id: failedModel
            objectName: "modelKept"
            visible: root.mode === "failed"
            anchors.left: label.right
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, root.width / 2 - label.width)
            elide: Text.ElideRight
            textFormat: Text.PlainText
            text: root.controller.model !== "" ? root.controller.model : qsTr("No model")
            font.pixelSize: 13
            color: Theme.primary
        }
        Button {
            id: retry
            objectName: "modelRetry"
            visible: root.mode === "failed"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Retry")
            font.pixelSize: 12
            onClicked: root.controller.loadModels()
        }
        Text {
            id: note
            objectName: "modelNote"
            visible: root.mode === "unavailable" || root.mode === "failed"
            anchors.right: retry.visible ? retry.left : parent.right
            anchors.rightMargin: retry.visible ? 8 : 0
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, root.width - label.width - 24
                            - (failedModel.visible ? failedModel.width + retry.width + 16 : 0))
            horizontalAlignment: Text.AlignRight
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            textFormat: Text.PlainText
            text: root.controller.modelNote
            font.pixelSize: BotsText.caption
            color: Theme.secondary
        }
    }
    Text {
        id: unlisted
        objectName: "modelUnlistedNote"
        visible: root.mode === "catalogue" && root.controller.modelUnlisted
        anchors.top: line.bottom
        anchors.topMargin: 4
        anchors.left: parent.left
        anchors.leftMargin: picker.x
        anchors.right: parent.right
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: qsTr("not offered with zero data retention")
        font.pixelSize: BotsText.caption
        color: Theme.orange
    }
}
