/*
 * Hands out one registrar per key, creating it on the first request and keeping it in a vector
 * whose order gives both key lists. Each registrar passes on the shared plug-in messenger and owns
 * the plug-ins added to it.
 */
#include "platform/embedder/plugin_registry.h"

namespace tovra::embedder {

class PluginRegistry::Registrar : public PluginRegistrar {
 public:
  Registrar(QString key, channels::BinaryMessenger* messenger)
      : key_(std::move(key)), messenger_(messenger) {}
  ~Registrar() override {
    // Plug-ins go in reverse order of registration.
    while (!plugins_.empty()) plugins_.pop_back();
  }
  channels::BinaryMessenger* messenger() override { return messenger_; }
  void addPlugin(std::unique_ptr<Plugin> plugin) override {
    // A null plug-in is ignored, so hasPlugins stays false for it.
    if (plugin) plugins_.push_back(std::move(plugin));
  }
  const QString& key() const { return key_; }
  bool hasPlugins() const { return !plugins_.empty(); }

 private:
  QString key_;
  channels::BinaryMessenger* messenger_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
};

PluginRegistry::PluginRegistry(channels::BinaryMessenger* pluginMessenger) : messenger_(pluginMessenger) {}

// Registrars go newest first, so the plug-ins of later keys are destroyed before those of earlier
// ones.
PluginRegistry::~PluginRegistry() {
  while (!registrars_.empty()) registrars_.pop_back();
}

// A linear search by key. Asking again returns the same pointer instead of adding a second
// registrar.
PluginRegistrar* PluginRegistry::registrarForPlugin(const QString& key) {
  for (auto& r : registrars_) {
    if (r->key() == key) return r.get();
  }
  registrars_.push_back(std::make_unique<Registrar>(key, messenger_));
  return registrars_.back().get();
}

QStringList PluginRegistry::registrarKeys() const {
  QStringList keys;
  for (const auto& r : registrars_) keys << r->key();
  return keys;
}

QStringList PluginRegistry::registeredPluginKeys() const {
  QStringList keys;
  for (const auto& r : registrars_) {
    if (r->hasPlugins()) keys << r->key();
  }
  return keys;
}

}  // namespace tovra::embedder
