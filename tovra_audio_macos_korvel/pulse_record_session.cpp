#include "tovra_audio_macos_korvel/pulse_record_session.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace tovra::audio_capture {
namespace {

constexpr char kClientName[] = "Tovra";

bool isSettling(pa_stream_state_t state) {
  return state == PA_STREAM_UNCONNECTED || state == PA_STREAM_CREATING;
}

}  // namespace

PulseRecordSession::PulseRecordSession(std::string streamName, BlockHandler onBlock, EndHandler onEnd,
                                       SuspendHandler onSuspend)
    : streamName_(std::move(streamName)),
      onBlock_(std::move(onBlock)),
      onEnd_(std::move(onEnd)),
      onSuspend_(std::move(onSuspend)),
      loop_(kClientName) {}

PulseRecordSession::~PulseRecordSession() { stop(); }

bool PulseRecordSession::connect(PulseFailure* failure) {
  const auto deadline = roundTripDeadline();
  if (!loop_.start(failure)) return false;
  started_ = true;
  PulseLock lock(loop_);
  return loop_.waitConnected(deadline, failure);
}

bool PulseRecordSession::createStream(const std::string& sourceName, const pa_sample_spec& spec,
                                      const pa_channel_map* map, pa_stream_flags_t flags,
                                      PulseFailure* failure) {
  if (!pa_sample_spec_valid(&spec) || (map && !pa_channel_map_compatible(map, &spec))) map = nullptr;
  stream_ = pa_stream_new(loop_.context(), streamName_.c_str(), &spec, map);
  if (!stream_) {
    if (failure) *failure = loop_.lastFailure();
    return false;
  }
  rate_ = spec.rate;
  const std::uint32_t channels = spec.channels;
  reblocker_ = std::make_unique<FrameReblocker>(
      channels, kFramesPerBlock,
      [this, channels](const float* data, std::uint32_t frames, std::uint64_t position) {
        onBlock_(data, frames, channels, rate_, position);
      });
  pa_stream_set_state_callback(stream_, &PulseRecordSession::onStreamState, this);
  pa_stream_set_read_callback(stream_, &PulseRecordSession::onStreamRead, this);
  pa_stream_set_suspended_callback(stream_, &PulseRecordSession::onStreamSuspended, this);

  // Without a requested fragment size and latency adjustment, monitor and filter
  // sources hand out seconds of audio at a time.
  pa_buffer_attr attr;
  attr.maxlength = static_cast<std::uint32_t>(-1);
  attr.tlength = static_cast<std::uint32_t>(-1);
  attr.prebuf = static_cast<std::uint32_t>(-1);
  attr.minreq = static_cast<std::uint32_t>(-1);
  attr.fragsize = static_cast<std::uint32_t>(kFramesPerBlock * pa_frame_size(&spec));
  if (pa_stream_connect_record(stream_, sourceName.c_str(), &attr, flags) < 0) {
    if (failure) *failure = loop_.lastFailure();
    return false;
  }
  return true;
}

bool PulseRecordSession::openCorked(const std::string& sourceName, const pa_sample_spec& spec,
                                    const pa_channel_map& map, PulseFailure* failure) {
  const auto deadline = roundTripDeadline();
  PulseLock lock(loop_);
  // When its source goes away, a stream that may move is moved to whatever source the
  // server picks (a silent one, another room's microphone) and records on without a
  // word. This one is ended instead, and the recording with it, keeping what came before.
  if (!createStream(sourceName, spec, &map,
                    static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY |
                                                   PA_STREAM_DONT_MOVE),
                    failure))
    return false;
  if (!loop_.waitUntil([this] { return !isSettling(pa_stream_get_state(stream_)); }, deadline)) {
    if (failure) *failure = PulseFailure{PA_ERR_TIMEOUT, pa_strerror(PA_ERR_TIMEOUT)};
    return false;
  }
  if (pa_stream_get_state(stream_) != PA_STREAM_READY) {
    if (failure) *failure = loop_.lastFailure();
    return false;
  }
  return true;
}

