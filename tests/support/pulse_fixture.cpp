/*
 * Runs a private PulseAudio daemon for tests by forking helper programs (pulseaudio, parec, pactl,
 * pacat) with an environment confined to one temporary directory. start creates that directory,
 * builds the daemon's module arguments, spawns it, polls until its socket answers `pactl info`,
 * then sets the default devices and starts the keeper stream. Queries and changes run pactl as a
 * child process and read its output back from a file; killSourceOutput talks to the server through
 * libpulse instead. PulsePlayback follows one pacat child and caches its exit status, and
 * ScopedPulseServer swaps PULSE_SERVER for its lifetime. Destruction stops the keeper, then the
 * daemon, then removes the directory.
 */
#include "support/pulse_fixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pulse/pulseaudio.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace tovra::testing {
namespace {

using Clock = std::chrono::steady_clock;

// The child gets exactly env as its environment (execve), nothing inherited from this process.
struct SpawnOptions {
  std::vector<std::string> argv;
  std::vector<std::string> env;
  std::string stdinPath;   // empty: /dev/null
  std::string outputPath;  // stdout and stderr; empty: /dev/null
};

// Starts a program that dies with the thread that started it, so that a test that
// crashes or is killed leaves no daemon behind. Between fork and exec the child only
// makes async-signal-safe calls.
pid_t spawn(const SpawnOptions& options) {
  // The pointer arrays are built before the fork, so the child does not have to allocate.
  std::vector<char*> argv;
  for (const auto& a : options.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& e : options.env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  // The program is looked up before the fork: execvpe is not async-signal-safe.
  std::string program = options.argv.front();
  // A bare name is searched along PATH the way a shell does; an empty entry means the current
  // directory. With PATH "/usr/bin::/bin" and "pactl", the candidates are /usr/bin/pactl, ./pactl,
  // then /bin/pactl. If none is executable, the bare name stays and execve fails, so the child
  // exits with 127.
  if (program.find('/') == std::string::npos) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
      const std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
      if (::access(candidate.c_str(), X_OK) == 0) {
        program = candidate;
        break;
      }
    }
  }
  const std::string in = options.stdinPath.empty() ? "/dev/null" : options.stdinPath;
  const std::string out = options.outputPath.empty() ? "/dev/null" : options.outputPath;
  // Taken before the fork so the child can tell whether its parent died before prctl took effect.
  const pid_t parent = ::getpid();

  pid_t pid = ::fork();
  // The parent gets the child's pid, or -1 when fork fails, which is what callers test with pid <
  // 0.
  if (pid != 0) return pid;
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  // The death signal fires only for a parent that dies after prctl. An earlier death has already
  // reparented the child, so getppid differs and the child quits.
  if (::getppid() != parent) ::_exit(127);
  int inFd = ::open(in.c_str(), O_RDONLY);
  // O_APPEND lets stdout and stderr share one file without overwriting each other.
  int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  // Any setup failure ends the child with 127, the same status as a failed exec.
  if (inFd < 0 || outFd < 0 || ::dup2(inFd, 0) < 0 || ::dup2(outFd, 1) < 0 || ::dup2(outFd, 2) < 0)
    ::_exit(127);
  // A descriptor that already is 0, 1 or 2 is now a redirected stream and must stay open.
  if (inFd > 2) ::close(inFd);
  if (outFd > 2) ::close(outFd);
  ::execve(program.c_str(), argv.data(), envp.data());
  ::_exit(127);
}

// Waits for pid; the exit status, or nullopt after the timeout (the child keeps
// running).
std::optional<int> waitFor(pid_t pid, std::chrono::milliseconds timeout) {
  // Polls every 10 ms without blocking; a zero timeout makes exactly one check.
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    int status = 0;
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return status;
    // A waitpid error is returned as a status of -1 rather than nullopt, so it is not mistaken for
    // a child still running.
    if (r < 0) return -1;
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Sends SIGTERM and waits up to 10 s, then SIGKILL with another 10 s. Either way the child is
// reaped. Pids of zero or below (never started, or already cleared) are skipped.
void terminate(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  // A frozen process would keep the signal pending.
  ::kill(pid, SIGCONT);
  if (!waitFor(pid, std::chrono::seconds(10))) {
    ::kill(pid, SIGKILL);
    waitFor(pid, std::chrono::seconds(10));
  }
}

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Binding to port 0 makes the kernel choose an unused loopback port, which getsockname reads back.
// The socket is closed before the daemon binds, so the port is free only at this moment.
std::optional<unsigned> freeLoopbackPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return std::nullopt;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t size = sizeof address;
  std::optional<unsigned> port;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    port = ntohs(address.sin_port);
  ::close(fd);
  return port;
}

}  // namespace

