// The speech engine's loader: loads the recogniser once, then forks one decoding
// process for each socket the engine passes it. The decoding processes share the
// loaded model with the loader and with each other, page by page, until one of them
// writes to a page; most of the model (acoustic model, dictionary, language model)
// is only ever read, so a process costs a fraction of a freshly loaded recogniser.
//
// Started by the engine with its packet socket as file descriptor 3, and the engine's
// process id and the model's folder as its arguments. Ends when the engine closes that
// socket or ends itself, however it ends; its decoding processes end with it.
//
// Started with `--prove` before those arguments, it only loads the model and ends, so
// that a model nothing vouches for is tried in a program of its own, never in a fork
// of the engine's threaded process.
#include "platform/speech_recognizer/decoder_pool.h"
#include "platform/speech_recognizer/worker_protocol.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

using namespace tovra::speech;

namespace {

// Ends this process when `parent` does: false when it already has (this process was
// handed to another parent before the request took effect).
bool endWithParent(pid_t parent) {
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) return true;  // best effort
  return parent <= 0 || ::getppid() == parent;
}

// Whatever the engine's process left open and inheritable (its files, its sockets,
// its terminal) is not this process's to hold: only the packet socket and the error
// stream stay.
void keepOnlyWhatWasAskedFor(int firstClosed) {
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null >= 0) {
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    if (null >= firstClosed) ::close(null);
  }
  if (::close_range(unsigned(firstClosed), ~0U, 0) == 0) return;
  // Kernels before close_range: each descriptor listed in /proc.
  std::vector<int> open;
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    const int listing = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
      char* end = nullptr;
      const long fd = std::strtol(entry->d_name, &end, 10);
      if (end != entry->d_name && *end == '\0' && fd >= firstClosed && fd != listing) {
        open.push_back(int(fd));
      }
    }
    ::closedir(dir);
  }
  for (const int fd : open) ::close(fd);
}

pid_t engineProcess(const char* argument) {
  char* end = nullptr;
  const long pid = std::strtol(argument, &end, 10);
  return end != argument && *end == '\0' && pid > 0 ? pid_t(pid) : 0;
}

// Loads the model in `directory` and ends.
int prove(const char* engine, const char* directory) {
  if (!endWithParent(engineProcess(engine))) return 1;
  keepOnlyWhatWasAskedFor(STDERR_FILENO + 1);
  try {
    destroyDecoder(createDecoder(directory, false));
  } catch (const std::exception&) {
    return worker::kProverRefused;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == worker::kProveArgument) return prove(argv[2], argv[3]);
  if (!endWithParent(argc >= 2 ? engineProcess(argv[1]) : 0)) return 1;
  keepOnlyWhatWasAskedFor(worker::kLoaderSocket + 1);
  std::signal(SIGPIPE, SIG_IGN);
  // The kernel reaps the decoding processes as they end.
  std::signal(SIGCHLD, SIG_IGN);

  // Said first: if the model ends this process, the engine knows it was the model.
  if (!worker::sendLoading(worker::kLoaderSocket)) return 1;
  ps_decoder_t* decoder = nullptr;
  try {
    decoder = argc >= 3 && argv[2][0] != '\0' ? createDecoder(argv[2]) : createDecoder();
  } catch (const std::exception& e) {
    worker::sendLoaderStatus(worker::kLoaderSocket, e.what());
    return 1;
  }
  if (!worker::sendLoaderStatus(worker::kLoaderSocket, "")) return 1;

  const pid_t loader = ::getpid();
  for (;;) {
    const int passed = worker::receiveSocket(worker::kLoaderSocket);
    if (passed < 0) break;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(worker::kLoaderSocket);
      if (endWithParent(loader)) worker::serve(passed, decoder);
      ::_exit(0);
    }
    ::close(passed);
    if (!worker::sendForkAnswer(worker::kLoaderSocket, pid)) break;
  }
  // The engine has closed the socket, or has gone: its decoding processes are not
  // needed any more and end with this process.
  return 0;
}
