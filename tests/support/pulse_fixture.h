#pragma once
// A private PulseAudio daemon for tests: its own temporary runtime directory and
// socket, no autospawn, no idle exit, only the modules a test asks for. Works as root
// (the daemon warns and carries on). The daemon is stopped and its directory removed
// when the object goes; it also dies with the thread that started it, so create it on
// the test's main thread.
//
//   auto daemon = tovra::testing::PulseDaemon::start();      // null sink + microphone
//   tovra::testing::ScopedPulseServer use(daemon->serverAddress());
//   ... record ...
//   daemon->play(PulseDaemon::tone(440, 1.5, 48000, 2), 48000, 2);
//
// The default sink is a null sink ("tovra_test_sink"); the default source, the
// "microphone" ("tovra_test_mic"), is a remap of that sink's monitor, so whatever is
// played into the sink is what the microphone hears, in real time. The plain monitor
// ("tovra_test_sink.monitor") records the same sound as system audio. A small parec
// stream (client "tovra-test-keeper") records the monitor all along, so that the null
// sink renders in small blocks and new streams hear sound within milliseconds.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovra::testing {

struct PulseDaemonOptions {
  // False: a daemon without any sink or source.
  bool withDevices = true;
  unsigned sinkRate = 48000;
  unsigned sinkChannels = 2;
  // The microphone follows the sink's rate; it may have fewer channels.
  unsigned microphoneChannels = 1;
  // Also listen on loopback TCP refusing every client without the daemon's cookie:
  // deniedAddress() then reaches a server that answers "access denied".
  bool withRefusingTcpListener = false;
};

// One record stream on the server, as `pactl list source-outputs` shows it.
struct PulseSourceOutput {
  std::uint32_t index = 0;
  std::string source;           // the source's index, as pactl prints it
  std::string applicationName;  // application.name, empty for the server's own streams
  std::string mediaName;        // media.name
};

class PulsePlayback;

class PulseDaemon {
 public:
  static constexpr const char* kSinkName = "tovra_test_sink";
  static constexpr const char* kMicrophoneName = "tovra_test_mic";
  static constexpr const char* kMonitorName = "tovra_test_sink.monitor";

  // Null (with error set, including the daemon's log) when it does not come up.
  static std::unique_ptr<PulseDaemon> start(const PulseDaemonOptions& options = {},
                                            std::string* error = nullptr);
  ~PulseDaemon();
  PulseDaemon(const PulseDaemon&) = delete;
  PulseDaemon& operator=(const PulseDaemon&) = delete;

  // "unix:<socket>": for PULSE_SERVER or --server.
  const std::string& serverAddress() const { return serverAddress_; }
  // "tcp:127.0.0.1:<port>" of the refusing listener (empty unless asked for).
  const std::string& deniedAddress() const { return deniedAddress_; }
  // A temporary directory that lives as long as the daemon (for the tests' files).
  const std::string& directory() const { return directory_; }

  // Runs pactl against this daemon; the standard output, or nullopt when it failed.
  std::optional<std::string> pactl(const std::vector<std::string>& arguments) const;
  // Loads a module; its index, or nullopt.
  std::optional<std::uint32_t> loadModule(const std::string& name, const std::string& arguments) const;
  bool unloadModule(std::uint32_t index) const;
  std::optional<std::uint32_t> sourceIndex(const std::string& name) const;
  std::optional<std::uint32_t> sinkIndex(const std::string& name) const;
  std::vector<PulseSourceOutput> sourceOutputs() const;
  // The record streams of clients named applicationName.
  std::vector<PulseSourceOutput> sourceOutputsOf(const std::string& applicationName) const;

  // Ends a record stream as the server would when its source vanished for good.
  bool killSourceOutput(std::uint32_t index) const;

  // Kills the daemon outright, as a crash would: every client's connection drops. The
  // directory stays until the object goes.
  void kill();
  // Freezes the daemon (a stalled server: connections are taken, nothing is answered)
  // and lets it run on.
  bool pause() const;
  bool resume() const;

  // Plays interleaved float samples into a sink (the null sink when empty) through
  // pacat, with a 4-second buffer so that a loaded machine leaves no gaps in it.
  // play() returns once pacat has played everything (or the timeout passed).
  bool play(const std::vector<float>& interleaved, unsigned rate, unsigned channels,
            const std::string& sink = {}, std::chrono::milliseconds timeout = std::chrono::seconds(60)) const;
  std::unique_ptr<PulsePlayback> startPlaying(const std::vector<float>& interleaved, unsigned rate,
                                              unsigned channels, const std::string& sink = {}) const;

  // A sine tone, interleaved (every channel the same), starting at phase 0.
  static std::vector<float> tone(double hz, double seconds, unsigned rate, unsigned channels,
                                 float amplitude = 0.5f);

  // The daemon's log so far (for failure messages).
  std::string log() const;

 private:
  PulseDaemon() = default;
  std::vector<std::string> environment() const;
  bool startKeeper(std::string* error);

  std::string directory_;
  std::string serverAddress_;
  std::string deniedAddress_;
  pid_t pid_ = -1;
  pid_t keeperPid_ = -1;
  mutable unsigned playbackCounter_ = 0;
};

// pacat playing into the daemon; killed if still running when destroyed.
class PulsePlayback {
 public:
  ~PulsePlayback();
  // True once pacat exited successfully; false on failure or after the timeout.
  bool wait(std::chrono::milliseconds timeout = std::chrono::seconds(60));
  bool finished();

 private:
  friend class PulseDaemon;
  PulsePlayback(pid_t pid) : pid_(pid) {}
  pid_t pid_;
  std::optional<int> status_;
};

// Points this process's sound-server clients at address (PULSE_SERVER) while alive,
// restoring the earlier value afterwards. Create and destroy on the main thread while
// no client connection is being opened. An address nobody listens at stands for "no
// sound server at all": noServerAddress() gives one.
class ScopedPulseServer {
 public:
  explicit ScopedPulseServer(const std::string& address);
  ~ScopedPulseServer();
  ScopedPulseServer(const ScopedPulseServer&) = delete;
  ScopedPulseServer& operator=(const ScopedPulseServer&) = delete;

  static std::string noServerAddress();

 private:
  std::optional<std::string> previous_;
};

}  // namespace tovra::testing
