import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Confabo.Settings
import Confabo.Ui

// The settings form: the API key, kept in the secret store, and the appearance
// preferences, written as they are picked. Its text sizes are fixed: it neither
// zooms nor takes the conversation windows' colour scheme.
Item {
    id: root

    readonly property alias controller: controller

    // A section the app places below the key, or nothing; this module knows no more of it.
    property Component keySection: null

    // "Done" was pressed and the key saved; the window closes.
    signal done()

    // The desktop's font, and the sizes of the text styles drawn from it.
    // Qt 6.4's type descriptions lack Qt.application.font.
    readonly property real bodySize: Qt.application.font.pointSize // qmllint disable
    readonly property real captionSize: bodySize * 0.85

    // The whole form without scrolling, and never narrower than the design.
    implicitWidth: Math.max(400, form.implicitWidth + 48)
    implicitHeight: form.implicitHeight + 48 + 1 + buttonRow.implicitHeight
                    + buttonRow.Layout.topMargin + buttonRow.Layout.bottomMargin

    SettingsController { id: controller }
    // The key is what one comes here for.
    Component.onCompleted: keyField.forceActiveFocus()

    Shortcut {
        sequences: ["Return", "Enter"]
        onActivated: doneButton.clicked()
    }

    // Inline components do not see this file's ids, so each use sets its colour.
    component Headline: Label {
        font.pointSize: Qt.application.font.pointSize * 1.1 // qmllint disable
        font.weight: Font.DemiBold
    }
    component Subheadline: Label {
        font.pointSize: Qt.application.font.pointSize * 0.92 // qmllint disable
    }
    component Divider: Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ScrollView {
            id: scroll
            objectName: "settingsScroll"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            contentHeight: form.implicitHeight + 48
            // The window is sized to show everything; a bar only if a small screen cuts it.
            ScrollBar.vertical.policy: ScrollBar.AsNeeded
            // The style draws the handle in these; the window's defaults barely show on either scheme.
            ScrollBar.vertical.palette.mid: Theme.tertiary
            ScrollBar.vertical.palette.dark: Theme.secondary
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

            ColumnLayout {
                id: form
                x: 24
                y: 24
                width: scroll.availableWidth - 48
                spacing: 20

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 10

                    Headline { text: qsTr("OpenRouter API Key"); color: Theme.primary }

                    // A plain text input in a box of our own: Qt 6.4's TextField gives a
                    // password field no name over AT-SPI, a plain input keeps it.
                    Rectangle {
                        id: keyBox
                        Layout.fillWidth: true
                        implicitWidth: 120
                        implicitHeight: Math.max(26, keyField.implicitHeight + 8)
                        radius: 4
                        color: Theme.fieldBackground
                        border.width: 1
                        border.color: keyField.activeFocus ? Theme.accent : Theme.fieldBorder

                        TextInput {
                            id: keyField
                            objectName: "apiKeyField"
                            property string placeholderText: "sk-or-v1-..."
                            anchors.fill: parent
                            anchors.leftMargin: 8
                            anchors.rightMargin: 8
                            verticalAlignment: TextInput.AlignVCenter
                            Accessible.role: Accessible.EditableText
                            Accessible.name: qsTr("OpenRouter API Key")
                            activeFocusOnTab: true
                            clip: true
                            echoMode: TextInput.Password
                            color: Theme.primary
                            selectionColor: Theme.accent
                            selectedTextColor: Theme.onAccent
                            font.pointSize: root.bodySize
                            text: controller.apiKey
                            onTextChanged: controller.apiKey = text
                            FocusFrame { parent: keyBox; shown: keyField.activeFocus }

                            Text {
                                anchors.fill: parent
                                verticalAlignment: Text.AlignVCenter
                                visible: keyField.text === "" && keyField.preeditText === ""
                                text: keyField.placeholderText
                                font: keyField.font
                                color: Theme.tertiary
                                Accessible.ignored: true
                            }
                        }
                    }

                    Label {
                        objectName: "secretStoreMessage"
                        Layout.fillWidth: true
                        visible: ApiKey.state === ApiKey.NoSecretStore
                        wrapMode: Text.WordWrap
                        font.pointSize: root.captionSize
                        color: Theme.orange
                        text: qsTr("No secret store is running, so the key cannot be stored on this "
                                   + "system. Start gnome-keyring or KWallet (a Secret Service "
                                   + "provider), then open Settings again.")
                    }

                    KeyPageLink {
                        objectName: "keyPageLink"
                        font.pointSize: root.captionSize
                    }
                }

                Divider { color: Theme.separator; visible: root.keySection !== null }

                Loader {
                    objectName: "keySection"
                    Layout.fillWidth: true
                    active: root.keySection !== null
                    visible: active
                    sourceComponent: root.keySection
                }

                Divider { color: Theme.separator }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 14

                    Headline { text: qsTr("Appearance"); color: Theme.primary }

                    ColumnLayout {
                        spacing: 6
                        Subheadline { text: qsTr("Font"); color: Theme.secondary }
                        SegmentedPicker {
                            objectName: "fontPicker"
                            Accessible.name: qsTr("Font")
                            choices: [
                                { text: qsTr("System"), value: "system" },
                                { text: qsTr("Serif"), value: "serif" },
                                { text: qsTr("Monospace"), value: "monospace" }
                            ]
                            value: Preferences.fontChoice
                            onPicked: value => Preferences.fontChoice = value
                        }
                    }

                    ColumnLayout {
                        spacing: 6
                        Subheadline { text: qsTr("Theme"); color: Theme.secondary }
                        SegmentedPicker {
                            objectName: "themePicker"
                            Accessible.name: qsTr("Theme")
                            choices: [
                                { text: qsTr("Dark"), value: "dark" },
                                { text: qsTr("Light"), value: "light" },
                                { text: qsTr("Auto"), value: "auto" }
                            ]
                            value: Preferences.themeChoice
                            onPicked: value => Preferences.themeChoice = value
                        }
                    }

                    ColumnLayout {
                        spacing: 6
                        Subheadline { text: qsTr("Reply formatting"); color: Theme.secondary }
                        SegmentedPicker {
                            objectName: "replyFormattingPicker"
                            Accessible.name: qsTr("Reply formatting")
                            choices: [
                                { text: qsTr("As written"), value: "asWritten" },
                                { text: qsTr("Formatted"), value: "formatted" }
                            ]
                            value: Preferences.replyFormatting
                            onPicked: value => Preferences.replyFormatting = value
                        }
                    }

                    Switch {
                        id: streamSwitch
                        objectName: "streamRepliesSwitch"
                        text: qsTr("Show replies as they are written")
                        Accessible.name: text
                        checked: Preferences.streamReplies
                        onToggled: Preferences.streamReplies = checked
                        palette.windowText: Theme.primary
                        palette.text: Theme.primary
                        leftPadding: 0
                        FocusFrame { shown: streamSwitch.visualFocus; outset: 2 }
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 6
                        Subheadline {
                            objectName: "zoomLabel"
                            color: Theme.secondary
                            text: Preferences.zoomText
                        }
                        Slider {
                            id: zoomSlider
                            objectName: "zoomSlider"
                            Layout.fillWidth: true
                            Accessible.name: qsTr("Zoom")
                            // The zoom commands' range.
                            from: Preferences.fontSizeMinimum
                            to: Preferences.fontSizeMaximum
                            stepSize: Preferences.fontSizeStepSize
                            snapMode: Slider.SnapAlways
                            value: Preferences.fontSize
                            onMoved: Preferences.fontSize = value
                            FocusFrame { shown: zoomSlider.visualFocus; outset: 2 }
                        }
                    }
                }
            }
        }

        Divider { color: Theme.separator }

        RowLayout {
            id: buttonRow
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 16
            Layout.bottomMargin: 16

            Item { Layout.fillWidth: true }
            Button {
                id: doneButton
                objectName: "doneButton"
                text: qsTr("Done")
                highlighted: true
                FocusFrame { shown: doneButton.visualFocus }
                onClicked: {
                    controller.save();
                    root.done();
                }
            }
        }
    }
}
