/*
 * Implements both ends of the socket exchanges between the engine, the loader and its decoding
 * processes. sendAll and receiveAll loop over partial transfers; with a deadline each try first
 * polls through `ready` and then transfers with MSG_DONTWAIT, and without one the send or recv
 * simply blocks. decodeRemotely writes a 64-bit sample count and the samples, then reads a
 * ReplyHead and its text, and serve is the matching loop inside a decoding process. Loader status
 * ('L', then 'S') and fork answers ('K') are each sent in one call and read by one recv, while
 * descriptors travel as SCM_RIGHTS control messages.
 */
#include "platform/speech_recognizer/worker_protocol.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace tovra::speech::worker {
namespace {

// Sent and read as raw bytes, so both sides must share this layout: four 32-bit fields, 16 bytes.
struct ReplyHead {
  std::int32_t ok = 0;  // 1: a decoded chunk follows; 0: the failure's message follows
  std::int32_t firstFrame = -1;
  std::int32_t endFrame = -1;
  std::uint32_t textBytes = 0;
};

// Caps the text at the same limit decodeRemotely checks textBytes against, so a 5000-byte failure
// goes out as its first 4096 bytes. The header is sent with the capped length.
bool reply(int fd, const ReplyHead& head, const std::string& text) {
  ReplyHead sent = head;
  const std::size_t cap = head.ok == 1 ? kMaxTextBytes : kMaxFailureBytes;
  sent.textBytes = std::uint32_t(std::min<std::size_t>(text.size(), cap));
  return sendAll(fd, &sent, sizeof sent) && sendAll(fd, text.data(), sent.textBytes);
}

// Until `fd` is ready for `events` or the deadline passes; without a deadline the
// caller's blocking call does the waiting.
bool ready(int fd, short events, Deadline deadline) {
  // Reporting ready at once lets the blocking send or recv that follows do the waiting.
  if (deadline == kNoDeadline) return true;
  for (;;) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, events, 0};
    // The cap keeps a far deadline from overflowing the int timeout. The loop recomputes what is
    // left after each wake.
    const int n = ::poll(&p, 1, int(std::min<std::int64_t>(left.count(), 60000)));
    if (n > 0) return true;  // readable, writable, or failed: the transfer says which
    // A timeout (n == 0) or EINTR loops; the next pass finds no time left or polls again.
    if (n < 0 && errno != EINTR) return false;
  }
}

// A blocking call while there is no deadline; otherwise a waiting one.
int flagsFor(Deadline deadline) { return deadline == kNoDeadline ? 0 : MSG_DONTWAIT; }

// EAGAIN can follow a ready poll under MSG_DONTWAIT. Callers go back through `ready`, which checks
// the deadline again.
bool retry(ssize_t n) { return n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK); }

}  // namespace

bool sendAll(int fd, const void* data, std::size_t size, Deadline deadline) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    if (!ready(fd, POLLOUT, deadline)) return false;
    // MSG_NOSIGNAL turns a closed peer into an EPIPE failure here instead of a SIGPIPE.
    const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL | flagsFor(deadline));
    if (retry(n)) continue;
    if (n <= 0) return false;
    p += n;
    size -= std::size_t(n);
  }
  return true;
}

bool receiveAll(int fd, void* data, std::size_t size, Deadline deadline) {
  auto* p = static_cast<char*>(data);
  while (size > 0) {
    if (!ready(fd, POLLIN, deadline)) return false;
    // Zero from recv means the peer closed, so it returns false rather than looping forever.
    const ssize_t n = ::recv(fd, p, size, flagsFor(deadline));
    if (retry(n)) continue;
    if (n <= 0) return false;
    p += n;
    size -= std::size_t(n);
  }
  return true;
}

