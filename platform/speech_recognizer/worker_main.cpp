// The speech engine's loader: loads the recogniser once, then forks one decoding
// process for each socket the engine passes it. The decoding processes share the
// loaded model with the loader and with each other, page by page, until one of them
// writes to a page; most of the model (acoustic model, dictionary, language model)
// is only ever read, so a process costs a fraction of a freshly loaded recogniser.
//
// Started by the engine with its packet socket as file descriptor 3. Ends when the
// engine closes that socket, after its decoding processes have ended.
#include "platform/speech_recognizer/decoder_pool.h"
#include "platform/speech_recognizer/worker_protocol.h"

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <exception>

using namespace tovra::speech;

int main() {
  std::signal(SIGPIPE, SIG_IGN);
  // The kernel reaps the decoding processes as they end.
  std::signal(SIGCHLD, SIG_IGN);

  ps_decoder_t* decoder = nullptr;
  try {
    decoder = createDecoder();
  } catch (const std::exception& e) {
    worker::sendLoaderStatus(worker::kLoaderSocket, e.what());
    return 1;
  }
  if (!worker::sendLoaderStatus(worker::kLoaderSocket, "")) return 1;

  for (;;) {
    const int passed = worker::receiveSocket(worker::kLoaderSocket);
    if (passed < 0) break;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(worker::kLoaderSocket);
      worker::serve(passed, decoder);
      ::_exit(0);
    }
    ::close(passed);
    if (!worker::sendForkAnswer(worker::kLoaderSocket, pid)) break;
  }
  // With SIGCHLD ignored, wait() returns once every decoding process has ended.
  while (::wait(nullptr) > 0 || errno == EINTR) {
  }
  return 0;
}
