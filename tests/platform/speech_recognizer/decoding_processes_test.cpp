// Decoding in processes forked from one loaded recogniser: the same text as decoding
// here, processes that end when unused, and a process or loader that dies, stops or
// misbehaves costing one chunk's answer or a moment, never the caller's text. Nothing
// they start outlives them or holds what it was not given.
#include "platform/speech_recognizer/recognizer.h"
#include "platform/speech_recognizer/worker_pool.h"
#include "platform/speech_recognizer/worker_protocol.h"
#include "support/speech_audio.h"
#include "support/wait.h"

#include <QLoggingCategory>
#include <QString>

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <future>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using tovra::speech::WorkerDeadlines;
using tovra::speech::WorkerPool;
using tovra::test::waitUntil;

// Still a process: /proc keeps an entry until it is reaped.
bool present(pid_t pid) { return pid > 0 && ::access(("/proc/" + std::to_string(pid)).c_str(), F_OK) == 0; }

bool processExists(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

// The processes whose parent is `parent`, from /proc. No process (0, as loaderPid()
// says when no loader runs) has none: the machine's first processes, whose parent is
// 0, never end and are no helper's.
std::vector<pid_t> childrenOf(pid_t parent) {
  std::vector<pid_t> children;
  if (parent <= 0) return children;
  DIR* dir = ::opendir("/proc");
  if (!dir) return children;
  while (const dirent* entry = ::readdir(dir)) {
    const pid_t pid = std::atoi(entry->d_name);
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // "pid (name) state ppid ...", where the name may hold anything but ends at the last ')'.
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int ppid = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == parent) {
      children.push_back(pid);
    }
  }
  ::closedir(dir);
  return children;
}

// What each open descriptor of `pid` refers to.
std::vector<std::string> openFiles(pid_t pid) {
  std::vector<std::string> files;
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return files;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    char target[4096];
    const ssize_t n = ::readlink((folder + "/" + entry->d_name).c_str(), target, sizeof target - 1);
    if (n > 0) files.push_back(std::string(entry->d_name) + " -> " + std::string(target, std::size_t(n)));
  }
  ::closedir(dir);
  return files;
}

std::string fileOf(pid_t pid, int fd) {
  char target[4096];
  const std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
  return n > 0 ? std::string(target, std::size_t(n)) : std::string();
}

std::string joinedText(const tovra::speech::Transcript& t) {
  std::string out;
  for (const auto& s : t.segments) {
    out += std::to_string(s.fromTs) + "-" + std::to_string(s.toTs) + " " + s.text + "\n";
  }
  return out;
}

const std::vector<std::int16_t>& speech() {
  static const auto samples = tovra::test::joinedLibrivoxSpeech();
  return samples;
}

// The text of an undisturbed run, decoded in this process.
const std::string& undisturbedText() {
  static const std::string text = joinedText(tovra::speech::recognize(speech(), 4, {}, nullptr));
  return text;
}

// The engine's deadlines, but a loader's start may take as long as a machine busy with
// the rest of the suite makes it: a test that needs a loader must not get this process
// instead.
WorkerDeadlines patientStart() {
  WorkerDeadlines d;
  d.loaderStart = 60s;
  return d;
}

// Deadlines short enough to keep a stuck process's cost small here, still far above
// what a healthy process needs.
WorkerDeadlines testDeadlines() {
  WorkerDeadlines d = patientStart();
  d.loaderAnswer = 2s;
  d.exchangeBase = 5s;
  d.perAudio = 2;
  return d;
}

// Long enough for a transcription on a machine busy with the whole suite: what this
// catches is a hang.
constexpr std::chrono::seconds kTranscriptionLimit{300};

