pragma Singleton
import QtQuick
import Confabo.Settings

// The bots window's text sizes in one place: they follow the font size and zoom
// the person chose, as the conversation window's text does.
QtObject {
    readonly property int title: Math.round(20 * Preferences.uiScale)
    readonly property int heading: Math.round(15 * Preferences.uiScale)
    readonly property int body: Math.round(13 * Preferences.uiScale)
    readonly property int detail: Math.round(12 * Preferences.uiScale)
    readonly property int caption: Math.round(11 * Preferences.uiScale)
}
