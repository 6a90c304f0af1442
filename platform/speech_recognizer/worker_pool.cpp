#include "platform/speech_recognizer/worker_pool.h"

#include "platform/speech_recognizer/speech_log.h"
#include "platform/speech_recognizer/worker_protocol.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <system_error>
#include <thread>

extern char** environ;

namespace tovra::speech {
namespace {

using Clock = std::chrono::steady_clock;

// A process that was sent SIGKILL is gone within moments, unless the kernel is busy
// writing its memory out.
constexpr std::chrono::seconds kKilledProcessGone{2};

// Waits for `pidfd` to show that its process has ended.
bool endedBy(int pidfd, worker::Deadline deadline) {
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd p{pidfd, POLLIN, 0};
    const int n = ::poll(&p, 1, int(std::clamp<std::int64_t>(left, 0, 60000)));
    if (n > 0) return true;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || Clock::now() >= deadline) return false;
  }
}

// Reaps this process's child `pid`, giving it until `deadline` to end by itself, then
// ending it. Gives its wait status, or -1 when it was not this process's to reap.
int reapChild(pid_t pid, int pidfd, worker::Deadline deadline) {
  if (pid <= 0) return -1;
  int status = 0;
  if (pidfd >= 0) {
    endedBy(pidfd, deadline);
  } else {
    while (Clock::now() < deadline) {
      if (::waitpid(pid, &status, WNOHANG) == pid) return status;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  const pid_t reaped = ::waitpid(pid, &status, WNOHANG);
  if (reaped == pid) return status;
  if (reaped < 0 && errno == ECHILD) return -1;
  // Unreaped, its id cannot have passed to another process.
  ::kill(pid, SIGKILL);
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

// The peer has closed its end of `fd`: nothing more can come.
bool closedByPeer(int fd) {
  char byte = 0;
  return ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

// Through the system calls themselves: this C library declares them for C only.
int pidfdOf(pid_t pid) { return pid > 0 ? int(::syscall(SYS_pidfd_open, pid, 0)) : -1; }
void killBy(int pidfd) { ::syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0); }

// Starts `program` with `arguments`, default signal handling and an empty signal mask,
// and `passed` (when not -1) as its descriptor kLoaderSocket: 0, or the error.
int spawnProgram(pid_t& pid, const std::string& program, std::vector<std::string> arguments, int passed) {
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  if (passed >= 0) ::posix_spawn_file_actions_adddup2(&actions, passed, worker::kLoaderSocket);
  // It starts with default signal handling, whatever this process ignores.
  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  sigset_t everything;
  sigfillset(&everything);
  ::posix_spawnattr_setsigdefault(&attributes, &everything);
  sigset_t none;
  sigemptyset(&none);
  ::posix_spawnattr_setsigmask(&attributes, &none);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  std::string name = program;
  std::vector<char*> argv{name.data()};
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const int error = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  ::posix_spawnattr_destroy(&attributes);
  ::posix_spawn_file_actions_destroy(&actions);
  return error;
}

}  // namespace

// Starts the loaders on one thread that lives as long as the pool: a loader ends with
// the thread that started it (that is what its parent-death signal follows), and the
// threads that decode end with their request.
class WorkerPool::SpawnThread {
 public:
  SpawnThread() = default;
  SpawnThread(const SpawnThread&) = delete;
  SpawnThread& operator=(const SpawnThread&) = delete;
  ~SpawnThread() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  // Runs `job` there, after any other caller's; false when there is no thread to run
  // it on.
  bool run(const std::function<void()>& job) {
    std::lock_guard turn(runMutex_);
    std::unique_lock lock(mutex_);
    if (!thread_.joinable()) {
      try {
        thread_ = std::thread([this] { loop(); });
      } catch (const std::system_error&) {
        return false;
      }
    }
    job_ = &job;
    wake_.notify_all();
    done_.wait(lock, [this] { return job_ == nullptr; });
    return true;
  }

 private:
  void loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || job_; });
      if (!job_) return;
      (*job_)();
      job_ = nullptr;
      done_.notify_all();
    }
  }

  std::mutex runMutex_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  const std::function<void()>* job_ = nullptr;
  bool stopping_ = false;
  std::thread thread_;
};

std::string WorkerPool::installedLoader() {
  // The file this code came from: a library's own path, or for a program (whose name
  // in the link map is empty, and whose `dli_fname` is only what it was started as)
  // the kernel's record of it.
  Dl_info info{};
  link_map* map = nullptr;
  std::string file;
  if (::dladdr1(reinterpret_cast<const void*>(&WorkerPool::installedLoader), &info,
                reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) != 0 &&
      map && map->l_name && map->l_name[0] != '\0') {
    file = map->l_name;
  } else {
    file = "/proc/self/exe";
  }
  char resolved[PATH_MAX];
  if (!::realpath(file.c_str(), resolved)) return {};
  const std::string self = resolved;
  return self.substr(0, self.rfind('/') + 1) + "tovra_speech_worker";
}

