import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Confabo.Bots
import Confabo.Ui

// The editor of one library bot: every edit goes straight into the library.
// Duplicate and delete are the bots window's to carry out.
Item {
    id: root

    property string botId
    property bool canDelete: true
    property alias library: controller.library
    readonly property alias controller: controller

    signal duplicateRequested()
    signal deleteRequested()

    clip: true

    BotDetailController {
        id: controller
        botId: root.botId
    }

    // Once per showing; a new selection keeps what was loaded.
    Component.onCompleted: controller.loadModels()

    // The form scrolls; the row of actions stays on screen below it, whatever
    // the window's height and the desktop's font size.
    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ScrollView {
            id: scroll
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth

            ColumnLayout {
                width: scroll.availableWidth - 40
                x: 20
                spacing: 18

                Item { implicitHeight: 2 }
                FormSection {
                    title: qsTr("General")
                    Layout.fillWidth: true

                    RowLayout {
                        spacing: 8
                        Label { text: qsTr("Name"); font.pixelSize: BotsText.body }
                        TextField {
                            id: nameField
                            objectName: "nameField"
                            Layout.fillWidth: true
                            Accessible.name: qsTr("Name")
                            font.pixelSize: BotsText.body
                            text: controller.name
                            onTextEdited: controller.name = text
                            FocusFrame { shown: nameField.activeFocus; outset: 2 }
                        }
                    }
                    FormSeparator {}
                    ModelRow {
                        objectName: "modelRow"
                        Layout.fillWidth: true
                        controller: controller
                    }
                }

                FormSection {
                    objectName: "modelInfoSection"
                    visible: controller.hasCurrentModelInfo
                    title: qsTr("Model Info")
                    Layout.fillWidth: true

                    LabeledValue {
                        objectName: "contextValue"
                        label: qsTr("Context")
                        value: controller.currentModelInfo.formattedContextLength
                    }
                    FormSeparator {}
                    LabeledValue {
                        objectName: "inputPriceValue"
                        label: qsTr("Input price")
                        value: qsTr("%1 / 1M tokens").arg(controller.currentModelInfo.formattedPromptPrice)
                    }
                    FormSeparator {}
                    LabeledValue {
                        objectName: "outputPriceValue"
                        label: qsTr("Output price")
                        value: qsTr("%1 / 1M tokens").arg(controller.currentModelInfo.formattedCompletionPrice)
                    }
                }

                FormSection {
                    id: promptSection
                    title: qsTr("System Prompt")
                    Layout.fillWidth: true

                    // The box takes the height the form leaves free and scrolls within
                    // itself, so the caret stays in view however long the prompt.
                    ScrollView {
                        id: promptScroll
                        objectName: "systemPromptScroll"
                        Layout.fillWidth: true
                        // Below the box: the panel's margins, the form's spacing and its end.
                        Layout.preferredHeight: Math.max(120, scroll.availableHeight - promptSection.y
                                                         - promptSection.rowsTop - 32)
                        contentWidth: availableWidth
                        // The frame stays put while the text scrolls inside it.
                        background: Rectangle {
                            radius: 4
                            color: Theme.fieldBackground
                            border.width: 1
                            border.color: Theme.fieldBorder
                        }

                        TextArea {
                            id: promptArea
                            objectName: "systemPromptArea"
                            Accessible.name: qsTr("System Prompt")
                            wrapMode: TextEdit.Wrap
                            padding: 8
                            background: null
                            font.family: "monospace"
                            font.pixelSize: BotsText.body
                            text: controller.systemPrompt
                            // Only the user's edits are written back, not the binding's own updates.
                            onTextChanged: if (text !== controller.systemPrompt) controller.systemPrompt = text
                            // Tab moves on, as everywhere else in the window, rather than typing a tab.
                            Keys.onTabPressed: promptArea.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                            Keys.onBacktabPressed: promptArea.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                            // The field's ring, drawn around the box so that it stays put
                            // while the text scrolls.
                            FocusFrame {
                                parent: promptScroll
                                shown: promptArea.activeFocus
                                outset: 2
                            }
                        }
                    }
                }
                Item { implicitHeight: 2 }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 12
            Layout.bottomMargin: 16
            spacing: 8
            Button {
                id: duplicateButton
                objectName: "duplicateButton"
                text: qsTr("Duplicate")
                onClicked: root.duplicateRequested()
                FocusFrame { shown: duplicateButton.visualFocus }
            }
            Button {
                id: exportButton
                objectName: "exportButton"
                text: qsTr("Export to Clipboard")
                onClicked: controller.exportToClipboard()
                FocusFrame { shown: exportButton.visualFocus }
            }
            Item { Layout.fillWidth: true }
            Button {
                id: deleteButton
                objectName: "deleteButton"
                text: qsTr("Delete")
                enabled: root.canDelete
                opacity: enabled ? 1 : 0.45
                palette.buttonText: Theme.red
                onClicked: root.deleteRequested()
                FocusFrame { shown: deleteButton.visualFocus }
            }
        }
    }

    // The toast sits at the bottom of the form, above the row of actions, so that
    // it never covers the button that called it up.
    Item {
        x: scroll.x
        y: scroll.y
        width: scroll.width
        height: scroll.height
        clip: true

        Toast {
            objectName: "toast"
            message: controller.toastMessage
        }
    }
}
