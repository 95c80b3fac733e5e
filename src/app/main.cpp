#include "confaboapp.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Confabo_AppPlugin)
Q_IMPORT_QML_PLUGIN(Confabo_BotsPlugin)
Q_IMPORT_QML_PLUGIN(Confabo_ConversationPlugin)
Q_IMPORT_QML_PLUGIN(Confabo_DocumentPlugin)
Q_IMPORT_QML_PLUGIN(Confabo_OpenRouterPlugin)
Q_IMPORT_QML_PLUGIN(Confabo_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Confabo_UiPlugin)

int main(int argc, char *argv[])
{
    return ConfaboApp::run(argc, argv);
}