WorkerPool::Lease::~Lease() {
  if (process_.fd >= 0) pool_.keeper_.giveBack(process_);
}

DecodedChunk WorkerPool::Lease::decode(const std::int16_t* samples, std::size_t count) {
  const auto audio = std::chrono::milliseconds(std::int64_t(count) * 1000 / 16000);
  const auto deadline = Clock::now() + pool_.deadlines_.exchangeBase + pool_.deadlines_.perAudio * audio;
  try {
    return worker::decodeRemotely(process_.fd, samples, count, deadline);
  } catch (...) {
    // Gone, stuck, or its recogniser failed (after which it ends anyway).
    endProcess(process_);
    process_ = {};
    pool_.keeper_.release();
    throw;
  }
}

void WorkerPool::endProcess(Process& process) {
  if (process.fd >= 0) ::close(process.fd);
  // It could be stopped, or busy with a chunk: closing its socket alone would leave it.
  if (process.pidfd >= 0) {
    killBy(process.pidfd);
    // Its loader's kernel reaps it; it has not gone before it has ended.
    endedBy(process.pidfd, Clock::now() + kKilledProcessGone);
    ::close(process.pidfd);
  } else if (process.pid > 0) {
    ::kill(process.pid, SIGKILL);
  }
  process = {};
}

WorkerPool& WorkerPool::shared() {
  static WorkerPool* pool = new WorkerPool(installedLoader(), defaultDecoderLimit(), kDecoderIdleLifetime);
  return *pool;
}

WorkerPool::WorkerPool(std::string loaderProgram, int limit, std::chrono::milliseconds idleLifetime,
                       WorkerDeadlines deadlines, ModelPlace model)
    : loaderProgram_(std::move(loaderProgram)),
      deadlines_(deadlines),
      spawner_(std::make_unique<SpawnThread>()),
      keeper_(
          limit, idleLifetime, [](Process process) { endProcess(process); },
          // With the last of them the loader goes too, unless one is being started.
          [this] {
            std::lock_guard loader(loaderMutex_);
            if (keeper_.unused()) stopLoader();
          }),
      rule_(
          std::move(model),
          [this](const std::string& directory, std::chrono::milliseconds limit) {
            return prove(directory, limit);
          },
          deadlines.proverLoad, deadlines.retryLoaderAfter) {}

WorkerPool::~WorkerPool() {
  keeper_.close();
  std::lock_guard loader(loaderMutex_);
  stopLoader();
}

pid_t WorkerPool::loaderPid() {
  std::lock_guard lock(loaderMutex_);
  return loaderPid_;
}

std::optional<WorkerPool::Lease> WorkerPool::acquire() {
  if (std::optional<Process> kept = keeper_.takeOrReserve()) return Lease(*this, *kept);
  const Process started = startProcess();
  if (started.fd < 0) {
    keeper_.release();
    return std::nullopt;
  }
  return Lease(*this, started);
}

WorkerPool::Process WorkerPool::startProcess() {
  std::lock_guard loader(loaderMutex_);
  // A loader that could not start or fork is not asked again for every chunk.
  if (loaderFailedAt_ && Clock::now() < *loaderFailedAt_ + deadlines_.retryLoaderAfter) return {};
  // A loader that has gone away or stopped answering since its last fork is ended and
  // started again, once.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (loaderSocket_ < 0 && !startLoader()) return {};
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
      unavailable(std::string("no socket for a decoding process: ") + std::strerror(errno));
      return {};
    }
    const auto deadline = Clock::now() + deadlines_.loaderAnswer;
    const bool sent = worker::sendSocket(loaderSocket_, pair[1], deadline);
    ::close(pair[1]);
    const pid_t pid = sent ? worker::receiveForkAnswer(loaderSocket_, deadline) : 0;
    if (pid > 0) {
      loaderFailedAt_.reset();
      return {pair[0], pid, pidfdOf(pid)};
    }
    ::close(pair[0]);
    if (pid < 0) {
      unavailable("the loader could not fork a decoding process");
      return {};
    }
    stopLoader();
  }
  return {};
}

