import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Confabo.Document
import Confabo.Ui

// What happened to the window's file outside the app, and the choices it leaves.
Rectangle {
    id: root

    required property DocumentSession session

    signal saveAsRequested()

    readonly property int notice: session.fileNotice
    // Only a reload after another program's change is news, not a warning.
    readonly property bool quiet: notice === DocumentSession.Reloaded

    visible: notice !== DocumentSession.NoNotice
    implicitHeight: visible ? row.implicitHeight + 12 : 0
    color: quiet ? Theme.panelBackground : Theme.tinted(Theme.orange, 0.2)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        spacing: 8

        Label {
            objectName: "fileNoticeText"
            Layout.fillWidth: true
            text: root.session.fileNoticeText
            wrapMode: Text.Wrap
            color: Theme.primary
        }
        Button {
            objectName: "reloadButton"
            visible: root.notice === DocumentSession.ChangedOnDisk
            text: qsTr("Reload")
            onClicked: root.session.reloadFromDisk()
        }
        Button {
            objectName: "keepMineButton"
            visible: root.notice === DocumentSession.ChangedOnDisk
            text: qsTr("Keep Mine")
            onClicked: root.session.keepMine()
        }
        Button {
            visible: root.notice === DocumentSession.Deleted
            text: qsTr("Save")
            onClicked: root.session.save()
        }
        Button {
            visible: root.notice === DocumentSession.OpenedAsText
            text: qsTr("Save As...")
            onClicked: root.saveAsRequested()
        }
        Button {
            visible: root.quiet
            text: qsTr("OK")
            onClicked: root.session.dismissNotice()
        }
    }
}
