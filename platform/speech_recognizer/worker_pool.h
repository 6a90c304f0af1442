#pragma once
// Decoding processes for the engine.
//
// A loader process (the program `tovra_speech_worker` next to the engine) loads the
// recogniser once and forks one decoding process per thread that decodes; they share
// the loaded model's pages with the loader and with each other, so eight of them cost
// far less than eight recognisers loaded in this process, and a fault in one ends
// that process, not the application. Processes left unused for a couple of seconds
// end, and the loader with the last of them.

#include "platform/speech_recognizer/decoder_pool.h"
#include "platform/speech_recognizer/idle_keeper.h"

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace tovra::speech {

class WorkerPool {
 public:
  // Sole use of one decoding process.
  class Lease {
   public:
    Lease(Lease&& other) noexcept : pool_(other.pool_), fd_(other.fd_), pid_(other.pid_) { other.fd_ = -1; }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Lease& operator=(Lease&&) = delete;
    ~Lease();
    // Throws when the process fails or is gone; the process is then given up.
    DecodedChunk decode(const std::int16_t* samples, std::size_t count);
    pid_t pid() const { return pid_; }

   private:
    friend class WorkerPool;
    Lease(WorkerPool& pool, int fd, pid_t pid) : pool_(pool), fd_(fd), pid_(pid) {}
    WorkerPool& pool_;
    int fd_;
    pid_t pid_ = 0;
  };

  // The process-wide pool, with the loader installed next to the engine; never
  // destroyed, so that its housekeeping thread can outlive static destruction at exit.
  static WorkerPool& shared();

  WorkerPool(std::string loaderProgram, int limit, std::chrono::milliseconds idleLifetime);
  // Ends its processes and the loader; no lease may outlive the pool.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Waits while `limit` processes are in use elsewhere. Empty when no decoding process
  // can be had (no loader program, a loader that cannot load the model): the caller
  // then decodes in its own process.
  std::optional<Lease> acquire();
  int limit() const { return keeper_.limit(); }
  // The loader's process id, 0 while none runs.
  pid_t loaderPid();

 private:
  struct Process {
    int fd = -1;
    pid_t pid = 0;
  };
  Process startProcess();
  bool startLoader();
  void stopLoader(bool wait);

  const std::string loaderProgram_;
  // Held while the loader starts, forks or stops; taken before the keeper's own lock,
  // never while it is held.
  std::mutex loaderMutex_;
  int loaderSocket_ = -1;
  pid_t loaderPid_ = 0;
  IdleKeeper<Process> keeper_;
};

}  // namespace tovra::speech
