#include "platform/speech_recognizer/worker_pool.h"

#include "platform/speech_recognizer/worker_protocol.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>

extern char** environ;

namespace tovra::speech {
namespace {

// Loading the recogniser takes about half a second; a loader that has not said
// anything after this long is not going to.
constexpr int kLoaderStartMs = 120000;

// The loader program sits next to the file this code was loaded from: the engine's
// library in an installed tree, or the build folder.
std::string loaderNextToThisCode() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<const void*>(&loaderNextToThisCode), &info) == 0 || !info.dli_fname)
    return {};
  const std::string self = info.dli_fname;
  const auto slash = self.rfind('/');
  if (slash == std::string::npos) return {};
  return self.substr(0, slash + 1) + "tovra_speech_worker";
}

void reapInBackground(pid_t pid) {
  if (pid <= 0) return;
  try {
    std::thread([pid] {
      while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the loader is reaped by whoever inherits it.
  }
}

}  // namespace

WorkerPool::Lease::~Lease() {
  if (fd_ >= 0) pool_.keeper_.giveBack({fd_, pid_});
}

DecodedChunk WorkerPool::Lease::decode(const std::int16_t* samples, std::size_t count) {
  try {
    return worker::decodeRemotely(fd_, samples, count);
  } catch (...) {
    // Its process ends, if it has not already, when its socket closes.
    ::close(fd_);
    fd_ = -1;
    pool_.keeper_.release();
    throw;
  }
}

WorkerPool& WorkerPool::shared() {
  static WorkerPool* pool =
      new WorkerPool(loaderNextToThisCode(), defaultDecoderLimit(), kDecoderIdleLifetime);
  return *pool;
}

WorkerPool::WorkerPool(std::string loaderProgram, int limit, std::chrono::milliseconds idleLifetime)
    : loaderProgram_(std::move(loaderProgram)),
      keeper_(
          limit, idleLifetime,
          // A decoding process ends when its socket closes.
          [](Process process) { ::close(process.fd); },
          // With the last of them the loader goes too, unless one is being started.
          [this] {
            std::lock_guard loader(loaderMutex_);
            if (keeper_.unused()) stopLoader(true);
          }) {}

WorkerPool::~WorkerPool() {
  keeper_.close();
  std::lock_guard loader(loaderMutex_);
  stopLoader(true);
}

pid_t WorkerPool::loaderPid() {
  std::lock_guard lock(loaderMutex_);
  return loaderPid_;
}

std::optional<WorkerPool::Lease> WorkerPool::acquire() {
  if (std::optional<Process> kept = keeper_.takeOrReserve()) return Lease(*this, kept->fd, kept->pid);
  const Process started = startProcess();
  if (started.fd < 0) {
    keeper_.release();
    return std::nullopt;
  }
  return Lease(*this, started.fd, started.pid);
}

WorkerPool::Process WorkerPool::startProcess() {
  std::lock_guard loader(loaderMutex_);
  // A loader that has gone away since its last fork is started again, once.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (loaderSocket_ < 0 && !startLoader()) return {};
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return {};
    const bool sent = worker::sendSocket(loaderSocket_, pair[1]);
    ::close(pair[1]);
    const pid_t pid = sent ? worker::receiveForkAnswer(loaderSocket_) : 0;
    if (pid > 0) return {pair[0], pid};
    ::close(pair[0]);
    if (pid < 0) return {};  // the loader could not fork: no process to be had now
    stopLoader(false);
  }
  return {};
}

bool WorkerPool::startLoader() {
  if (loaderProgram_.empty() || ::access(loaderProgram_.c_str(), X_OK) != 0) return false;
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return false;
  // The loader's end becomes its descriptor 3; one that already is 3 would keep its
  // close-on-exec flag through a move onto itself.
  if (pair[1] == worker::kLoaderSocket) {
    const int moved = ::fcntl(pair[1], F_DUPFD_CLOEXEC, worker::kLoaderSocket + 1);
    ::close(pair[1]);
    pair[1] = moved;
  }
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, pair[1], worker::kLoaderSocket);
  // The loader starts with default signal handling, whatever this process ignores.
  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  sigset_t everything;
  sigfillset(&everything);
  ::posix_spawnattr_setsigdefault(&attributes, &everything);
  sigset_t none;
  sigemptyset(&none);
  ::posix_spawnattr_setsigmask(&attributes, &none);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  std::string program = loaderProgram_;
  char* argv[] = {program.data(), nullptr};
  pid_t pid = 0;
  const int spawned =
      pair[1] < 0 ? EBADF : ::posix_spawn(&pid, loaderProgram_.c_str(), &actions, &attributes, argv, environ);
  ::posix_spawnattr_destroy(&attributes);
  ::posix_spawn_file_actions_destroy(&actions);
  if (pair[1] >= 0) ::close(pair[1]);
  if (spawned != 0) {
    ::close(pair[0]);
    return false;
  }
  const std::optional<std::string> status = worker::receiveLoaderStatus(pair[0], kLoaderStartMs);
  if (!status || !status->empty()) {
    // It could not load the model (the reason is said again when this process tries),
    // or it is stuck or gone.
    ::kill(pid, SIGKILL);
    ::close(pair[0]);
    reapInBackground(pid);
    return false;
  }
  loaderSocket_ = pair[0];
  loaderPid_ = pid;
  return true;
}

void WorkerPool::stopLoader(bool wait) {
  if (loaderSocket_ < 0) return;
  // Closing its socket ends the loader once its decoding processes have ended.
  ::close(loaderSocket_);
  loaderSocket_ = -1;
  const pid_t pid = loaderPid_;
  loaderPid_ = 0;
  if (wait) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  } else {
    reapInBackground(pid);
  }
}

}  // namespace tovra::speech