DecodedChunk decodeRemotely(int fd, const std::int16_t* samples, std::size_t count, Deadline deadline) {
  const char* const lost = "The speech recogniser's decoding process stopped unexpectedly";
  // Widened to a fixed 64 bits so the wire form does not depend on size_t. serve reads the same
  // width.
  const std::uint64_t n = count;
  // One deadline covers the whole exchange: time spent sending shortens the wait for the reply.
  if (!sendAll(fd, &n, sizeof n, deadline) || !sendAll(fd, samples, count * sizeof *samples, deadline)) {
    throw ProcessLost(lost);
  }
  ReplyHead head;
  // textBytes is checked before the string is allocated, so a corrupt header cannot ask for a huge
  // buffer.
  if (!receiveAll(fd, &head, sizeof head, deadline) ||
      head.textBytes > (head.ok == 1 ? kMaxTextBytes : kMaxFailureBytes)) {
    throw ProcessLost(lost);
  }
  std::string text(head.textBytes, '\0');
  if (!receiveAll(fd, text.data(), text.size(), deadline)) throw ProcessLost(lost);
  // Any ok other than 1 carries the recogniser's message, raised as a plain runtime_error, not
  // ProcessLost.
  if (head.ok != 1) throw std::runtime_error(text);
  DecodedChunk chunk;
  chunk.text = std::move(text);
  chunk.firstFrame = head.firstFrame;
  chunk.endFrame = head.endFrame;
  return chunk;
}

void serve(int fd, ps_decoder_t* decoder) {
  std::vector<std::int16_t> samples;
  for (;;) {
    std::uint64_t count = 0;
    // No deadline here: the process waits as long as the engine keeps the socket open.
    if (!receiveAll(fd, &count, sizeof count)) return;  // the engine is done with us
    // Over an hour at 16 kHz (57,600,000 samples) is refused before the resize. The failure reply
    // reaches the engine as a runtime_error.
    if (count > kMaxSamples) {
      reply(fd, {}, "The speech recogniser was sent more signal than it can decode at once");
      return;
    }
    samples.resize(std::size_t(count));
    if (!receiveAll(fd, samples.data(), samples.size() * sizeof(std::int16_t))) return;
    try {
      const DecodedChunk chunk = decodeChunk(decoder, samples.data(), samples.size());
      // textBytes is left 0 because reply fills it from the text.
      if (!reply(fd, {1, chunk.firstFrame, chunk.endFrame, 0}, chunk.text)) return;
    } catch (const std::exception& e) {
      // The decoder's state can no longer be trusted: say why, then end.
      reply(fd, {}, e.what());
      return;
    }
  }
}

bool sendLoaderStatus(int fd, const std::string& failure, std::uint32_t version) {
  // One packet: the version, then nothing when ready or the reason otherwise.
  std::string packet(1 + sizeof version, 'S');
  std::memcpy(packet.data() + 1, &version, sizeof version);
  packet += failure.substr(0, kMaxFailureBytes);
  // Sent in one call: a short send counts as failure.
  return ::send(fd, packet.data(), packet.size(), MSG_NOSIGNAL) == ssize_t(packet.size());
}

bool sendLoading(int fd, std::uint32_t version) {
  char packet[1 + sizeof version] = {'L'};
  std::memcpy(packet + 1, &version, sizeof version);
  return ::send(fd, packet, sizeof packet, MSG_NOSIGNAL) == ssize_t(sizeof packet);
}

std::optional<LoaderStatus> receiveLoaderStatus(int fd, Deadline deadline) {
  // Holds the 'L' packet once seen and is what every later failure returns, so the caller can tell
  // a loader that began loading and then went silent.
  std::optional<LoaderStatus> loading;
  for (;;) {
    // Sized to the largest status packet sendLoaderStatus makes: tag, version and 4096 failure
    // bytes.
    char packet[1 + sizeof(std::uint32_t) + kMaxFailureBytes];
    ssize_t n = 0;
    do {
      if (!ready(fd, POLLIN, deadline)) return loading;
      n = ::recv(fd, packet, sizeof packet, flagsFor(deadline));
    } while (retry(n));
    // Fewer than five bytes cannot hold the tag and version.
    if (n < ssize_t(1 + sizeof(std::uint32_t))) return loading;
    LoaderStatus status;
    std::memcpy(&status.version, packet + 1, sizeof status.version);
    // Only one 'L', of exactly five bytes, is taken. A second one fails the 'S' test below and
    // ends the read.
    if (packet[0] == 'L' && !loading && n == ssize_t(1 + sizeof(std::uint32_t))) {
      status.loading = true;
      loading = status;
      continue;
    }
    if (packet[0] != 'S') return loading;
    // A loader that said which version it speaks does not change its mind.
    if (loading && loading->version != status.version) return loading;
    // The rest of the packet is the failure: empty means the model loaded.
    status.failure.assign(packet + 1 + sizeof status.version, std::size_t(n) - 1 - sizeof status.version);
    return status;
  }
}

