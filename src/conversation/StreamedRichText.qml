import QtQuick
import Confabo.Conversation
import Confabo.Ui

// A streamed row's whole blocks as rich text, as a landed message body shows
// them: the same styling, link policy, hover cursor and tip, and selection.
MessageBody {
    required property StreamedRow row

    width: row.width
    text: MessageText.styled(row.rowRichText, Theme.link, row.lineSpacing, Theme.fieldBackground,
                             Theme.secondary)
    color: row.color
    font: row.bodyFont
    function restyle() {
        MessageText.clearLineBreakBackgrounds(textDocument)
        MessageText.setIndentWidth(textDocument, 26 * row.uiScale)
    }
    onTextChanged: restyle()
    Component.onCompleted: restyle()
}
