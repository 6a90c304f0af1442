#pragma once
// The native audio-capture plug-in. The host registers it once; from then on it
// answers the method channel "tovra_audio_macos_korvel/methods" and feeds the event
// channel "tovra_audio_macos_korvel/events" (the "macos" in the names is part of the
// wire protocol, shared with every platform).

#include "platform/channels/channel_error.h"
#include "platform/channels/event_sink.h"
#include "platform/channels/method_call.h"
#include "platform/channels/method_result.h"
#include "platform/channels/value.h"
#include "platform/embedder/plugin_registrar.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tovra::audio_capture {
class AudioCaptureStateKorvel;
}

class TovraAudioMacosKorvelPlugin : public tovra::embedder::Plugin {
 public:
  static constexpr const char* kMethodChannelName = "tovra_audio_macos_korvel/methods";
  static constexpr const char* kEventChannelName = "tovra_audio_macos_korvel/events";

  // Opens both channels on the registrar's messenger and hands the one plug-in object
  // to the registrar, which keeps it alive. The one symbol the library exports
  // (exports.map).
  static void registerWithRegistrar(tovra::embedder::PluginRegistrar* registrar);

  ~TovraAudioMacosKorvelPlugin() override;

  // The channels call these on the main thread.
  void handleMethodCall(const tovra::channels::MethodCall& call,
                        std::unique_ptr<tovra::channels::MethodResult> result);
  std::optional<tovra::channels::ChannelError> onListenWithArguments(
      const tovra::channels::Value& arguments, std::shared_ptr<tovra::channels::EventSink> events);
  std::optional<tovra::channels::ChannelError> onCancelWithArguments(const tovra::channels::Value& arguments);

 private:
  TovraAudioMacosKorvelPlugin();

  std::shared_ptr<tovra::channels::EventSink> eventSink();

  // What a question to the sound server answers: a value or a channel error.
  struct Answer {
    tovra::channels::Value value;
    std::optional<tovra::channels::ChannelError> error;
  };
  // Asks on a thread of its own, so that a slow or stalled server never holds up the
  // main thread; the answer is given on the main thread.
  void answerOffMainThread(std::unique_ptr<tovra::channels::MethodResult> result,
                           std::function<Answer()> ask);

  // Written on the main thread, read by the capture threads: the reference itself is
  // guarded, the sink is used outside the lock.
  std::mutex eventSinkMutex_;
  std::shared_ptr<tovra::channels::EventSink> eventSinkKorvel_;
  std::unique_ptr<tovra::audio_capture::AudioCaptureStateKorvel> captureStateKorvel_;

  // The channels' handlers outlive no plug-in: they hold this token weakly.
  std::shared_ptr<int> lifeToken_ = std::make_shared<int>(0);

  struct Question {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };
  std::vector<Question> questions_;
};
