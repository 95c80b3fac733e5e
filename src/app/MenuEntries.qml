import QtQml

// A menu's entries in the order shown, made apart from their menu: the bar moves
// them into it once the window's first frame is on screen (DesktopMenuBar).
QtObject {
    default property list<QtObject> entries
    // Entries this window does not offer: made all the same, never shown.
    property list<QtObject> leftOut
}
