import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Confabo.Bots
import Confabo.Ui

// The model row of the editor in one of three forms: loading, the catalogue
// picker, or a note on why there is no catalogue.
ColumnLayout {
    id: root

    required property Theme theme
    required property BotDetailController controller
    readonly property string mode: controller.isLoadingModels ? "loading"
                                    : controller.availableModels.length > 0 ? "catalogue"
                                    : "unavailable"

    spacing: 0

    RowLayout {
        objectName: "modelLoadingRow"
        visible: root.mode === "loading"
        spacing: 8
        Label { text: qsTr("Model"); font.pixelSize: 13 }
        Item { Layout.fillWidth: true }
        BusyIndicator {
            running: visible
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
            padding: 0
        }
        Text {
            text: qsTr("Loading models...")
            font.pixelSize: 11
            color: root.theme.secondary
        }
    }

    RowLayout {
        visible: root.mode === "catalogue"
        spacing: 8
        Label { text: qsTr("Model"); font.pixelSize: 13 }
        ComboBox {
            id: picker
            objectName: "modelPicker"
            Layout.fillWidth: true
            Accessible.name: qsTr("Model")
            model: root.controller.availableModels
            textRole: "name"
            valueRole: "id"
            // No item stands for a model the catalogue lacks.
            currentIndex: root.controller.currentModelIndex
            displayText: currentIndex < 0 ? "" : currentText
            font.pixelSize: 13
            onActivated: (index) => root.controller.model = valueAt(index)
        }
    }

    RowLayout {
        objectName: "modelUnavailableRow"
        visible: root.mode === "unavailable"
        spacing: 8
        Label { text: qsTr("Model"); font.pixelSize: 13 }
        Item { Layout.fillWidth: true }
        Text {
            objectName: "modelNote"
            Layout.maximumWidth: root.width * 0.7
            horizontalAlignment: Text.AlignRight
            elide: Text.ElideRight
            maximumLineCount: 3
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: root.controller.modelError !== "" ? root.controller.modelError
                                                    : qsTr("Set API key in Settings")
            font.pixelSize: 11
            color: root.theme.secondary
        }
    }
}
