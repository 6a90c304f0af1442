#pragma once
// What a native plug-in receives at registration: the plug-in side of the messenger,
// and a place to keep its instance alive for as long as the registry lives.

#include "platform/channels/binary_messenger.h"

#include <memory>

namespace tovra::embedder {

class Plugin {
 public:
  virtual ~Plugin() = default;
};

class PluginRegistrar {
 public:
  virtual ~PluginRegistrar() = default;
  virtual channels::BinaryMessenger* messenger() = 0;
  virtual void addPlugin(std::unique_ptr<Plugin> plugin) = 0;
};

}  // namespace tovra::embedder
