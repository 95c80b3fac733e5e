import QtQuick
import QtQuick.Controls
import Confabo.App
import Confabo.Settings
import Confabo.Ui

// One row of Find in Conversations' results: a file's heading (name, folder,
// date), a match with its message's role, how many more the file holds, or why
// the file could not be read.
Rectangle {
    id: root

    required property int index
    required property int kind
    required property string fileName
    required property string folder
    required property string date
    required property string messageRole
    required property string context
    required property string detail
    property bool current: false
    property bool keyboardCurrent: false
    readonly property real uiScale: Preferences.uiScale
    readonly property bool isHit: kind === ConversationSearchModel.HitRow

    signal chosen(int row)
    signal opened(int row)

    implicitHeight: (kind === ConversationSearchModel.FileRow ? 30 : 24) * uiScale
                    + (kind === ConversationSearchModel.HitRow ? contextText.implicitHeight - 14 * uiScale : 0)
    color: current ? Theme.tinted(Theme.accent, 0.18) : "transparent"
    border.width: keyboardCurrent ? Math.max(1, Math.round(2 * uiScale)) : 0
    border.color: Theme.accent

    Accessible.role: Accessible.ListItem
    Accessible.name: kind === ConversationSearchModel.FileRow ? qsTr("%1 in %2, %3").arg(fileName).arg(folder).arg(date)
        : isHit ? qsTr("%1: %2").arg(roleLabel.text).arg(contextText.text.replace(/<[^>]*>/g, ""))
        : detail

    // A file's heading.
    Row {
        visible: root.kind === ConversationSearchModel.FileRow
        anchors.left: parent.left
        anchors.right: dateLabel.left
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 4 * root.uiScale
        anchors.leftMargin: 8 * root.uiScale
        spacing: 8 * root.uiScale
        clip: true
        Label {
            text: root.fileName
            textFormat: Text.PlainText
            font.bold: true
            font.pixelSize: 14 * root.uiScale
            color: Theme.primary
        }
        Label {
            anchors.baseline: parent.children[0].baseline
            text: root.folder
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            font.pixelSize: 12 * root.uiScale
            color: Theme.secondary
        }
    }
    Label {
        id: dateLabel
        visible: root.kind === ConversationSearchModel.FileRow
        anchors.right: parent.right
        anchors.rightMargin: 8 * root.uiScale
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 4 * root.uiScale
        text: root.date
        font.pixelSize: 12 * root.uiScale
        color: Theme.secondary
    }

    // A match: its message's role, and the text around it with the match in bold.
    Label {
        id: roleLabel
        visible: root.isHit
        x: 24 * root.uiScale
        y: 5 * root.uiScale
        width: 80 * root.uiScale
        text: root.messageRole === "Error" ? qsTr("Error")
            : root.messageRole === "User" ? qsTr("User") : qsTr("Assistant")
        font.pixelSize: 12 * root.uiScale
        font.weight: Font.DemiBold
        color: root.messageRole === "Error" ? Theme.red : Theme.secondary
    }
    Text {
        id: contextText
        visible: root.isHit
        anchors.left: roleLabel.right
        anchors.right: parent.right
        anchors.rightMargin: 8 * root.uiScale
        y: 4 * root.uiScale
        text: root.context
        textFormat: Text.StyledText
        wrapMode: Text.Wrap
        maximumLineCount: 3
        elide: Text.ElideRight
        font.pixelSize: 13 * root.uiScale
        color: root.messageRole === "Error" ? Theme.red : Theme.primary
    }

    // How many more matches, or why the file could not be read.
    Label {
        visible: root.kind === ConversationSearchModel.MoreRow || root.kind === ConversationSearchModel.ProblemRow
        x: 24 * root.uiScale
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - x - 8 * root.uiScale
        elide: Text.ElideRight
        text: root.detail
        textFormat: Text.PlainText
        font.pixelSize: 12 * root.uiScale
        font.italic: root.kind === ConversationSearchModel.MoreRow
        color: root.kind === ConversationSearchModel.ProblemRow ? Theme.red : Theme.secondary
    }

    TapHandler {
        enabled: root.isHit
        onTapped: root.chosen(root.index)
        onDoubleTapped: root.opened(root.index)
    }
}
