import QtQuick
import QtQuick.Controls
import Confabo.Conversation
import Confabo.Ui

// A streamed row's whole blocks as rich text, as a landed message body shows
// them: the same styling, link policy, hover cursor and tip, and selection.
TextEdit {
    id: body

    required property StreamedRow row
    readonly property alias hover: hover

    width: row.width
    readOnly: true
    selectByMouse: true
    // Selecting text here must not take the keyboard from the message field.
    activeFocusOnPress: false
    activeFocusOnTab: false
    textFormat: TextEdit.RichText
    wrapMode: TextEdit.Wrap
    text: MessageText.styled(row.rowRichText, Theme.link, row.lineSpacing, Theme.fieldBackground,
                             Theme.secondary)
    color: row.color
    selectionColor: Theme.tinted(Theme.accent, 0.35)
    selectedTextColor: color
    font: row.bodyFont
    onLinkActivated: link => MessageText.openLink(link)
    function restyle() {
        MessageText.clearLineBreakBackgrounds(textDocument)
        MessageText.setIndentWidth(textDocument, 26 * row.uiScale)
    }
    onTextChanged: restyle()
    Component.onCompleted: restyle()

    TextWidthAhead { target: body }
    HoverHandler {
        id: hover
        cursorShape: body.hoveredLink ? Qt.PointingHandCursor : Qt.IBeamCursor
    }
    // Where a link goes, before it is opened: the shared tip, as the landed rows use.
    ToolTip.text: hoveredLink
    ToolTip.visible: hoveredLink !== ""
    ToolTip.delay: 300
}