bool PulseRecordSession::uncork(PulseFailure* failure) {
  const auto deadline = roundTripDeadline();
  PulseLock lock(loop_);
  if (!stream_ || pa_stream_get_state(stream_) != PA_STREAM_READY) {
    if (failure) *failure = PulseFailure{PA_ERR_BADSTATE, pa_strerror(PA_ERR_BADSTATE)};
    return false;
  }
  int confirmed = 0;
  pa_operation* op = pa_stream_cork(
      stream_, 0, [](pa_stream*, int success, void* userdata) { *static_cast<int*>(userdata) = success; },
      &confirmed);
  if (!loop_.finishOperation(op, deadline, failure)) return false;
  if (!confirmed) {
    if (failure) *failure = loop_.lastFailure();
    return false;
  }
  // A source suspended only for being idle is woken by the start; the server says so
  // before it confirms the start, so a source still suspended now was suspended on
  // purpose (by the user, or for another session) and stays silent. The short wait
  // covers a server that wakes it later.
  loop_.waitUntil([this] { return pa_stream_is_suspended(stream_) != 1; }, deadline);
  if (pa_stream_is_suspended(stream_) == 1) {
    if (failure) *failure = PulseFailure{PA_ERR_BUSY, "The input device is suspended"};
    return false;
  }
  return true;
}

std::optional<std::uint32_t> PulseRecordSession::deviceIndex() {
  PulseLock lock(loop_);
  if (!stream_ || pa_stream_get_state(stream_) != PA_STREAM_READY) return std::nullopt;
  std::uint32_t index = pa_stream_get_device_index(stream_);
  if (index == PA_INVALID_INDEX) return std::nullopt;
  return index;
}

void PulseRecordSession::beginDefaultSinkMonitor(std::uint32_t rate, Completion completion) {
  completion_ = std::move(completion);
  monitorRate_ = rate;
  loop_.setContextStateHandler([this](pa_context_state_t state) {
    if (stopping_ || !completion_) return;
    if (!PA_CONTEXT_IS_GOOD(state)) {
      finishSetup(false, loop_.lastFailure().text);
    } else if (state == PA_CONTEXT_READY) {
      pa_operation* op = pa_context_get_server_info(loop_.context(), &PulseRecordSession::onServerInfo, this);
      if (op)
        pa_operation_unref(op);
      else
        finishSetup(false, loop_.lastFailure().text);
    }
  });
  PulseFailure failure;
  if (!loop_.start(&failure)) {
    finishSetup(false, failure.text);
    return;
  }
  started_ = true;
}

void PulseRecordSession::onServerInfo(pa_context* context, const pa_server_info* info, void* userdata) {
  auto* self = static_cast<PulseRecordSession*>(userdata);
  if (self->stopping_ || !self->completion_) return;
  if (!info || !info->default_sink_name || !*info->default_sink_name) {
    self->finishSetup(false, "No default output device available");
    return;
  }
  pa_operation* op = pa_context_get_sink_info_by_name(context, info->default_sink_name,
                                                      &PulseRecordSession::onDefaultSink, self);
  if (op)
    pa_operation_unref(op);
  else
    self->finishSetup(false, self->loop_.lastFailure().text);
}

void PulseRecordSession::onDefaultSink(pa_context*, const pa_sink_info* sink, int eol, void* userdata) {
  auto* self = static_cast<PulseRecordSession*>(userdata);
  if (self->stopping_ || !self->completion_ || self->stream_) return;
  if (eol != 0 || !sink) {
    self->finishSetup(false, "No default output device available");
    return;
  }
  if (!sink->monitor_source_name || !*sink->monitor_source_name) {
    self->finishSetup(false, "The default output device has no monitor source");
    return;
  }
  pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, self->monitorRate_, 2};
  PulseFailure failure;
  // The stream must stay on this monitor: moved elsewhere it could end up recording a
  // microphone into the system-audio file.
  if (!self->createStream(sink->monitor_source_name, spec, nullptr,
                          static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE),
                          &failure))
    self->finishSetup(false, failure.text);
}

void PulseRecordSession::finishSetup(bool ok, const std::string& message) {
  Completion completion = std::move(completion_);
  completion_ = nullptr;
  if (completion) completion(ok, message);
}