// A transcription on another thread, so that a hang shows as a failure.
struct Transcription {
  Transcription(WorkerPool& pool, int threads)
      : result(std::async(std::launch::async, [&pool, threads] {
          return joinedText(tovra::speech::recognize(speech(), threads, {}, &pool));
        })) {}
  // The text, or a failure when it has not finished within `limit`.
  std::string text(std::chrono::seconds limit) {
    if (result.wait_for(limit) != std::future_status::ready) {
      ADD_FAILURE() << "the transcription did not finish within " << limit.count() << " s";
      return "(hung)";
    }
    try {
      return result.get();
    } catch (const std::exception& e) {
      return std::string("(failed: ") + e.what() + ")";
    }
  }
  std::future<std::string> result;
};

bool noneLeft(const std::set<pid_t>& pids) { return std::none_of(pids.begin(), pids.end(), present); }

// Then ends whatever a failing case left behind, so that it does not hold up the next.
void expectNoneLeft(const std::set<pid_t>& pids) {
  for (const pid_t pid : pids) {
    EXPECT_FALSE(present(pid)) << pid << " left behind";
    if (present(pid)) ::kill(pid, SIGKILL);
  }
}

TEST(DecodingProcessesTest, GiveTheTextThisProcessGivesAndEndWhenUnused) {
  WorkerPool pool(TOVRA_SPEECH_WORKER, 4, 300ms, patientStart());
  const auto samples = tovra::test::joinedLibrivoxSpeech();
  const auto here = tovra::speech::recognize(samples, 4, {}, nullptr);
  pid_t loader = 0;
  tovra::speech::Transcript there;
  {
    // While a process is held, the loader runs.
    auto held = pool.acquire();
    ASSERT_TRUE(held.has_value());
    loader = pool.loaderPid();
    ASSERT_TRUE(processExists(loader));
    EXPECT_TRUE(processExists(held->pid()));
    there = tovra::speech::recognize(samples, 4, {}, &pool);
  }
  EXPECT_FALSE(there.text.empty());
  EXPECT_EQ(there.text, here.text);
  EXPECT_EQ(joinedText(there), joinedText(here));

  // Unused for the idle lifetime, every process ends and the loader is reaped.
  EXPECT_TRUE(waitUntil([&] { return pool.loaderPid() == 0 && !processExists(loader); }, 20000));
  // And the next transcription starts them again.
  EXPECT_EQ(tovra::speech::recognize(tovra::test::goForwardSpeech(), 1, {}, &pool).text,
            "go forward ten meters");
}

TEST(DecodingProcessesTest, AProcessThatDiesFailsItsChunkAndTheNextOneWorks) {
  WorkerPool pool(TOVRA_SPEECH_WORKER, 2, 5s, patientStart());
  const auto speech = tovra::test::goForwardSpeech();
  {
    auto lease = pool.acquire();
    ASSERT_TRUE(lease.has_value());
    ASSERT_GT(lease->pid(), 0);
    ASSERT_EQ(::kill(lease->pid(), SIGKILL), 0);
    try {
      lease->decode(speech.data(), speech.size());
      FAIL() << "a killed process answered";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("stopped unexpectedly"), std::string::npos) << e.what();
    }
  }
  auto fresh = pool.acquire();
  ASSERT_TRUE(fresh.has_value());
  EXPECT_EQ(fresh->decode(speech.data(), speech.size()).text, "go forward ten meters");
}

// A process that failed is the last one as much as one given back: the loader, which
// holds the whole model, ends after the idle lifetime all the same.
TEST(DecodingProcessesTest, TheLoaderEndsAfterItsLastProcessFailed) {
  WorkerPool pool(TOVRA_SPEECH_WORKER, 2, 300ms, patientStart());
  const auto speech = tovra::test::goForwardSpeech();
  const pid_t loader = [&] {
    auto lease = pool.acquire();
    EXPECT_TRUE(lease.has_value());
    if (!lease) return pid_t(0);
    // Noted while its process is held: once that has failed, a slow machine may let
    // the idle lifetime pass before the next line.
    const pid_t running = pool.loaderPid();
    ::kill(lease->pid(), SIGKILL);
    EXPECT_THROW(lease->decode(speech.data(), speech.size()), tovra::speech::worker::ProcessLost);
    return running;
  }();
  ASSERT_GT(loader, 0);
  EXPECT_TRUE(waitUntil([&] { return pool.loaderPid() == 0 && !present(loader); }, 20000));
}

