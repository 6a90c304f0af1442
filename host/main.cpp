#include "host/app_delegate.h"
#include "host/application_identity.h"
#include "host/main_flutter_window.h"
#include "platform/embedder/quit_signals.h"

#include <QGuiApplication>

int main(int argc, char** argv) {
  tovra::host::applyApplicationIdentity();
  QGuiApplication app(argc, argv);
  AppDelegate delegate(app);
  // A logout or Ctrl+C quits as closing the window does: a running recording is
  // finished, not cut off.
  tovra::embedder::QuitOnSignals quitOnSignals;
  tovra::host::moveLegacyUserFiles();
  auto window = MainFlutterWindow::fromInterfaceFile(QStringLiteral(":/host/main_window.json"));
  if (!window) return 1;
  tovra::host::applyWindowClass(*window);
  window->show();
  return app.exec();
}
