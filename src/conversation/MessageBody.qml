import QtQuick
import QtQuick.Controls
import Confabo.Conversation
import Confabo.Ui

// A message's text as rich text, as every message row shows it: read-only,
// selectable with the mouse, links opened by the app's policy with the pointing
// cursor and the tip that says where they go.
TextEdit {
    id: body

    readonly property alias hover: hover

    readOnly: true
    selectByMouse: true
    // Selecting text here must not take the keyboard from the message field.
    activeFocusOnPress: false
    activeFocusOnTab: false
    textFormat: TextEdit.RichText
    wrapMode: TextEdit.Wrap
    selectionColor: Theme.tinted(Theme.accent, 0.35)
    selectedTextColor: color
    onLinkActivated: link => MessageText.openLink(link)

    TextWidthAhead { target: body }
    HoverHandler {
        id: hover
        cursorShape: body.hoveredLink ? Qt.PointingHandCursor : Qt.IBeamCursor
    }
    // Where a link goes, before it is opened: the shared tip, not a popup made for every row.
    ToolTip.text: hoveredLink
    ToolTip.visible: hoveredLink !== ""
    ToolTip.delay: 300
}
