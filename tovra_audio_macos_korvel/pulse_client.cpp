/*
 * Wraps a libpulse threaded mainloop and context in blocking calls. start launches the loop thread
 * and connects without autospawn. Each later call, made with the loop locked, issues one request
 * and sleeps in waitUntil until a callback signals or a libpulse timer fires at the deadline.
 * Callbacks write into collectors on the waiting caller's stack, and finishOperation cancels a
 * still-running operation before returning. Query helpers turn results into PulseDevice values and
 * PA_ERR_* failures, and PulseServerConnection and probeServer combine these for one-off
 * questions.
 */
#include "tovra_audio_macos_korvel/pulse_client.h"

#include <utility>

namespace tovra::audio_capture {
namespace {

constexpr char kClientName[] = "Tovra";

// Pairs the code with pa_strerror's text, the form every failure built in this file takes.
PulseFailure failureOf(int code) { return PulseFailure{code, pa_strerror(code)}; }

std::string textOrEmpty(const char* text) { return text ? std::string(text) : std::string(); }

// Device info may carry no property list; both that and a missing property give an empty vendor.
std::string vendorOf(pa_proplist* properties) {
  if (!properties) return {};
  return textOrEmpty(pa_proplist_gets(properties, "device.vendor.name"));
}

// Filled on the loop thread by collect while the caller waits locked; failed and error record a
// list that ended with a negative eol.
struct DeviceCollector {
  PulseLoop* loop = nullptr;
  std::vector<PulseDevice> devices;
  bool failed = false;
  int error = 0;
};

// libpulse calls this once per device with eol 0, then once more with a positive eol and no info,
// or with a negative eol on error. Every call signals, so the waiter rechecks the operation state.
template <typename Info>
void collect(pa_context* context, const Info* info, int eol, void* userdata,
             PulseDevice (*convert)(const Info&)) {
  auto* collector = static_cast<DeviceCollector*>(userdata);
  if (eol < 0) {
    collector->failed = true;
    collector->error = pa_context_errno(context);
  } else if (eol == 0 && info) {
    collector->devices.push_back(convert(*info));
  }
  collector->loop->signal();
}

void onSource(pa_context* context, const pa_source_info* info, int eol, void* userdata) {
  collect(context, info, eol, userdata, &deviceFromSourceInfo);
}

void onSink(pa_context* context, const pa_sink_info* info, int eol, void* userdata) {
  collect(context, info, eol, userdata, &deviceFromSinkInfo);
}

// begin issues the request with the collector as userdata; a null operation from it becomes
// lastFailure inside finishOperation. A server-reported list error yields nullopt even when some
// devices already arrived.
std::optional<std::vector<PulseDevice>> runDeviceQuery(
    PulseLoop& loop, PulseFailure* failure, const std::function<pa_operation*(DeviceCollector*)>& begin) {
  DeviceCollector collector;
  collector.loop = &loop;
  if (!loop.finishOperation(begin(&collector), roundTripDeadline(), failure)) return std::nullopt;
  if (collector.failed) {
    if (failure) *failure = failureOf(collector.error);
    return std::nullopt;
  }
  return std::move(collector.devices);
}

// Narrows a by-name or by-index query to its single device; a successful but empty answer becomes
// PA_ERR_NOENTITY, so a missing device reads as not found.
std::optional<PulseDevice> single(std::optional<std::vector<PulseDevice>> devices, PulseFailure* failure) {
  if (!devices) return std::nullopt;
  if (devices->empty()) {
    if (failure) *failure = failureOf(PA_ERR_NOENTITY);
    return std::nullopt;
  }
  return std::move(devices->front());
}

}  // namespace

PulseDevice deviceFromSourceInfo(const pa_source_info& info) {
  PulseDevice device;
  device.index = info.index;
  device.name = textOrEmpty(info.name);
  device.description = textOrEmpty(info.description);
  device.vendor = vendorOf(info.proplist);
  device.sampleSpec = info.sample_spec;
  device.channelMap = info.channel_map;
  // A source whose monitor_of_sink holds a real index is the monitor of that sink.
  device.isMonitor = info.monitor_of_sink != PA_INVALID_INDEX;
  return device;
}

// Only sinks fill monitorSourceName and only sources set isMonitor; the other field keeps its
// default.
PulseDevice deviceFromSinkInfo(const pa_sink_info& info) {
  PulseDevice device;
  device.index = info.index;
  device.name = textOrEmpty(info.name);
  device.description = textOrEmpty(info.description);
  device.vendor = vendorOf(info.proplist);
  device.sampleSpec = info.sample_spec;
  device.channelMap = info.channel_map;
  device.monitorSourceName = textOrEmpty(info.monitor_source_name);
  return device;
}

// Either allocation may fail. The null members are left for start to report as PA_ERR_INTERNAL,
// and shutdown handles either being null.
PulseLoop::PulseLoop(const std::string& clientName) {
  mainloop_ = pa_threaded_mainloop_new();
  if (!mainloop_) return;
  context_ = pa_context_new(pa_threaded_mainloop_get_api(mainloop_), clientName.c_str());
  if (context_) pa_context_set_state_callback(context_, &PulseLoop::onContextState, this);
}

PulseLoop::~PulseLoop() { shutdown(); }

// Runs on the loop thread: the signal wakes waitConnected, and the optional handler then sees the
// new state.
void PulseLoop::onContextState(pa_context* context, void* self) {
  auto* loop = static_cast<PulseLoop*>(self);
  loop->signal();
  if (loop->stateHandler_) loop->stateHandler_(pa_context_get_state(context));
}

bool PulseLoop::start(PulseFailure* failure) {
  if (!mainloop_ || !context_) {
    if (failure) *failure = failureOf(PA_ERR_INTERNAL);
    return false;
  }
  // PA_CONTEXT_NOAUTOSPAWN means an absent server stays absent. A refused request fails here with
  // the context's errno; otherwise the connection completes asynchronously and waitConnected
  // observes it.
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    if (failure) *failure = failureOf(pa_context_errno(context_));
    return false;
  }
  // running_ is set only after both steps succeed, so shutdown skips the locked disconnect and the
  // stop for a loop that never ran.
  if (pa_threaded_mainloop_start(mainloop_) < 0) {
    if (failure) *failure = failureOf(PA_ERR_INTERNAL);
    return false;
  }
  running_ = true;
  return true;
}

