#pragma once
// Hosts the application's views in a window: owns the QML engine, the messenger
// between the application and the native plug-ins and the plug-in registry; loads
// the application-logic library and runs its entry point once installed in a window.

#include "platform/embedder/app_host.h"
#include "platform/embedder/plugin_registry.h"

#include <QLibrary>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

namespace tovra::channels {
class MessengerPair;
}

namespace tovra::embedder {

class ViewController : public QObject, public AppHost {
  Q_OBJECT
 public:
  // Loads the application logic from the app_logic library: in the private library
  // folder of an installed tree, else beside the executable.
  explicit ViewController(QObject* parent = nullptr);
  // Runs an entry point that is already in the process (tests, tools).
  explicit ViewController(AppEntryPoint entry, QObject* parent = nullptr);
  ~ViewController() override;

  PluginRegistry& registry() { return *registry_; }

  // Makes the controller's view the window's content; the window keeps its frame. The
  // application's entry point runs on the next turn of the event loop, after the host
  // has registered its plug-ins.
  void installInto(QQuickWindow* window);

  QQmlEngine* engine() override { return engine_.get(); }
  channels::BinaryMessenger* messenger() override;
  channels::BinaryMessenger* pluginMessenger();
  bool runApp(const QUrl& rootView) override;

  QQuickItem* rootItem() const { return root_; }

  // Where the default constructor loads the application logic from.
  static QString appLogicLibraryPath();
  QQuickWindow* window() const { return window_; }

 signals:
  void appStarted();
  void appFailed(const QString& reason);

 private slots:
  void syncTitle();

 private:
  void start();
  void fitRoot();

  AppEntryPoint entry_ = nullptr;
  QLibrary library_;
  std::unique_ptr<channels::MessengerPair> messengers_;
  std::unique_ptr<PluginRegistry> registry_;
  std::unique_ptr<QQmlEngine> engine_;
  QPointer<QQuickWindow> window_;
  QPointer<QQuickItem> root_;
};

}  // namespace tovra::embedder
