import QtQuick

// One row of a streamed reply, shown as written until its view formats it:
// then it holds the formatted view (rich text or a code block) in place of its
// own text. A row that only passes through the view on its way up is laid out
// once, plain.
Text {
    id: row

    required property string rowText
    required property string rowRichText
    required property bool rowIsCode
    required property string rowCode
    required property string rowLanguage
    required property int index

    property font bodyFont
    property font codeFont
    property real lineSpacing: 0
    property real uiScale: 1
    readonly property bool formattable: rowIsCode || rowRichText !== ""
    // Set once by the view, when the row is closed and has stayed in sight.
    property Item formattedItem: null
    readonly property bool formatted: formattedItem !== null
    // The view's tick when the row was last shown or closed.
    property int shownSince: 0
    // Code as written: a closed code row, or the open one that begins with a fence.
    readonly property bool showsCode: rowIsCode || rowText.startsWith("```")
                                      || rowText.startsWith("~~~")

    // Never zero: rich text that grows from a zero height is laid out twice.
    height: formattedItem ? formattedItem.height : Math.max(1, implicitHeight)
    text: formatted ? "" : rowText
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    font: showsCode ? codeFont : bodyFont
}
