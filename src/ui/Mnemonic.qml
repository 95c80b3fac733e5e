pragma Singleton
import QtQml

// Qt reads "&" in a menu or item text as a mnemonic marker: "&File" underlines F,
// "&&" draws "&".
QtObject {
    // A name shown as it is, not as markers.
    function literal(text: string): string { return text.replace(/&/g, "&&") }
    // What a screen reader reads for a text with markers.
    function plain(text: string): string { return text.replace(/&(.)/g, "$1") }
}
