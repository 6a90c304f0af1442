// Pulls the application's QML module (types and views) into test executables.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TovraPlugin)
