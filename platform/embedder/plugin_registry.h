#pragma once
// Keeps the native plug-ins of one view: a registrar per plug-in key, handed out in
// the order asked, each giving its plug-in the plug-in end of the messenger.

#include "platform/embedder/plugin_registrar.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace tovra::embedder {

class PluginRegistry {
 public:
  explicit PluginRegistry(channels::BinaryMessenger* pluginMessenger);
  ~PluginRegistry();
  PluginRegistry(const PluginRegistry&) = delete;
  PluginRegistry& operator=(const PluginRegistry&) = delete;

  // The registrar for key; the same one when asked again.
  PluginRegistrar* registrarForPlugin(const QString& key);

  // Keys in the order their registrars were first asked for.
  QStringList registrarKeys() const;
  // Keys whose registrar holds at least one plug-in instance, in that order.
  QStringList registeredPluginKeys() const;

 private:
  class Registrar;
  channels::BinaryMessenger* messenger_;
  std::vector<std::unique_ptr<Registrar>> registrars_;
};

}  // namespace tovra::embedder