bool PulseLoop::waitConnected(PulseClock::time_point deadline, PulseFailure* failure) {
  // Settled means ready or in a terminal state; the intermediate connecting states keep waiting.
  auto settled = [this] {
    pa_context_state_t state = pa_context_get_state(context_);
    return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
  };
  if (!waitUntil(settled, deadline)) {
    if (failure) *failure = failureOf(PA_ERR_TIMEOUT);
    return false;
  }
  // A settled context that is not ready has failed or terminated, and its errno gives the reason,
  // such as access denied or connection refused.
  if (pa_context_get_state(context_) != PA_CONTEXT_READY) {
    if (failure) *failure = lastFailure();
    return false;
  }
  return true;
}

namespace {
// Lives on waitUntil's stack for the timer callback, which runs on the loop thread and sets
// expired under the loop lock that the waiter releases while sleeping.
struct DeadlineWaiter {
  pa_threaded_mainloop* mainloop;
  bool expired = false;
};
}  // namespace

// Needs the lock held: pa_threaded_mainloop_wait releases it while sleeping and retakes it before
// done is checked again.
bool PulseLoop::waitUntil(const std::function<bool()>& done, PulseClock::time_point deadline) {
  if (done()) return true;
  // The steady-clock deadline becomes a remaining span, which is then re-based on pa_rtclock_now
  // for the libpulse timer. For example, 1.5 s left becomes now plus 1500000 µs.
  auto remaining = std::chrono::duration_cast<std::chrono::microseconds>(deadline - PulseClock::now());
  if (remaining.count() <= 0) return false;
  DeadlineWaiter waiter{mainloop_};
  pa_time_event* timer = pa_context_rttime_new(
      context_, pa_rtclock_now() + static_cast<pa_usec_t>(remaining.count()),
      [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata) {
        auto* w = static_cast<DeadlineWaiter*>(userdata);
        w->expired = true;
        pa_threaded_mainloop_signal(w->mainloop, 0);
      },
      &waiter);
  while (!done() && !waiter.expired) pa_threaded_mainloop_wait(mainloop_);
  // The timer is freed on both outcomes, before the waiter it points to leaves scope.
  if (timer) pa_threaded_mainloop_get_api(mainloop_)->time_free(timer);
  return done();
}