TEST(DecodingProcessesTest, ALoaderThatDiedIsStartedAgainAndItsProcessesEndWithIt) {
  WorkerPool pool(TOVRA_SPEECH_WORKER, 2, 5s, patientStart());
  const auto speech = tovra::test::goForwardSpeech();
  auto first = pool.acquire();
  ASSERT_TRUE(first.has_value());
  const pid_t loader = pool.loaderPid();
  ASSERT_GT(loader, 0);
  ASSERT_EQ(::kill(loader, SIGKILL), 0);
  EXPECT_TRUE(waitUntil([&] { return !present(first->pid()); })) << "a decoding process outlived its loader";
  EXPECT_THROW(first->decode(speech.data(), speech.size()), tovra::speech::worker::ProcessLost);
  // A second process needs a new loader.
  auto second = pool.acquire();
  ASSERT_TRUE(second.has_value());
  EXPECT_NE(pool.loaderPid(), loader);
  EXPECT_EQ(second->decode(speech.data(), speech.size()).text, "go forward ten meters");
}

// The loader ends with the thread that started it, if that is not the pool's own: a
// request's thread ends long before the loader should.
TEST(DecodingProcessesTest, ALoaderOutlivesTheThreadThatAskedForIt) {
  WorkerPool pool(TOVRA_SPEECH_WORKER, 2, 5s, patientStart());
  std::optional<WorkerPool::Lease> lease;
  std::thread([&] {
    if (auto leased = pool.acquire()) lease.emplace(std::move(*leased));
  }).join();
  ASSERT_TRUE(lease.has_value());
  const pid_t loader = pool.loaderPid();
  const auto speech = tovra::test::goForwardSpeech();
  EXPECT_EQ(lease->decode(speech.data(), speech.size()).text, "go forward ten meters");
  EXPECT_EQ(pool.loaderPid(), loader);
  EXPECT_TRUE(processExists(loader));
}

// The loader is found next to this code by an absolute path, however the program it
// is linked into was started: this test starts itself again under other names, from
// another folder, and the copy reports what it found.
TEST(DecodingProcessesTest, TheInstalledLoaderIsFoundHoweverTheProgramWasStarted) {
  if (const char* report = std::getenv("TOVRA_REPORT_INSTALLED_LOADER")) {
    std::ofstream(report) << WorkerPool::installedLoader();
    return;
  }
  char expected[PATH_MAX];
  ASSERT_NE(::realpath(TOVRA_SPEECH_WORKER, expected), nullptr);
  const char* names[] = {"speech_recognizer_processes_test", "./speech_recognizer_processes_test",
                         "../bin/speech_recognizer_processes_test"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    char report[] = "/tmp/tovra-loader-path-XXXXXX";
    const int reportFd = ::mkstemp(report);
    ASSERT_GE(reportFd, 0);
    ::close(reportFd);
    const pid_t copy = ::fork();
    ASSERT_GE(copy, 0);
    if (copy == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDOUT_FILENO);
      if (::chdir("/") != 0) ::_exit(126);
      ::setenv("TOVRA_REPORT_INSTALLED_LOADER", report, 1);
      char filter[] =
          "--gtest_filter=DecodingProcessesTest.TheInstalledLoaderIsFoundHoweverTheProgramWasStarted";
      std::string argv0 = name;
      char* argv[] = {argv0.data(), filter, nullptr};
      ::execv("/proc/self/exe", argv);
      ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(copy, &status, 0), copy);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::string found;
    std::getline(std::ifstream(report), found);
    ::unlink(report);
    EXPECT_EQ(found, expected);
  }
}

// Without a loader that starts, chunks are decoded in this process.
TEST(DecodingProcessesTest, WithoutALoaderThisProcessDecodes) {
  const char* loaders[] = {"/nonexistent/tovra_speech_worker", "/bin/false", ""};
  for (const char* program : loaders) {
    SCOPED_TRACE(program);
    WorkerPool pool(program, 2, 300ms);
    EXPECT_FALSE(pool.acquire().has_value());
    EXPECT_EQ(pool.loaderPid(), 0);
    EXPECT_EQ(tovra::speech::recognize(tovra::test::goForwardSpeech(), 2, {}, &pool).text,
              "go forward ten meters");
  }
}