void PulseRecordSession::onStreamState(pa_stream* stream, void* userdata) {
  auto* self = static_cast<PulseRecordSession*>(userdata);
  self->loop_.signal();
  const pa_stream_state_t state = pa_stream_get_state(stream);
  if (state == PA_STREAM_READY) {
    self->ready_ = true;
    if (!self->stopping_) self->finishSetup(true, std::string());
    return;
  }
  if (state != PA_STREAM_FAILED && state != PA_STREAM_TERMINATED) return;
  if (self->stopping_) return;
  const PulseFailure reason = self->loop_.lastFailure();
  if (!self->ready_) {
    self->finishSetup(false, reason.text);
  } else if (self->onEnd_) {
    self->onEnd_(reason);
  }
}

void PulseRecordSession::onStreamSuspended(pa_stream* stream, void* userdata) {
  auto* self = static_cast<PulseRecordSession*>(userdata);
  self->loop_.signal();
  const int suspended = pa_stream_is_suspended(stream);
  if (suspended < 0 || self->stopping_ || !self->onSuspend_) return;
  self->onSuspend_(suspended == 1);
}

void PulseRecordSession::onStreamRead(pa_stream* stream, std::size_t, void* userdata) {
  auto* self = static_cast<PulseRecordSession*>(userdata);
  for (;;) {
    const void* data = nullptr;
    std::size_t size = 0;
    if (pa_stream_peek(stream, &data, &size) < 0 || size == 0) return;
    // A hole in the stream is silence of its length; nothing else makes up samples.
    if (data)
      self->reblocker_->push(data, size);
    else
      self->reblocker_->pushSilence(size);
    pa_stream_drop(stream);
  }
}

void PulseRecordSession::drain() {
  if (!started_ || stopped_) return;
  PulseLock lock(loop_);
  if (stream_ && ready_ && !stopping_) {
    auto live = [this] {
      return PA_CONTEXT_IS_GOOD(pa_context_get_state(loop_.context())) &&
             pa_stream_get_state(stream_) == PA_STREAM_READY;
    };
    if (live() && rate_ > 0) {
      // The server sends a fragment once it is full, and the source hands over its
      // audio after about one fragment of latency (both asked for at set-up): what
      // was recorded before this moment has reached us two fragments from now.
      const double fragment = kFramesPerBlock / rate_;
      const auto wait = std::chrono::duration<double>(std::min(2.0 * fragment + 0.03, 0.5));
      loop_.waitUntil([&] { return !live(); },
                      PulseClock::now() + std::chrono::duration_cast<PulseClock::duration>(wait));
    }
  }
  if (reblocker_) reblocker_->flush();
}

void PulseRecordSession::stop() {
  if (stopped_) return;
  stopped_ = true;
  if (started_) {
    PulseLock lock(loop_);
    stopping_ = true;
    completion_ = nullptr;
    if (stream_) {
      const auto deadline = roundTripDeadline();
      auto contextGood = [this] { return PA_CONTEXT_IS_GOOD(pa_context_get_state(loop_.context())); };
      loop_.waitUntil([&] { return !contextGood() || !isSettling(pa_stream_get_state(stream_)); }, deadline);
      // Wait for the server to confirm that the stream is gone, so nothing of ours
      // is left recording once stop returns.
      if (contextGood() && pa_stream_get_state(stream_) == PA_STREAM_READY &&
          pa_stream_disconnect(stream_) == 0) {
        loop_.waitUntil(
            [&] {
              pa_stream_state_t state = pa_stream_get_state(stream_);
              return !contextGood() || state == PA_STREAM_TERMINATED || state == PA_STREAM_FAILED;
            },
            deadline);
      }
      pa_stream_set_state_callback(stream_, nullptr, nullptr);
      pa_stream_set_read_callback(stream_, nullptr, nullptr);
      pa_stream_set_suspended_callback(stream_, nullptr, nullptr);
      pa_stream_unref(stream_);
      stream_ = nullptr;
    }
  }
  loop_.shutdown();
}

}  // namespace tovra::audio_capture
