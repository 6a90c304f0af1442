// The one symbol app_logic exports (exports.map makes every other one local): the
// embedder resolves it after loading the library.
#include "app/main.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TovraPlugin)

extern "C" __attribute__((visibility("default"))) void tovra_app_logic_main(tovra::embedder::AppHost* host) {
  tovra::app::main(*host);
}
