// Stands in for the engine's loader where a test needs one that misbehaves. What it
// does is named by TOVRA_STAND_IN_LOADER:
//   silent       never says anything
//   newer        speaks a later version of the protocol
//   unversioned  says "ready" the way loaders did before the protocol had a version
//   exits-loading   says it is loading the model, then exits with status 1 as the
//                   recogniser does on a damaged model
//   killed-loading  says it is loading the model, then is killed (SIGKILL)
//   hangs-loading   says it is loading the model, then says nothing more
// Each start appends this process's id to the file named by TOVRA_STAND_IN_LOADER_LOG.
// It stays until the engine closes its socket or ends it. Started to prove a model
// (`--prove`), it becomes the real loader program, which does that.
#include "platform/speech_recognizer/worker_protocol.h"

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace worker = tovra::speech::worker;

int main(int argc, char** argv) {
  if (const char* log = std::getenv("TOVRA_STAND_IN_LOADER_LOG")) {
    if (std::FILE* f = std::fopen(log, "ae")) {
      std::fprintf(f, "%d\n", int(::getpid()));
      std::fclose(f);
    }
  }
  if (argc > 1 && std::string(argv[1]) == worker::kProveArgument) {
    ::execv(TOVRA_SPEECH_WORKER, argv);
    return 127;
  }
  const char* mode = std::getenv("TOVRA_STAND_IN_LOADER");
  const std::string what = mode ? mode : "";
  if (what == "newer") {
    worker::sendLoaderStatus(worker::kLoaderSocket, "", worker::kProtocolVersion + 1);
  } else if (what == "unversioned") {
    ::send(worker::kLoaderSocket, "S", 1, MSG_NOSIGNAL);
  } else if (what.ends_with("-loading")) {
    worker::sendLoading(worker::kLoaderSocket);
    if (what == "exits-loading") std::exit(1);
    if (what == "killed-loading") std::raise(SIGKILL);
  }
  char byte = 0;
  while (::recv(worker::kLoaderSocket, &byte, 1, 0) > 0) {
  }
  return 0;
}
