#pragma once
// Decoding processes for the engine.
//
// A loader process (the program `tovra_speech_worker` next to the engine) loads the
// recogniser once and forks one decoding process per thread that decodes; they share
// the loaded model's pages with the loader and with each other, so eight of them cost
// far less than eight recognisers loaded in this process, and a fault in one ends
// that process, not the application. Processes left unused for a couple of seconds
// end, and the loader with the last of them; all of them end with this process.
//
// The pool tells its model's rule (ModelRule, speech_model.h) what became of the
// model: a loader that loaded it shows these files to be sound, and one that the model
// ended or refused shows them damaged; and it lends the rule its program to prove a
// model in, started afresh with `--prove`.

#include "platform/speech_recognizer/decoder_pool.h"
#include "platform/speech_recognizer/idle_keeper.h"
#include "platform/speech_recognizer/speech_model.h"

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tovra::speech {

// How long the pool waits for its processes. Each is generous for a slow machine
// under load: one that passes means the process is stopped or stuck, not slow.
struct WorkerDeadlines {
  // A loader loads the model in about half a second.
  std::chrono::milliseconds loaderStart{10000};
  // A fork, or the loader's own end once its socket closed.
  std::chrono::milliseconds loaderAnswer{5000};
  // One chunk's decoding: this, and `perAudio` times the chunk's duration.
  std::chrono::milliseconds exchangeBase{10000};
  int perAudio = 4;
  // The loader program started to prove a model nothing has vouched for yet: it loads
  // the whole dictionary, a few seconds; far longer on a machine under load.
  std::chrono::milliseconds proverLoad{30000};
  // A loader that failed to start is not tried again for this long: this process
  // decodes meanwhile.
  std::chrono::milliseconds retryLoaderAfter{30000};
};

class WorkerPool {
  struct Process {
    int fd = -1;
    pid_t pid = 0;
    int pidfd = -1;  // -1 where the kernel has none
  };

 public:
  // Sole use of one decoding process.
  class Lease {
   public:
    Lease(Lease&& other) noexcept : pool_(other.pool_), process_(other.process_) { other.process_ = {}; }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Lease& operator=(Lease&&) = delete;
    ~Lease();
    // Throws worker::ProcessLost when the process is gone or does not answer in time,
    // and the recogniser's failure as a std::runtime_error; either way the process
    // has then been ended.
    DecodedChunk decode(const std::int16_t* samples, std::size_t count);
    pid_t pid() const { return process_.pid; }

   private:
    friend class WorkerPool;
    Lease(WorkerPool& pool, Process process) : pool_(pool), process_(process) {}
    WorkerPool& pool_;
    Process process_;
  };

  // The process-wide pool, with the loader installed next to the engine; never
  // destroyed, so that its housekeeping thread can outlive static destruction at exit.
  static WorkerPool& shared();
  // The loader installed next to the file this code was loaded from (the engine's
  // library, or the program it is linked into), as an absolute path; empty when that
  // file cannot be found.
  static std::string installedLoader();

  WorkerPool(std::string loaderProgram, int limit, std::chrono::milliseconds idleLifetime,
             WorkerDeadlines deadlines = {}, ModelPlace model = ModelPlace::installed());
  // Ends its processes and the loader; no lease may outlive the pool.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Waits while `limit` processes are in use elsewhere. Empty when no decoding process
  // can be had (no loader program, a loader that cannot load the model, does not
  // answer or speaks another version of the protocol): the caller then decodes in
  // its own process.
  std::optional<Lease> acquire();
  int limit() const { return keeper_.limit(); }
  // The loader's process id, 0 while none runs.
  pid_t loaderPid();

  // The model its processes load.
  const ModelPlace& model() const { return rule_.place(); }
  // The model's rule, asked (ModelRule::check and ::whyNotLoadHere).
  void checkModel() { rule_.check(); }
  std::string whyNotLoadHere() { return rule_.whyNotLoadHere(); }

 private:
  class SpawnThread;

  static void endProcess(Process& process);
  Process startProcess();
  bool startLoader();
  void stopLoader();
  // Remembers that no process can be had, and says why once.
  bool unavailable(const std::string& reason);
  // ModelRule::Prover: the loader program started with `--prove`.
  int prove(const std::string& directory, std::chrono::milliseconds limit);

  const std::string loaderProgram_;
  const WorkerDeadlines deadlines_;
  // Held while the loader starts, forks or stops; taken before the keeper's own lock,
  // never while it is held.
  std::mutex loaderMutex_;
  int loaderSocket_ = -1;
  pid_t loaderPid_ = 0;
  int loaderPidfd_ = -1;
  // When a loader last failed to start or fork, while that is remembered.
  std::optional<std::chrono::steady_clock::time_point> loaderFailedAt_;
  std::unique_ptr<SpawnThread> spawner_;
  IdleKeeper<Process> keeper_;

  // Its lock is taken after the loader's lock, never before it.
  ModelRule rule_;
};

}  // namespace tovra::speech