bool PulseLoop::finishOperation(pa_operation* op, PulseClock::time_point deadline, PulseFailure* failure) {
  if (!op) {
    if (failure) *failure = lastFailure();
    return false;
  }
  // Each operation state change wakes the waiter; a dropped connection also wakes it, because the
  // context state callback signals too.
  pa_operation_set_state_callback(
      op, [](pa_operation*, void* self) { static_cast<PulseLoop*>(self)->signal(); }, this);
  waitUntil(
      [&] {
        return pa_operation_get_state(op) != PA_OPERATION_RUNNING ||
               !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_));
      },
      deadline);
  const pa_operation_state_t state = pa_operation_get_state(op);
  const bool ok = state == PA_OPERATION_DONE;
  // A failure while the context is still good is treated as the deadline passing; otherwise the
  // context's own error is reported.
  if (!ok && failure) {
    *failure = PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)) ? failureOf(PA_ERR_TIMEOUT) : lastFailure();
  }
  // Only a request still in flight is cancelled, so its callback cannot later write into a
  // collector the caller has left. The state callback is cleared before the last unref.
  if (state == PA_OPERATION_RUNNING) pa_operation_cancel(op);
  pa_operation_set_state_callback(op, nullptr, nullptr);
  pa_operation_unref(op);
  return ok;
}

void PulseLoop::setContextStateHandler(std::function<void(pa_context_state_t)> handler) {
  stateHandler_ = std::move(handler);
}

void PulseLoop::lock() { pa_threaded_mainloop_lock(mainloop_); }
void PulseLoop::unlock() { pa_threaded_mainloop_unlock(mainloop_); }
void PulseLoop::signal() { pa_threaded_mainloop_signal(mainloop_, 0); }
bool PulseLoop::onLoopThread() const { return mainloop_ && pa_threaded_mainloop_in_thread(mainloop_); }

// PA_OK would read as success, so a failure with no recorded code becomes PA_ERR_UNKNOWN.
PulseFailure PulseLoop::lastFailure() const {
  int code = context_ ? pa_context_errno(context_) : PA_ERR_INTERNAL;
  if (code == PA_OK) code = PA_ERR_UNKNOWN;
  return failureOf(code);
}

// With the thread running, disconnect happens under the lock, then the thread is stopped and
// joined unlocked. The later block disconnects and releases a context whose loop never started. A
// second call returns at once because mainloop_ is nulled at the end.
void PulseLoop::shutdown() {
  if (!mainloop_) return;
  if (running_) {
    lock();
    if (context_) {
      pa_context_set_state_callback(context_, nullptr, nullptr);
      pa_context_disconnect(context_);
    }
    unlock();
    pa_threaded_mainloop_stop(mainloop_);
    running_ = false;
  }
  if (context_) {
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
  }
  pa_threaded_mainloop_free(mainloop_);
  mainloop_ = nullptr;
}

// Server info has no end-of-list call: the callback runs once, and a null info leaves the optional
// empty, which is reported as PA_ERR_NODATA.
std::optional<PulseServerInfo> queryServerInfo(PulseLoop& loop, PulseFailure* failure) {
  struct Collector {
    PulseLoop* loop;
    std::optional<PulseServerInfo> info;
  } collector{&loop, std::nullopt};
  pa_operation* op = pa_context_get_server_info(
      loop.context(),
      [](pa_context*, const pa_server_info* info, void* userdata) {
        auto* c = static_cast<Collector*>(userdata);
        if (info)
          c->info =
              PulseServerInfo{textOrEmpty(info->default_sink_name), textOrEmpty(info->default_source_name)};
        c->loop->signal();
      },
      &collector);
  if (!loop.finishOperation(op, roundTripDeadline(), failure)) return std::nullopt;
  if (!collector.info && failure) *failure = failureOf(PA_ERR_NODATA);
  return collector.info;
}