bool WorkerPool::startLoader() {
  if (loaderProgram_.empty() || ::access(loaderProgram_.c_str(), X_OK) != 0) {
    return unavailable("no loader program at \"" + loaderProgram_ + "\"");
  }
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
    return unavailable(std::string("no socket for the loader: ") + std::strerror(errno));
  }
  // The loader's end becomes its descriptor 3; one that already is 3 would keep its
  // close-on-exec flag through a move onto itself.
  if (pair[1] == worker::kLoaderSocket) {
    const int moved = ::fcntl(pair[1], F_DUPFD_CLOEXEC, worker::kLoaderSocket + 1);
    ::close(pair[1]);
    pair[1] = moved;
  }
  // What the loader will load, as it was before: its verdict holds for these files only.
  const ModelIdentity files = identityOf(model().directory);
  pid_t pid = 0;
  int spawned = EBADF;
  const std::function<void()> spawn = [&] {
    if (pair[1] < 0) return;
    // It ends with this process, and checks that it was not orphaned before it asked to.
    spawned = spawnProgram(pid, loaderProgram_, {std::to_string(::getpid()), model().directory}, pair[1]);
  };
  if (!spawner_->run(spawn)) spawned = EAGAIN;
  if (pair[1] >= 0) ::close(pair[1]);
  if (spawned != 0) {
    ::close(pair[0]);
    return unavailable("cannot start " + loaderProgram_ + ": " + std::strerror(spawned));
  }
  const int pidfd = pidfdOf(pid);
  const std::optional<worker::LoaderStatus> status =
      worker::receiveLoaderStatus(pair[0], Clock::now() + deadlines_.loaderStart);
  if (!status || status->version != worker::kProtocolVersion || status->loading || !status->failure.empty()) {
    // One that died loading the model is given a moment to be reaped with its status.
    const bool died = status && status->loading && closedByPeer(pair[0]);
    ::close(pair[0]);
    const int ended = reapChild(pid, pidfd, Clock::now() + (died ? kKilledProcessGone : Clock::duration{}));
    if (pidfd >= 0) ::close(pidfd);
    if (!status) return unavailable("the loader " + loaderProgram_ + " did not start");
    if (status->version != worker::kProtocolVersion) {
      return unavailable("the loader " + loaderProgram_ + " speaks protocol version " +
                         std::to_string(status->version) + ", not " +
                         std::to_string(worker::kProtocolVersion));
    }
    if (status->loading && !died) {
      // Slow or stuck, it was ended here: that alone does not make the model damaged.
      return unavailable("the loader did not finish loading the model in time");
    }
    if (status->loading && ended != -1 && WIFSIGNALED(ended) && WTERMSIG(ended) == SIGKILL) {
      // Ended from outside (the kernel short of memory, or someone's kill): that says
      // nothing about the model either.
      return unavailable("the loader was killed while it loaded the model");
    }
    // The model ended the loader, or the recogniser refused it.
    const std::string refusal =
        status->loading
            ? damagedModelMessage(model(),
                                  "the speech recogniser ended while loading it (" +
                                      (ended == -1 ? std::string("unknown status") : howItEnded(ended)) + ")")
            : "The speech model in " + model().directory + " cannot be loaded: " + status->failure + ". " +
                  remedyFor(model());
    rule_.refused(files, refusal);
    return unavailable(refusal);
  }
  rule_.loaded(files);
  loaderSocket_ = pair[0];
  loaderPid_ = pid;
  loaderPidfd_ = pidfd;
  loaderFailedAt_.reset();
  return true;
}

void WorkerPool::stopLoader() {
  if (loaderSocket_ < 0) return;
  // Closing its socket ends the loader; one that is stopped or stuck is ended.
  ::close(loaderSocket_);
  loaderSocket_ = -1;
  reapChild(loaderPid_, loaderPidfd_, Clock::now() + deadlines_.loaderAnswer);
  if (loaderPidfd_ >= 0) ::close(loaderPidfd_);
  loaderPid_ = 0;
  loaderPidfd_ = -1;
}

bool WorkerPool::unavailable(const std::string& reason) {
  loaderFailedAt_ = Clock::now();
  rule_.noHelper(reason);
  qCWarning(lcSpeech).noquote() << "No decoding process:" << QString::fromStdString(reason);
  return false;
}

int WorkerPool::prove(const std::string& directory, std::chrono::milliseconds limit) {
  // The recogniser runs only in a program started afresh, never in a fork of this one:
  // where the loader program is missing, nothing can prove the model.
  if (loaderProgram_.empty() || ::access(loaderProgram_.c_str(), X_OK) != 0) return -1;
  pid_t pid = 0;
  int spawned = EBADF;
  const std::function<void()> spawn = [&] {
    spawned = spawnProgram(pid, loaderProgram_,
                           {worker::kProveArgument, std::to_string(::getpid()), directory}, -1);
  };
  if (!spawner_->run(spawn) || spawned != 0) return -1;
  const int pidfd = pidfdOf(pid);
  // One still loading at the deadline is ended (SIGKILL), which proves nothing.
  const int status = reapChild(pid, pidfd, Clock::now() + limit);
  if (pidfd >= 0) ::close(pidfd);
  return status;
}

}  // namespace tovra::speech