// Every path points inside directory_, so the children use no user configuration or runtime
// directory. PATH is passed on only when set, so the children can still find their helper
// programs.
std::vector<std::string> PulseDaemon::environment() const {
  std::vector<std::string> env = {
      "HOME=" + directory_,
      "XDG_RUNTIME_DIR=" + directory_ + "/run",
      "XDG_CONFIG_HOME=" + directory_ + "/config",
      "XDG_STATE_HOME=" + directory_ + "/state",
      "PULSE_RUNTIME_PATH=" + directory_ + "/run/pulse",
      "PULSE_STATE_PATH=" + directory_ + "/state",
      "LANG=C",
  };
  if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
  return env;
}

// On every failure the returned null lets the half-built daemon be destroyed, which stops any
// child already started and removes the directory.
std::unique_ptr<PulseDaemon> PulseDaemon::start(const PulseDaemonOptions& options, std::string* error) {
  std::string ignored;
  // Points error at a local string so the failure paths can always write through it.
  if (!error) error = &ignored;
  std::unique_ptr<PulseDaemon> daemon(new PulseDaemon());
  // mkdtemp fills in the X's in place, so pattern then holds the created directory's path.
  char pattern[] = "/tmp/tovra-pulse-XXXXXX";
  if (!::mkdtemp(pattern)) {
    *error = "mkdtemp failed";
    return nullptr;
  }
  daemon->directory_ = pattern;
  // mkdir results are not checked; a missing directory shows up later as a daemon that does not
  // come up.
  for (const char* sub : {"/run", "/run/pulse", "/config", "/state"})
    ::mkdir((daemon->directory_ + sub).c_str(), 0700);
  const std::string socket = daemon->directory_ + "/native";
  // For example "unix:/tmp/tovra-pulse-AbC123/native".
  daemon->serverAddress_ = "unix:" + socket;

  // -n skips the default configuration script, so only the modules given with -L are loaded. An
  // exit idle time of -1 keeps the daemon alive with no clients.
  std::vector<std::string> argv = {
      "pulseaudio",
      "-n",
      "--daemonize=no",
      "--exit-idle-time=-1",
      "--use-pid-file=no",
      "--system=no",
      "--realtime=no",
      "--high-priority=no",
      "--log-level=info",
      "--log-target=stderr",
      "-L",
      "module-native-protocol-unix auth-anonymous=1 socket=" + socket,
  };
  if (options.withRefusingTcpListener) {
    auto port = freeLoopbackPort();
    if (!port) {
      *error = "no free loopback port";
      return nullptr;
    }
    argv.push_back("-L");
    argv.push_back("module-native-protocol-tcp listen=127.0.0.1 auth-anonymous=0 port=" +
                   std::to_string(*port));
    daemon->deniedAddress_ = "tcp:127.0.0.1:" + std::to_string(*port);
  }
  if (options.withDevices) {
    argv.push_back("-L");
    // With the default options this loads "module-null-sink sink_name=tovra_test_sink rate=48000
    // channels=2 sink_properties=...".
    argv.push_back(std::string("module-null-sink sink_name=") + kSinkName + " rate=" +
                   std::to_string(options.sinkRate) + " channels=" + std::to_string(options.sinkChannels) +
                   " sink_properties=device.description=TovraTestSink");
    argv.push_back("-L");
    argv.push_back(std::string("module-remap-source source_name=") + kMicrophoneName +
                   " master=" + kMonitorName + " channels=" + std::to_string(options.microphoneChannels) +
                   " source_properties=device.description=TovraTestMicrophone");
  }
  // Empty stdinPath gives /dev/null; all output goes to daemon.log, which log() reads.
  SpawnOptions spawnOptions{argv, daemon->environment(), {}, daemon->directory_ + "/daemon.log"};
  daemon->pid_ = spawn(spawnOptions);
  // Only a failed fork gives -1 here; a failed exec shows up in the loop below as an early exit.
  if (daemon->pid_ < 0) {
    *error = "cannot start pulseaudio";
    return nullptr;
  }

  const auto deadline = Clock::now() + std::chrono::seconds(30);
  for (;;) {
    int status = 0;
    // This reaps the child, so pid_ is cleared to keep the destructor from signalling a pid that
    // may be reused.
    if (::waitpid(daemon->pid_, &status, WNOHANG) == daemon->pid_) {
      daemon->pid_ = -1;
      *error = "pulseaudio exited during start-up:\n" + daemon->log();
      return nullptr;
    }
    struct stat st {};
    // An existing socket file is not enough; a successful `pactl info` proves the daemon accepts
    // clients. The loop checks every 50 ms for up to 30 s.
    if (::stat(socket.c_str(), &st) == 0 && daemon->pactl({"info"})) break;
    if (Clock::now() >= deadline) {
      *error = "pulseaudio did not come up in time:\n" + daemon->log();
      return nullptr;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (options.withDevices && (!daemon->pactl({"set-default-sink", kSinkName}) ||
                              !daemon->pactl({"set-default-source", kMicrophoneName}))) {
    *error = "cannot set the default devices:\n" + daemon->log();
    return nullptr;
  }
  // The keeper records the sink's monitor, which exists only with devices.
  if (options.withDevices && !daemon->startKeeper(error)) return nullptr;
  return daemon;
}

bool PulseDaemon::startKeeper(std::string* error) {
  // A null sink that nobody records with low latency renders in blocks of up to two
  // seconds, and a new record stream waits for the block under way before it hears
  // anything. One small low-latency stream on its monitor for the daemon's whole life
  // keeps it rendering in small blocks, like a sound card.
  const std::string output = directory_ + "/keeper.raw";
  // Unsigned 8-bit mono at 1000 Hz is about 1000 bytes a second: the least data that keeps the
  // stream open.
  std::vector<std::string> argv = {"parec",
                                   "--server=" + serverAddress_,
                                   "--device=" + std::string(kMonitorName),
                                   "--format=u8",
                                   "--rate=1000",
                                   "--channels=1",
                                   "--latency-msec=10",
                                   "--client-name=tovra-test-keeper"};
  keeperPid_ = spawn(SpawnOptions{argv, environment(), {}, output});
  if (keeperPid_ < 0) {
    *error = "cannot start parec";
    return false;
  }
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  for (;;) {
    struct stat st {};
    // A non-empty file proves the sink rendered and parec received samples.
    if (::stat(output.c_str(), &st) == 0 && st.st_size > 0) return true;
    if (Clock::now() >= deadline) {
      *error = "the sink did not start rendering:\n" + log();
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Each terminate call reaps its child; pids of -1 are skipped. Errors removing the directory are
// ignored.
PulseDaemon::~PulseDaemon() {
  terminate(keeperPid_);
  terminate(pid_);
  if (!directory_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }
}

// No grace period: SIGKILL right away. pid_ becomes -1, so the destructor only stops the keeper
// (already cleared too) and removes the directory.
void PulseDaemon::kill() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    waitFor(pid_, std::chrono::seconds(10));
    pid_ = -1;
  }
  terminate(keeperPid_);
  keeperPid_ = -1;
}

// False when the daemon is gone or the signal fails. terminate also sends SIGCONT, so a paused
// daemon still stops when the object goes.
bool PulseDaemon::pause() const { return pid_ > 0 && ::kill(pid_, SIGSTOP) == 0; }
bool PulseDaemon::resume() const { return pid_ > 0 && ::kill(pid_, SIGCONT) == 0; }

std::string PulseDaemon::log() const { return readFile(directory_ + "/daemon.log"); }

std::optional<std::string> PulseDaemon::pactl(const std::vector<std::string>& arguments) const {
  std::vector<std::string> argv = {"pactl", "--server=" + serverAddress_};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  // The name differs per process and per thread, so concurrent calls never share a file, for
  // example "pactl.1234.<hash>.out". It is removed first because spawn appends: leftover text
  // would precede the new output.
  const std::string output = directory_ + "/pactl." + std::to_string(::getpid()) + "." +
                             std::to_string(std::hash<std::thread::id>()(std::this_thread::get_id())) +
                             ".out";
  ::unlink(output.c_str());
  pid_t pid = spawn(SpawnOptions{argv, environment(), {}, output});
  if (pid < 0) return std::nullopt;
  // A pactl that hangs for 30 s, for example against a paused daemon, is stopped and counts as a
  // failure.
  auto status = waitFor(pid, std::chrono::seconds(30));
  if (!status) {
    terminate(pid);
    return std::nullopt;
  }
  std::string text = readFile(output);
  ::unlink(output.c_str());
  // The output is read and removed before the status check, so a failing call leaves no file
  // behind.
  if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) return std::nullopt;
  return text;
}

std::optional<std::uint32_t> PulseDaemon::loadModule(const std::string& name,
                                                     const std::string& arguments) const {
  // Each whitespace-separated word becomes its own argument; quotes are not interpreted.
  std::vector<std::string> argv = {"load-module", name};
  std::istringstream words(arguments);
  for (std::string word; words >> word;) argv.push_back(word);
  auto out = pactl(argv);
  if (!out) return std::nullopt;
  try {
    // pactl prints the new module's index; stoul skips leading spaces and stops at the newline, so
    // "17\n" gives 17. Text that is not a number gives nullopt.
    return static_cast<std::uint32_t>(std::stoul(*out));
  } catch (...) {
    return std::nullopt;
  }
}

bool PulseDaemon::unloadModule(std::uint32_t index) const {
  return pactl({"unload-module", std::to_string(index)}).has_value();
}

namespace {
// A short-list line starts with an index and a name, e.g. "3\ttovra_test_sink\t...". The first
// line whose second field equals name wins.
std::optional<std::uint32_t> indexInShortList(const std::string& list, const std::string& name) {
  std::istringstream lines(list);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string index, entryName;
    if (fields >> index >> entryName && entryName == name)
      return static_cast<std::uint32_t>(std::stoul(index));
  }
  return std::nullopt;
}

// From `application.name = "parec"` this gives parec. With fewer than two quotes the result is
// empty.
std::string propertyValue(const std::string& line) {
  auto first = line.find('"');
  auto last = line.rfind('"');
  if (first == std::string::npos || last <= first) return {};
  return line.substr(first + 1, last - first - 1);
}
}  // namespace

std::optional<std::uint32_t> PulseDaemon::sourceIndex(const std::string& name) const {
  auto out = pactl({"list", "short", "sources"});
  return out ? indexInShortList(*out, name) : std::nullopt;
}

std::optional<std::uint32_t> PulseDaemon::sinkIndex(const std::string& name) const {
  auto out = pactl({"list", "short", "sinks"});
  return out ? indexInShortList(*out, name) : std::nullopt;
}

// Each "Source Output #N" header starts a new entry, and the following lines fill the most recent
// one. Lines before the first header are ignored.
std::vector<PulseSourceOutput> PulseDaemon::sourceOutputs() const {
  std::vector<PulseSourceOutput> outputs;
  auto out = pactl({"list", "source-outputs"});
  if (!out) return outputs;
  std::istringstream lines(*out);
  for (std::string line; std::getline(lines, line);) {
    // Strips indentation. For a blank or all-space line, find_first_not_of gives npos, which min
    // clamps to the size, leaving an empty string.
    auto text = line.substr(std::min(line.find_first_not_of(" \t"), line.size()));
    if (text.rfind("Source Output #", 0) == 0) {
      PulseSourceOutput entry;
      // 15 is the length of "Source Output #", so "Source Output #12" gives 12.
      entry.index = static_cast<std::uint32_t>(std::stoul(text.substr(15)));
      outputs.push_back(entry);
    } else if (outputs.empty()) {
      continue;
    } else if (text.rfind("Source: ", 0) == 0) {
      outputs.back().source = text.substr(8);
    } else if (text.rfind("application.name = ", 0) == 0) {
      outputs.back().applicationName = propertyValue(text);
    } else if (text.rfind("media.name = ", 0) == 0) {
      outputs.back().mediaName = propertyValue(text);
    }
  }
  return outputs;
}

std::vector<PulseSourceOutput> PulseDaemon::sourceOutputsOf(const std::string& applicationName) const {
  std::vector<PulseSourceOutput> matching;
  for (auto& output : sourceOutputs())
    if (output.applicationName == applicationName) matching.push_back(output);
  return matching;
}

// Makes two round trips: connect until ready, then send the kill and wait for its reply.
bool PulseDaemon::killSourceOutput(std::uint32_t index) const {
  // pactl has no command for it; a plain libpulse client does it in two round trips.
  pa_mainloop* loop = pa_mainloop_new();
  pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "tovra-test-fixture");
  bool ok = false;
  if (pa_context_connect(context, serverAddress_.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    pa_operation* op = nullptr;
    int done = 0;
    // Iterates the main loop without blocking about once a millisecond. The kill is sent once,
    // when the context first becomes ready. The loop ends on the reply, a failed context, or the
    // 30 s deadline.
    while (Clock::now() < deadline) {
      pa_context_state_t state = pa_context_get_state(context);
      if (!PA_CONTEXT_IS_GOOD(state)) break;
      if (state == PA_CONTEXT_READY && !op) {
        op = pa_context_kill_source_output(
            context, index,
            [](pa_context*, int success, void* userdata) { *static_cast<int*>(userdata) = success ? 1 : -1; },
            &done);
        if (!op) break;
      }
      if (done != 0) break;
      pa_mainloop_iterate(loop, 0, nullptr);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // True only when the server confirmed success; a timeout leaves done at 0 and ok false.
    ok = done == 1;
    if (op) pa_operation_unref(op);
    pa_context_disconnect(context);
  }
  pa_context_unref(context);
  pa_mainloop_free(loop);
  return ok;
}

std::unique_ptr<PulsePlayback> PulseDaemon::startPlaying(const std::vector<float>& interleaved, unsigned rate,
                                                         unsigned channels, const std::string& sink) const {
  // The counter gives each stimulus its own file (stimulus0.raw, stimulus1.raw, ...). It is
  // mutable because this method is const. The files stay until the directory is removed.
  const std::string file = directory_ + "/stimulus" + std::to_string(playbackCounter_++) + ".raw";
  {
    std::ofstream out(file, std::ios::binary);
    // The floats are written as their in-memory bytes, which pacat reads as float32le.
    out.write(reinterpret_cast<const char*>(interleaved.data()),
              static_cast<std::streamsize>(interleaved.size() * sizeof(float)));
    // The stream is checked while still open, after the write; a failed write gives null.
    if (!out) return nullptr;
  }
  std::vector<std::string> argv = {"pacat", "--server=" + serverAddress_, "--playback",
                                   "--device=" + (sink.empty() ? std::string(kSinkName) : sink),
                                   "--format=float32le", "--rate=" + std::to_string(rate),
                                   "--channels=" + std::to_string(channels), "--raw",
                                   // A deep buffer holds the whole of a short stimulus, so a
                                   // busy machine cannot starve the playback into gaps.
                                   "--latency-msec=4000"};
  // The stimulus file becomes pacat's standard input; pacat's output is appended to pacat.log.
  pid_t pid = spawn(SpawnOptions{argv, environment(), file, directory_ + "/pacat.log"});
  if (pid < 0) return nullptr;
  return std::unique_ptr<PulsePlayback>(new PulsePlayback(pid));
}

bool PulseDaemon::play(const std::vector<float>& interleaved, unsigned rate, unsigned channels,
                       const std::string& sink, std::chrono::milliseconds timeout) const {
  auto playback = startPlaying(interleaved, rate, channels, sink);
  // The playback object is destroyed on return, so a pacat still running after the timeout is
  // terminated.
  return playback && playback->wait(timeout);
}

std::vector<float> PulseDaemon::tone(double hz, double seconds, unsigned rate, unsigned channels,
                                     float amplitude) {
  // 1.5 s at 48000 Hz rounds to 72000 frames; with 2 channels that is 144000 floats.
  const auto frames = static_cast<std::size_t>(std::llround(seconds * rate));
  std::vector<float> samples(frames * channels);
  for (std::size_t i = 0; i < frames; ++i) {
    // Sample i has phase 2π·hz·i/rate, so frame 0 is always 0 and every channel of a frame gets
    // the same value.
    const float x = amplitude * static_cast<float>(std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate));
    for (unsigned c = 0; c < channels; ++c) samples[i * channels + c] = x;
  }
  return samples;
}

PulsePlayback::~PulsePlayback() {
  // A stored status means the child was already reaped; otherwise it is stopped and reaped now.
  if (!status_) terminate(pid_);
}

bool PulsePlayback::wait(std::chrono::milliseconds timeout) {
  // Once pacat has been reaped, later calls return the cached result at once. A timeout leaves
  // status_ empty, so a later call can wait again.
  if (!status_) status_ = waitFor(pid_, timeout);
  return status_ && WIFEXITED(*status_) && WEXITSTATUS(*status_) == 0;
}

bool PulsePlayback::finished() {
  // A zero timeout makes this a single non-blocking check.
  if (!status_) status_ = waitFor(pid_, std::chrono::milliseconds(0));
  return status_.has_value();
}

ScopedPulseServer::ScopedPulseServer(const std::string& address) {
  // previous_ stays empty when the variable was unset, so the destructor unsets it rather than
  // setting it to an empty value.
  if (const char* old = std::getenv("PULSE_SERVER")) previous_ = old;
  ::setenv("PULSE_SERVER", address.c_str(), 1);
}

ScopedPulseServer::~ScopedPulseServer() {
  if (previous_)
    ::setenv("PULSE_SERVER", previous_->c_str(), 1);
  else
    ::unsetenv("PULSE_SERVER");
}

std::string ScopedPulseServer::noServerAddress() {
  // The path contains this process's pid; nothing here creates it, so no server is listening
  // there.
  return "unix:/tmp/tovra-no-sound-server-" + std::to_string(::getpid()) + "/native";
}

}  // namespace tovra::testing