namespace {

// A one-byte packet with room for one passed descriptor.
struct SocketPacket {
  // The msghdr points into this object's own members, which is why copying is deleted: a copy
  // would still point at the original.
  SocketPacket() {
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
  }
  SocketPacket(const SocketPacket&) = delete;
  SocketPacket& operator=(const SocketPacket&) = delete;
  char byte = 'F';
  iovec io{&byte, 1};
  // Aligned for cmsghdr so CMSG_FIRSTHDR is usable; CMSG_SPACE leaves room for one int.
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr message{};
};

}  // namespace

bool sendSocket(int fd, int passed, Deadline deadline) {
  SocketPacket packet;
  cmsghdr* header = CMSG_FIRSTHDR(&packet.message);
  header->cmsg_level = SOL_SOCKET;
  header->cmsg_type = SCM_RIGHTS;
  header->cmsg_len = CMSG_LEN(sizeof(int));
  // memcpy because CMSG_DATA need not be int-aligned.
  std::memcpy(CMSG_DATA(header), &passed, sizeof(int));
  for (;;) {
    if (!ready(fd, POLLOUT, deadline)) return false;
    const ssize_t n = ::sendmsg(fd, &packet.message, MSG_NOSIGNAL | flagsFor(deadline));
    // One data byte travels with the descriptor, so success is exactly 1.
    if (!retry(n)) return n == 1;
  }
}

int receiveSocket(int fd) {
  for (;;) {
    // A fresh packet each round restores msg_controllen, which recvmsg overwrites.
    SocketPacket packet;
    // MSG_CMSG_CLOEXEC marks the received descriptor close-on-exec. There is no deadline: the
    // loader blocks here.
    const ssize_t n = ::recvmsg(fd, &packet.message, MSG_CMSG_CLOEXEC);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;
    const cmsghdr* header = CMSG_FIRSTHDR(&packet.message);
    // Only a control message carrying exactly one int is taken as a socket.
    if (header && header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS &&
        header->cmsg_len == CMSG_LEN(sizeof(int))) {
      int passed = -1;
      std::memcpy(&passed, CMSG_DATA(header), sizeof(int));
      return passed;
    }
    // A packet without a socket asks for nothing.
  }
}

bool sendForkAnswer(int fd, pid_t pid) {
  char packet[1 + sizeof(std::int32_t)] = {'K'};
  // A failed fork (pid <= 0) is sent as -1, leaving 0 to mean "loader gone or silent" on the
  // engine's side.
  const std::int32_t id = pid > 0 ? std::int32_t(pid) : -1;
  std::memcpy(packet + 1, &id, sizeof id);
  return ::send(fd, packet, sizeof packet, MSG_NOSIGNAL) == ssize_t(sizeof packet);
}

pid_t receiveForkAnswer(int fd, Deadline deadline) {
  // Room beyond the 5-byte answer, so a longer packet reads as the wrong length and is refused.
  char packet[16];
  ssize_t n = 0;
  do {
    if (!ready(fd, POLLIN, deadline)) return 0;
    n = ::recv(fd, packet, sizeof packet, flagsFor(deadline));
  } while (retry(n));
  // Anything but a 5-byte 'K' packet reads as 0, the same as a silent loader.
  if (n != ssize_t(1 + sizeof(std::int32_t)) || packet[0] != 'K') return 0;
  std::int32_t id = 0;
  std::memcpy(&id, packet + 1, sizeof id);
  return pid_t(id);
}

}  // namespace tovra::speech::worker
