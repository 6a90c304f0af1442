#pragma once
// What the engine and its decoding processes say to each other.
//
// A decoding process serves one connected stream socket: each request is a stretch of
// 16 kHz mono signal, each answer what the recogniser made of it. The process that
// forks them (the loader) holds the model and hears on a packet socket: first it says
// which version of this protocol it speaks as it starts loading the model, then
// whether the model loaded, then for each
// message carrying a socket it forks a decoding process that serves that socket, and
// answers once it has.
//
// The engine's side of every exchange has a deadline: a process that is stopped or
// stuck costs that exchange, never the caller's thread.

#include "platform/speech_recognizer/decoder_pool.h"

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace tovra::speech::worker {

using Deadline = std::chrono::steady_clock::time_point;
inline constexpr Deadline kNoDeadline = Deadline::max();

// Raised with every change to what is said below: a loader left over from another
// build of the engine (an upgrade during a session) is not talked to.
inline constexpr std::uint32_t kProtocolVersion = 3;

// The loader's file descriptor for its packet socket.
inline constexpr int kLoaderSocket = 3;

// Started as `tovra_speech_worker --prove <engine pid> <model folder>`, the loader
// program only loads the model, with its whole dictionary, and ends: status 0 when it
// loaded, kProverRefused when the recogniser refused it; the library's own end
// (exit status 1, or a signal) when the model ended it.
inline constexpr const char* kProveArgument = "--prove";
inline constexpr int kProverRefused = 2;

// A chunk longer than an hour is not a chunk the engine makes.
inline constexpr std::uint64_t kMaxSamples = std::uint64_t(16000) * 3600;
inline constexpr std::uint32_t kMaxTextBytes = 16u << 20;
// A failure is shown to the user: a few lines at most.
inline constexpr std::uint32_t kMaxFailureBytes = 4096;

// The decoding process is gone, stuck or speaking out of form: nothing it said can be
// used, and it must be ended.
class ProcessLost : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The whole buffer, retrying on interruption and short transfers; false when the peer
// is gone, the socket failed or the deadline passed. Writing to a closed peer never
// raises SIGPIPE.
bool sendAll(int fd, const void* data, std::size_t size, Deadline deadline = kNoDeadline);
bool receiveAll(int fd, void* data, std::size_t size, Deadline deadline = kNoDeadline);

// The engine's side of one exchange with a decoding process. Throws ProcessLost when
// the process is gone, answers out of form or not by `deadline`; the recogniser's own
// failure comes back as its message in a `std::runtime_error`.
DecodedChunk decodeRemotely(int fd, const std::int16_t* samples, std::size_t count, Deadline deadline);

// The decoding process's side: answers requests on `fd` until the engine closes it.
void serve(int fd, ps_decoder_t* decoder);

// The loader's first messages: its protocol version as it starts loading the model,
// then whether the model loaded (an empty failure) or not; and the engine's reading
// of them. Nothing when the loader is gone, silent until `deadline`, or says something
// else; `loading` when it said it was loading and nothing after that: it has died or
// hung on the model.
struct LoaderStatus {
  std::uint32_t version = 0;
  bool loading = false;
  std::string failure;
};
bool sendLoading(int fd, std::uint32_t version = kProtocolVersion);
bool sendLoaderStatus(int fd, const std::string& failure, std::uint32_t version = kProtocolVersion);
std::optional<LoaderStatus> receiveLoaderStatus(int fd, Deadline deadline);

// A socket passed in a packet, and the loader's receiving of it: -1 when the engine
// closed the packet socket.
bool sendSocket(int fd, int passed, Deadline deadline);
int receiveSocket(int fd);
// The loader's answer to a passed socket: the decoding process's id, or the failure
// to fork one (-1). The engine's reading of it gives 0 when the loader is gone or
// silent until `deadline`.
bool sendForkAnswer(int fd, pid_t pid);
pid_t receiveForkAnswer(int fd, Deadline deadline);

}  // namespace tovra::speech::worker
