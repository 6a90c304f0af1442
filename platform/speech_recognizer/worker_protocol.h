#pragma once
// What the engine and its decoding processes say to each other.
//
// A decoding process serves one connected stream socket: each request is a stretch of
// 16 kHz mono signal, each answer what the recogniser made of it. The process that
// forks them (the loader) holds the model and hears on a packet socket: first it says
// whether the model loaded, then for each message carrying a socket it forks a
// decoding process that serves that socket, and answers once it has.

#include "platform/speech_recognizer/decoder_pool.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tovra::speech::worker {

// The loader's file descriptor for its packet socket.
inline constexpr int kLoaderSocket = 3;

// A chunk longer than an hour is not a chunk the engine makes.
inline constexpr std::uint64_t kMaxSamples = std::uint64_t(16000) * 3600;
inline constexpr std::uint32_t kMaxTextBytes = 16u << 20;

// The whole buffer, retrying on interruption and short transfers; false when the peer
// is gone or the socket failed. Writing to a closed peer never raises SIGPIPE.
bool sendAll(int fd, const void* data, std::size_t size);
bool receiveAll(int fd, void* data, std::size_t size);

// The engine's side of one exchange with a decoding process. Throws when the process
// is gone or answers out of form; the recogniser's own failure comes back as its
// message in a `std::runtime_error` too.
DecodedChunk decodeRemotely(int fd, const std::int16_t* samples, std::size_t count);

// The decoding process's side: answers requests on `fd` until the engine closes it.
void serve(int fd, ps_decoder_t* decoder);

// The loader's side: what it says once the model is loaded or failed to load, and
// what the engine makes of it (nothing when the loader is gone).
bool sendLoaderStatus(int fd, const std::string& failure);
std::optional<std::string> receiveLoaderStatus(int fd, int timeoutMs);

// A socket passed in a packet, and the loader's receiving of it: -1 when the engine
// closed the packet socket.
bool sendSocket(int fd, int passed);
int receiveSocket(int fd);
// The loader's answer to a passed socket: the decoding process's id, or the failure
// to fork one (-1). The engine's reading of it gives 0 when the loader is gone.
bool sendForkAnswer(int fd, pid_t pid);
pid_t receiveForkAnswer(int fd);

}  // namespace tovra::speech::worker
