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
// The pool also knows what became of its model: a loader that loaded it shows these
// files to be sound, and one that the model ended or refused shows them damaged.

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
  // A child of this process that loads a model nothing has vouched for yet, to see
  // that it can: with the whole dictionary, a few seconds.
  std::chrono::milliseconds childLoad{20000};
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
  const ModelPlace& model() const { return model_; }
  // Throws, saying what to do about it, when the model's files are not the ones their
  // package installed; they are read through once for each identity of theirs.
  void checkModel();
  // Empty when the model may be loaded in this process: a loader, or a child of this
  // process forked to see, has loaded these very files in this run, or they are what
  // their package installed. Otherwise why not, for the user: this process must not
  // be ended by a model nobody has loaded.
  std::string whyNotLoadHere();

 private:
  class SpawnThread;

  static void endProcess(Process& process);
  Process startProcess();
  bool startLoader();
  void stopLoader();
  // Remembers that no process can be had, and says why once.
  bool unavailable(const std::string& reason);
  // A loader's verdict on the files it was started on.
  void modelLoaded(const ModelIdentity& files);
  void modelRefused(const ModelIdentity& files, const std::string& message);

  const std::string loaderProgram_;
  const WorkerDeadlines deadlines_;
  const ModelPlace model_;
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

  // Taken after the loader's lock, never before it.
  std::mutex modelMutex_;
  // The files as they were when their checksums were compared, and the result.
  std::optional<ModelIdentity> checkedFiles_;
  ChecksumVerdict checksums_;
  // The files as they were when a loader last loaded them, or was ended or refused by
  // them (and what the user is told then).
  std::optional<ModelIdentity> loadedFiles_;
  std::optional<ModelIdentity> refusedFiles_;
  std::string refusal_;
  // Why the last loader could not be used.
  std::string unavailableReason_;
  // The files as they were when a child of this process last loaded them to see, and when.
  std::optional<ModelIdentity> childCheckedFiles_;
  std::chrono::steady_clock::time_point childCheckedAt_{};
};

}  // namespace tovra::speech
