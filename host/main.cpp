#include "host/app_delegate.h"
#include "host/main_flutter_window.h"

#include <QGuiApplication>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  AppDelegate delegate(app);
  auto window = MainFlutterWindow::fromInterfaceFile(QStringLiteral(":/host/main_window.json"));
  if (!window) return 1;
  window->show();
  return app.exec();
}
