#pragma once
// For tests of native plug-ins: a registrar over the plug-in end of a real messenger
// pair, and the application end to drive the plug-in with real channel bytes.
//
//   ChannelsTestHarness harness;
//   MyPlugin::registerWithRegistrar(&harness.registrar);
//   tovra::channels::MethodChannel channel(harness.applicationEnd(), "some/methods");
//   auto reply = channel.invokeMethod("method");
//   ASSERT_TRUE(reply.waitFor());
//
// Header-only (include "support/channels_test_registrar.h"); link tovra_channels.
// Create it on the main thread with the Qt application object in place.

#include "platform/channels/binary_messenger.h"
#include "platform/channels/messenger_pair.h"
#include "platform/embedder/plugin_registrar.h"

#include <memory>
#include <vector>

namespace tovra::test {

class ChannelsTestRegistrar : public embedder::PluginRegistrar {
 public:
  explicit ChannelsTestRegistrar(channels::BinaryMessenger* messenger) : messenger_(messenger) {}
  channels::BinaryMessenger* messenger() override { return messenger_; }
  void addPlugin(std::unique_ptr<embedder::Plugin> plugin) override { plugins_.push_back(std::move(plugin)); }
  const std::vector<std::unique_ptr<embedder::Plugin>>& plugins() const { return plugins_; }

 private:
  channels::BinaryMessenger* messenger_;
  std::vector<std::unique_ptr<embedder::Plugin>> plugins_;
};

// The pair is declared first so that it outlives the plug-ins that the registrar keeps.
struct ChannelsTestHarness {
  channels::MessengerPair pair;
  ChannelsTestRegistrar registrar{pair.pluginEnd()};

  channels::BinaryMessenger* applicationEnd() { return pair.applicationEnd(); }
  channels::BinaryMessenger* pluginEnd() { return pair.pluginEnd(); }
};

}  // namespace tovra::test
