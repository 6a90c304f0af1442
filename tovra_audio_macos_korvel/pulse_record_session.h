#pragma once
// One capture session: its own threaded mainloop, context and record stream of 32-bit
// float samples, delivered in blocks of exactly kFramesPerBlock frames on the session's
// thread (with the session's mainloop lock held).
//
// The microphone session is set up synchronously (connect, pick the source, open the
// stream corked, then start it); its stream stays on that source, so that the source
// going away ends it (EndHandler, PA_ERR_KILLED) instead of moving it elsewhere. A
// source the server suspends stays connected but delivers nothing until it is resumed:
// the SuspendHandler hears of both. The system-audio session sets itself up on its own
// thread and reports the outcome to a completion. stop() tears either down at any point
// of its life and returns once the server has let go of the stream; drain() before it
// delivers what was recorded up to that moment.

#include "tovra_audio_macos_korvel/frame_reblocker.h"
#include "tovra_audio_macos_korvel/pulse_client.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tovra::audio_capture {

inline constexpr std::uint32_t kFramesPerBlock = 1024;

class PulseRecordSession {
 public:
  // interleaved holds frames x channels floats; position counts the frames of the
  // stream before this block.
  using BlockHandler = std::function<void(const float* interleaved, std::uint32_t frames,
                                          std::uint32_t channels, double rate, std::uint64_t position)>;
  // The stream ended without being asked to (its device went away: PA_ERR_KILLED; the
  // server quit). Runs on the session's thread with its lock held.
  using EndHandler = std::function<void(const PulseFailure& reason)>;
  // The server suspended the stream's source (true: from now on no audio arrives) or
  // resumed it (false). Runs on the session's thread with its lock held.
  using SuspendHandler = std::function<void(bool suspended)>;
  // The asynchronous set-up finished: success, or failure with a message.
  using Completion = std::function<void(bool ok, const std::string& message)>;

  PulseRecordSession(std::string streamName, BlockHandler onBlock, EndHandler onEnd = {},
                     SuspendHandler onSuspend = {});
  ~PulseRecordSession();  // stop()
  PulseRecordSession(const PulseRecordSession&) = delete;
  PulseRecordSession& operator=(const PulseRecordSession&) = delete;

  // Synchronous set-up, step by step, from one thread that is not the session's.
  bool connect(PulseFailure* failure);
  // Runs fn with the session's lock held, for queries on the connection.
  template <typename F>
  auto withConnection(F fn) {
    PulseLock lock(loop_);
    return fn(loop_);
  }
  // Opens a corked record stream on the named source, in its own rate and channels.
  bool openCorked(const std::string& sourceName, const pa_sample_spec& spec, const pa_channel_map& map,
                  PulseFailure* failure);
  // Starts a corked stream; true once the server confirmed it and the source delivers
  // (a source the server keeps suspended fails the start: it would record nothing).
  bool uncork(PulseFailure* failure);
  // The index of the source the open stream records from.
  std::optional<std::uint32_t> deviceIndex();

  // Asynchronous set-up on the monitor of the server's default sink: 2 channels at
  // rate. completion runs once on the session's thread (lock held), unless stop()
  // comes first.
  void beginDefaultSinkMonitor(std::uint32_t rate, Completion completion);

  // Delivers what the source recorded up to now: waits (briefly) for the audio the
  // server still holds, then hands out the unfinished block as a shorter last block.
  // Blocks are delivered on the calling thread or the session's, with the session's
  // lock held. Not on the session's thread; before stop().
  void drain();

  // Tears everything down; safe at any time and more than once. Not on the session's
  // thread.
  void stop();

 private:
  bool createStream(const std::string& sourceName, const pa_sample_spec& spec, const pa_channel_map* map,
                    pa_stream_flags_t flags, PulseFailure* failure);
  void finishSetup(bool ok, const std::string& message);
  static void onStreamState(pa_stream* stream, void* self);
  static void onStreamRead(pa_stream* stream, std::size_t bytes, void* self);
  static void onStreamSuspended(pa_stream* stream, void* self);
  static void onServerInfo(pa_context* context, const pa_server_info* info, void* self);
  static void onDefaultSink(pa_context* context, const pa_sink_info* sink, int eol, void* self);

  std::string streamName_;
  BlockHandler onBlock_;
  EndHandler onEnd_;
  SuspendHandler onSuspend_;
  PulseLoop loop_;
  pa_stream* stream_ = nullptr;
  std::unique_ptr<FrameReblocker> reblocker_;
  double rate_ = 0;
  bool started_ = false;
  bool ready_ = false;
  bool stopping_ = false;
  bool stopped_ = false;
  Completion completion_;
  std::uint32_t monitorRate_ = 0;
};

}  // namespace tovra::audio_capture
