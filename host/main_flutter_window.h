#pragma once

#include "platform/embedder/view_controller.h"

#include <QQuickWindow>

#include <memory>

// The one main window, built from the main interface file; it hosts the view
// controller and keeps the frame the interface file gave it.
class MainFlutterWindow : public QQuickWindow {
  Q_OBJECT
 public:
  static std::unique_ptr<MainFlutterWindow> fromInterfaceFile(const QString& path);

  tovra::embedder::ViewController* viewController() const { return controller_; }

 private:
  MainFlutterWindow() = default;
  void awakeFromNib();

  tovra::embedder::ViewController* controller_ = nullptr;
};
