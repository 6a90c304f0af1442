#pragma once
// A small synchronous layer over libpulse's threaded mainloop: one connection to the
// sound server, with a deadline on every round trip, and the device facts the plug-in
// needs. Nothing here ever starts a sound server (no autospawn).

#include <pulse/pulseaudio.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovra::audio_capture {

using PulseClock = std::chrono::steady_clock;
// Every synchronous exchange with the sound server gives up after this long.
inline constexpr std::chrono::milliseconds kServerRoundTrip{2000};
inline PulseClock::time_point roundTripDeadline() { return PulseClock::now() + kServerRoundTrip; }

// What went wrong: a PA_ERR_* code (PA_ERR_TIMEOUT for a missed deadline) and its text.
struct PulseFailure {
  int code = 0;
  std::string text;
};

struct PulseServerInfo {
  std::string defaultSinkName;
  std::string defaultSourceName;
};

// A source or a sink as the plug-in sees it.
struct PulseDevice {
  std::uint32_t index = PA_INVALID_INDEX;
  std::string name;
  std::string description;
  std::string vendor;  // the "device.vendor.name" property, or empty
  pa_sample_spec sampleSpec{};
  pa_channel_map channelMap{};
  bool isMonitor = false;         // sources: monitors the output of a sink
  std::string monitorSourceName;  // sinks: the source that monitors it
};

// One threaded mainloop and one context. Methods marked "locked" need lock() held and
// must not be called on the mainloop's own thread unless noted.
class PulseLoop {
 public:
  explicit PulseLoop(const std::string& clientName);
  ~PulseLoop();  // shutdown()
  PulseLoop(const PulseLoop&) = delete;
  PulseLoop& operator=(const PulseLoop&) = delete;

  // Starts the loop's thread and begins to connect. Not locked.
  bool start(PulseFailure* failure);
  // Locked: waits until the context is ready (true) or failed / the deadline passed.
  bool waitConnected(PulseClock::time_point deadline, PulseFailure* failure);
  // Locked: waits until done() holds or the deadline passes; returns done().
  bool waitUntil(const std::function<bool()>& done, PulseClock::time_point deadline);
  // Locked: waits for op to finish and unrefs it; cancels it at the deadline or when
  // the connection fails. A null op counts as a failure.
  bool finishOperation(pa_operation* op, PulseClock::time_point deadline, PulseFailure* failure);
  // Locked (or on the loop thread): called on every context state change, after the
  // loop's own handling.
  void setContextStateHandler(std::function<void(pa_context_state_t)> handler);

  void lock();
  void unlock();
  // Locked or on the loop thread: wakes every waiter.
  void signal();
  bool onLoopThread() const;

  // Not locked, not on the loop thread: disconnects and joins the loop's thread.
  // Idempotent.
  void shutdown();

  pa_context* context() { return context_; }
  pa_threaded_mainloop* mainloop() { return mainloop_; }
  // Locked: the context's last error as a failure.
  PulseFailure lastFailure() const;

 private:
  static void onContextState(pa_context* context, void* self);

  pa_threaded_mainloop* mainloop_ = nullptr;
  pa_context* context_ = nullptr;
  bool running_ = false;
  std::function<void(pa_context_state_t)> stateHandler_;
};

class PulseLock {
 public:
  explicit PulseLock(PulseLoop& loop) : loop_(loop) { loop_.lock(); }
  ~PulseLock() { loop_.unlock(); }
  PulseLock(const PulseLock&) = delete;
  PulseLock& operator=(const PulseLock&) = delete;

 private:
  PulseLoop& loop_;
};

// Locked queries on a connected loop, each one round trip with its own deadline. A
// device that does not exist gives nullopt with the code PA_ERR_NOENTITY.
std::optional<PulseServerInfo> queryServerInfo(PulseLoop& loop, PulseFailure* failure);
std::optional<std::vector<PulseDevice>> querySources(PulseLoop& loop, PulseFailure* failure);
std::optional<std::vector<PulseDevice>> querySinks(PulseLoop& loop, PulseFailure* failure);
std::optional<PulseDevice> querySourceByName(PulseLoop& loop, const std::string& name, PulseFailure* failure);
std::optional<PulseDevice> querySourceByIndex(PulseLoop& loop, std::uint32_t index, PulseFailure* failure);
std::optional<PulseDevice> querySinkByName(PulseLoop& loop, const std::string& name, PulseFailure* failure);
std::optional<PulseDevice> querySinkByIndex(PulseLoop& loop, std::uint32_t index, PulseFailure* failure);

PulseDevice deviceFromSourceInfo(const pa_source_info& info);
PulseDevice deviceFromSinkInfo(const pa_sink_info& info);

// A connection to the sound server for a few synchronous questions.
class PulseServerConnection {
 public:
  // Connects within the round-trip deadline; null (with failure set) otherwise.
  static std::unique_ptr<PulseServerConnection> open(PulseFailure* failure);
  PulseLoop& loop() { return loop_; }

 private:
  PulseServerConnection();
  PulseLoop loop_;
};

// The outcome of trying to connect: the sound server accepted us, refused us, is not
// running at all (nobody at its address), or took the connection and did not answer in
// time.
enum class PulseProbeResult { Connected, AccessDenied, Unreachable, NoAnswer };
PulseProbeResult probeServer();

}  // namespace tovra::audio_capture