std::optional<std::vector<PulseDevice>> querySources(PulseLoop& loop, PulseFailure* failure) {
  return runDeviceQuery(loop, failure, [&](DeviceCollector* c) {
    return pa_context_get_source_info_list(loop.context(), &onSource, c);
  });
}

std::optional<std::vector<PulseDevice>> querySinks(PulseLoop& loop, PulseFailure* failure) {
  return runDeviceQuery(loop, failure, [&](DeviceCollector* c) {
    return pa_context_get_sink_info_list(loop.context(), &onSink, c);
  });
}

// An empty name, like an invalid index below, is answered locally as not found without a round
// trip.
std::optional<PulseDevice> querySourceByName(PulseLoop& loop, const std::string& name,
                                             PulseFailure* failure) {
  if (name.empty()) {
    if (failure) *failure = failureOf(PA_ERR_NOENTITY);
    return std::nullopt;
  }
  return single(runDeviceQuery(loop, failure,
                               [&](DeviceCollector* c) {
                                 return pa_context_get_source_info_by_name(loop.context(), name.c_str(),
                                                                           &onSource, c);
                               }),
                failure);
}

std::optional<PulseDevice> querySourceByIndex(PulseLoop& loop, std::uint32_t index, PulseFailure* failure) {
  if (index == PA_INVALID_INDEX) {
    if (failure) *failure = failureOf(PA_ERR_NOENTITY);
    return std::nullopt;
  }
  return single(runDeviceQuery(loop, failure,
                               [&](DeviceCollector* c) {
                                 return pa_context_get_source_info_by_index(loop.context(), index, &onSource,
                                                                            c);
                               }),
                failure);
}

std::optional<PulseDevice> querySinkByName(PulseLoop& loop, const std::string& name, PulseFailure* failure) {
  if (name.empty()) {
    if (failure) *failure = failureOf(PA_ERR_NOENTITY);
    return std::nullopt;
  }
  return single(runDeviceQuery(loop, failure,
                               [&](DeviceCollector* c) {
                                 return pa_context_get_sink_info_by_name(loop.context(), name.c_str(),
                                                                         &onSink, c);
                               }),
                failure);
}

std::optional<PulseDevice> querySinkByIndex(PulseLoop& loop, std::uint32_t index, PulseFailure* failure) {
  if (index == PA_INVALID_INDEX) {
    if (failure) *failure = failureOf(PA_ERR_NOENTITY);
    return std::nullopt;
  }
  return single(runDeviceQuery(loop, failure,
                               [&](DeviceCollector* c) {
                                 return pa_context_get_sink_info_by_index(loop.context(), index, &onSink, c);
                               }),
                failure);
}

PulseServerConnection::PulseServerConnection() : loop_(kClientName) {}

// The deadline is taken before start, so thread start-up counts toward the round trip. The lock is
// released before the connection is returned or destroyed, since shutdown must run unlocked.
std::unique_ptr<PulseServerConnection> PulseServerConnection::open(PulseFailure* failure) {
  std::unique_ptr<PulseServerConnection> connection(new PulseServerConnection());
  const auto deadline = roundTripDeadline();
  if (!connection->loop_.start(failure)) return nullptr;
  bool connected;
  {
    PulseLock lock(connection->loop_);
    connected = connection->loop_.waitConnected(deadline, failure);
  }
  if (!connected) return nullptr;
  return connection;
}

// A successful connection is closed again at once. ACCESS and AUTHKEY refusals mean access denied
// and only a missed deadline means no answer; every other code, such as connection refused, counts
// as unreachable.
PulseProbeResult probeServer() {
  PulseFailure failure;
  if (PulseServerConnection::open(&failure)) return PulseProbeResult::Connected;
  if (failure.code == PA_ERR_ACCESS || failure.code == PA_ERR_AUTHKEY) return PulseProbeResult::AccessDenied;
  if (failure.code == PA_ERR_TIMEOUT) return PulseProbeResult::NoAnswer;
  return PulseProbeResult::Unreachable;
}

}  // namespace tovra::audio_capture
