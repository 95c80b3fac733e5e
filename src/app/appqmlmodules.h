#pragma once

#include <QtQml/qqmlextensionplugin.h>

// Every QML module of the app, linked in statically: included once by each program
// that builds the app's windows (the app itself, its window tests and screenshots).
Q_IMPORT_QML_PLUGIN(Confabo_AppPlugin)
Q_IMPORT_QML_PLUGIN(Confabo_BotsPlugin)
Q_IMPORT_QML_PLUGIN(Confabo_ConversationPlugin)
Q_IMPORT_QML_PLUGIN(Confabo_DocumentPlugin)
Q_IMPORT_QML_PLUGIN(Confabo_OpenRouterPlugin)
Q_IMPORT_QML_PLUGIN(Confabo_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Confabo_UiPlugin)
