/*
 * Builds the main window by loading an interface description, applying it to a fresh window, and
 * then letting awakeFromNib install the view controller and register the plug-ins with that
 * controller's registry.
 */
#include "host/main_flutter_window.h"

#include "host/generated_plugin_registrant.h"
#include "platform/embedder/views_log.h"
#include "platform/embedder/window_description.h"

std::unique_ptr<MainFlutterWindow> MainFlutterWindow::fromInterfaceFile(const QString& path) {
  QString error;
  const auto description = tovra::embedder::WindowDescription::load(path, &error);
  // A description that fails to load is only logged, and the caller gets null.
  if (!description) {
    qCWarning(tovra::lcViews).noquote() << error;
    return nullptr;
  }
  std::unique_ptr<MainFlutterWindow> window(new MainFlutterWindow());
  description->applyTo(*window);
  window->awakeFromNib();
  return window;
}

void MainFlutterWindow::awakeFromNib() {
  controller_ = new tovra::embedder::ViewController(this);
  // The frame is read before installInto and set again after it, so the geometry the description
  // applied stays in force.
  const QRect frame = geometry();
  controller_->installInto(this);
  setGeometry(frame);
  requestUpdate();
  RegisterGeneratedPlugins(&controller_->registry());
}
