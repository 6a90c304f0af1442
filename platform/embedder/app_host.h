#pragma once
// What the embedder offers the application-logic library when it runs its entry
// point: the QML engine that hosts the views, the application end of the messenger
// to the native plug-ins, and the call that puts the root view into the window.

#include "platform/channels/binary_messenger.h"

#include <QUrl>

class QQmlEngine;

namespace tovra::embedder {

class AppHost {
 public:
  virtual ~AppHost() = default;
  virtual QQmlEngine* engine() = 0;
  virtual channels::BinaryMessenger* messenger() = 0;
  // Creates the root view from a QML file of the application and makes it the window's
  // content, sized to it and giving it its title. Returns false when it cannot; the
  // reason is logged as a warning in "tovra.views" and the earlier root view, if any,
  // stays.
  virtual bool runApp(const QUrl& rootView) = 0;
};

// The one symbol app_logic exports (app/exports.map); the embedder resolves it after
// loading the library.
using AppEntryPoint = void (*)(AppHost* host);
inline constexpr char kAppEntryPointSymbol[] = "tovra_app_logic_main";

}  // namespace tovra::embedder