// Warnings of the speech engine's category, counted wherever the engine writes them.
std::atomic<int> speechWarnings{0};
void countSpeechWarnings(QtMsgType type, const QMessageLogContext& context, const QString&) {
  if (type == QtWarningMsg && context.category && QString::fromLatin1(context.category) == "tovra.speech") {
    ++speechWarnings;
  }
}

// A loader that starts but never answers, or speaks another version of the protocol,
// is tried once: every chunk of this transcription and the next is decoded here, with
// one warning.
TEST(DecodingProcessesTest, AMisbehavingLoaderIsTriedOnceAndThisProcessDecodes) {
  const char* modes[] = {"silent", "newer", "unversioned"};
  for (const char* mode : modes) {
    SCOPED_TRACE(mode);
    char log[] = "/tmp/tovra-stand-in-XXXXXX";
    const int logFd = ::mkstemp(log);
    ASSERT_GE(logFd, 0);
    ::close(logFd);
    ::setenv("TOVRA_STAND_IN_LOADER", mode, 1);
    ::setenv("TOVRA_STAND_IN_LOADER_LOG", log, 1);
    speechWarnings = 0;
    const QtMessageHandler previous = qInstallMessageHandler(countSpeechWarnings);
    {
      WorkerDeadlines deadlines = testDeadlines();
      deadlines.loaderStart = 1s;
      // However long the two take on a busy machine, the loader is not tried again.
      deadlines.retryLoaderAfter = std::chrono::hours(1);
      WorkerPool pool(TOVRA_STAND_IN_LOADER, 4, 300ms, deadlines);
      EXPECT_EQ(Transcription(pool, 4).text(kTranscriptionLimit), undisturbedText());
      EXPECT_EQ(Transcription(pool, 4).text(kTranscriptionLimit), undisturbedText());
      EXPECT_EQ(pool.loaderPid(), 0);
    }
    qInstallMessageHandler(previous);
    ::unsetenv("TOVRA_STAND_IN_LOADER");
    ::unsetenv("TOVRA_STAND_IN_LOADER_LOG");
    std::vector<pid_t> starts;
    std::ifstream in(log);
    for (pid_t pid = 0; in >> pid;) starts.push_back(pid);
    ::unlink(log);
    EXPECT_EQ(starts.size(), 1u);
    EXPECT_EQ(speechWarnings.load(), 1);
    for (const pid_t pid : starts) EXPECT_FALSE(present(pid)) << "stand-in loader " << pid << " left behind";
  }
}

// A decoding process stopped or killed in the middle of a real transcription costs its
// chunk a second decoding; the text is the undisturbed one and nothing stays behind.
TEST(DecodingProcessesTest, ADisturbedProcessCostsOnlyItsChunk) {
  struct Case {
    const char* name;
    int signal;
  };
  const Case cases[] = {{"stopped", SIGSTOP}, {"killed", SIGKILL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::set<pid_t> seen;
    {
      WorkerPool pool(TOVRA_SPEECH_WORKER, 4, 300ms, testDeadlines());
      Transcription transcription(pool, 4);
      pid_t loader = 0;
      std::vector<pid_t> processes;
      ASSERT_TRUE(waitUntil([&] {
        loader = pool.loaderPid();
        processes = childrenOf(loader);
        return loader > 0 && !processes.empty();
      }));
      seen.insert(loader);
      ASSERT_EQ(::kill(processes.front(), c.signal), 0);
      seen.insert(processes.front());
      EXPECT_EQ(transcription.text(kTranscriptionLimit), undisturbedText());
      for (const pid_t pid : childrenOf(loader)) seen.insert(pid);
      // Unused, everything ends: the disturbed process too.
      EXPECT_TRUE(waitUntil([&] { return pool.loaderPid() == 0 && noneLeft(seen); }, 20000));
    }
    expectNoneLeft(seen);
  }
}

// Every decoding process killed as soon as it appears, for the whole transcription:
// each chunk is lost twice, and is then decoded here, on a model that a loader has
// just loaded (or that its package vouches for), into the undisturbed text.
TEST(DecodingProcessesTest, EveryProcessKilledAsItAppearsStillGivesTheText) {
  struct Case {
    const char* name;
    tovra::speech::ModelPlace model;
  };
  const std::string installed = tovra::speech::recognizerModelDirectory();
  const Case cases[] = {{"the installed model", tovra::speech::ModelPlace::installed()},
                        {"a model no package claims", {installed, "", "/"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::set<pid_t> seen;
    std::atomic<bool> stop{false};
    std::atomic<int> killed{0};
    {
      WorkerPool pool(TOVRA_SPEECH_WORKER, 4, 300ms, testDeadlines(), c.model);
      std::thread killer([&] {
        while (!stop.load()) {
          // No loader, no children: 0 would name the system's own first processes.
          if (const pid_t loader = pool.loaderPid(); loader > 0) {
            seen.insert(loader);
            for (const pid_t pid : childrenOf(loader)) {
              if (::kill(pid, SIGKILL) == 0 && seen.insert(pid).second) ++killed;
            }
          }
          std::this_thread::sleep_for(1ms);
        }
      });
      Transcription transcription(pool, 4);
      EXPECT_EQ(transcription.text(kTranscriptionLimit), undisturbedText());
      stop = true;
      killer.join();
      EXPECT_GT(killed.load(), 0);
      EXPECT_TRUE(waitUntil([&] { return pool.loaderPid() == 0 && noneLeft(seen); }, 20000));
    }
    expectNoneLeft(seen);
  }
}

// A loader stopped while its processes wait between two transcriptions: the next one
// finds it, or finds it gone, and gives its text all the same.
TEST(DecodingProcessesTest, ALoaderStoppedBetweenTranscriptionsDoesNotHoldUpTheNext) {
  struct Case {
    const char* name;
    bool afterIdleEnd;
  };
  const Case cases[] = {{"while its processes are kept", false}, {"until they have ended", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::set<pid_t> seen;
    {
      WorkerPool pool(TOVRA_SPEECH_WORKER, 4, 1s, testDeadlines());
      EXPECT_EQ(Transcription(pool, 4).text(kTranscriptionLimit), undisturbedText());
      // A process held while the loader and the processes it keeps are noted, so that
      // however slow this machine is, their idle lifetime has not ended them meanwhile;
      // given back, it waits among them.
      pid_t loader = 0;
      std::vector<pid_t> kept;
      {
        auto lease = pool.acquire();
        ASSERT_TRUE(lease.has_value());
        loader = pool.loaderPid();
        kept = childrenOf(loader);
      }
      ASSERT_GT(loader, 0);
      ASSERT_FALSE(kept.empty());
      seen.insert(loader);
      seen.insert(kept.begin(), kept.end());
      ASSERT_EQ(::kill(loader, SIGSTOP), 0);
      if (c.afterIdleEnd) {
        EXPECT_TRUE(waitUntil([&] { return noneLeft({kept.begin(), kept.end()}); }, 20000));
      }
      EXPECT_EQ(Transcription(pool, 4).text(kTranscriptionLimit), undisturbedText());
      const pid_t nextLoader = pool.loaderPid();
      seen.insert(nextLoader);
      for (const pid_t pid : childrenOf(nextLoader)) seen.insert(pid);
      EXPECT_TRUE(waitUntil([&] { return pool.loaderPid() == 0 && noneLeft(seen); }, 20000));
    }
    expectNoneLeft(seen);
  }
}

// Descriptors this process left inheritable, and its standard input and output, are
// not the loader's or its processes' to hold; its error stream is.
TEST(DecodingProcessesTest, HelpersHoldOnlyTheirOwnDescriptors) {
  char path[] = "/tmp/tovra-inherited-XXXXXX";
  const int created = ::mkstemp(path);
  ASSERT_GE(created, 0);
  // Well above the loader's own socket, and inheritable.
  const int inheritable = ::fcntl(created, F_DUPFD, 20);
  ::close(created);
  ASSERT_GE(inheritable, 20);
  ASSERT_EQ(::fcntl(inheritable, F_GETFD) & FD_CLOEXEC, 0);
  {
    WorkerPool pool(TOVRA_SPEECH_WORKER, 2, 5s, patientStart());
    auto lease = pool.acquire();
    ASSERT_TRUE(lease.has_value());
    for (const pid_t pid : {pool.loaderPid(), lease->pid()}) {
      SCOPED_TRACE(pid == lease->pid() ? "decoding process" : "loader");
      const std::vector<std::string> files = openFiles(pid);
      EXPECT_FALSE(files.empty());
      for (const std::string& file : files) {
        EXPECT_EQ(file.find(path), std::string::npos) << file;
        // Beyond the standard streams: its sockets and the dictionary it made itself.
        const int fd = std::atoi(file.c_str());
        if (fd > 2) {
          EXPECT_TRUE(file.find("socket:") != std::string::npos ||
                      file.find("/memfd:tovra-dictionary") != std::string::npos)
              << file;
        }
      }
      EXPECT_EQ(fileOf(pid, 0), "/dev/null");
      EXPECT_EQ(fileOf(pid, 1), "/dev/null");
      EXPECT_EQ(fileOf(pid, 2), fileOf(::getpid(), 2));
    }
  }
  ::close(inheritable);
  ::unlink(path);
}

// When the process that started them ends, however it ends, its loader and decoding
// processes end too: idle, busy decoding, or stopped.
TEST(DecodingProcessesTest, HelpersEndWithTheEngine) {
  enum class Disturb { None, StopAProcess, StopTheLoader };
  struct Case {
    const char* name;
    Disturb disturb;
  };
  const Case cases[] = {{"while it transcribes", Disturb::None},
                        {"while one of its processes is stopped", Disturb::StopAProcess},
                        {"while its loader is stopped", Disturb::StopTheLoader}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int report[2];
    ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
    const pid_t engine = ::fork();
    ASSERT_GE(engine, 0);
    if (engine == 0) {
      // The engine: starts its helpers, says who they are, then transcribes until ended.
      ::close(report[0]);
      WorkerPool pool(TOVRA_SPEECH_WORKER, 4, 60s, patientStart());
      auto lease = pool.acquire();
      const pid_t ids[2] = {pool.loaderPid(), lease ? lease->pid() : 0};
      if (::write(report[1], ids, sizeof ids) != ssize_t(sizeof ids)) ::_exit(1);
      ::close(report[1]);
      lease.reset();
      for (;;) tovra::speech::recognize(speech(), 4, {}, &pool);
    }
    ::close(report[1]);
    pid_t ids[2] = {0, 0};
    const bool reported = ::read(report[0], ids, sizeof ids) == ssize_t(sizeof ids);
    ::close(report[0]);
    std::set<pid_t> seen;
    if (reported) {
      const pid_t loader = ids[0];
      seen.insert(loader);
      // Wait until the transcription has its processes.
      waitUntil([&] { return childrenOf(loader).size() >= 2; });
      for (const pid_t pid : childrenOf(loader)) seen.insert(pid);
      if (c.disturb == Disturb::StopAProcess) ::kill(ids[1], SIGSTOP);
      if (c.disturb == Disturb::StopTheLoader) ::kill(loader, SIGSTOP);
    }
    ::kill(engine, SIGKILL);
    ::waitpid(engine, nullptr, 0);
    ASSERT_TRUE(reported);
    EXPECT_GT(ids[0], 0);
    EXPECT_GT(ids[1], 0);
    EXPECT_TRUE(waitUntil([&] { return noneLeft(seen); })) << "helpers outlived the engine";
    expectNoneLeft(seen);
  }
}

}  // namespace
