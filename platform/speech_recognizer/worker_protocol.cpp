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

struct ReplyHead {
  std::int32_t ok = 0;  // 1: a decoded chunk follows; 0: the failure's message follows
  std::int32_t firstFrame = -1;
  std::int32_t endFrame = -1;
  std::uint32_t textBytes = 0;
};

bool reply(int fd, const ReplyHead& head, const std::string& text) {
  ReplyHead sent = head;
  sent.textBytes = std::uint32_t(std::min<std::size_t>(text.size(), kMaxTextBytes));
  return sendAll(fd, &sent, sizeof sent) && sendAll(fd, text.data(), sent.textBytes);
}

}  // namespace

bool sendAll(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= std::size_t(n);
  }
  return true;
}

bool receiveAll(int fd, void* data, std::size_t size) {
  auto* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = ::recv(fd, p, size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= std::size_t(n);
  }
  return true;
}

DecodedChunk decodeRemotely(int fd, const std::int16_t* samples, std::size_t count) {
  const std::uint64_t n = count;
  if (!sendAll(fd, &n, sizeof n) || !sendAll(fd, samples, count * sizeof *samples)) {
    throw std::runtime_error("The speech recogniser's decoding process stopped unexpectedly");
  }
  ReplyHead head;
  if (!receiveAll(fd, &head, sizeof head) || head.textBytes > kMaxTextBytes) {
    throw std::runtime_error("The speech recogniser's decoding process stopped unexpectedly");
  }
  std::string text(head.textBytes, '\0');
  if (!receiveAll(fd, text.data(), text.size())) {
    throw std::runtime_error("The speech recogniser's decoding process stopped unexpectedly");
  }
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
    if (!receiveAll(fd, &count, sizeof count)) return;  // the engine is done with us
    if (count > kMaxSamples) {
      reply(fd, {}, "The speech recogniser was sent more signal than it can decode at once");
      return;
    }
    samples.resize(std::size_t(count));
    if (!receiveAll(fd, samples.data(), samples.size() * sizeof(std::int16_t))) return;
    try {
      const DecodedChunk chunk = decodeChunk(decoder, samples.data(), samples.size());
      if (!reply(fd, {1, chunk.firstFrame, chunk.endFrame, 0}, chunk.text)) return;
    } catch (const std::exception& e) {
      // The decoder's state can no longer be trusted: say why, then end.
      reply(fd, {}, e.what());
      return;
    }
  }
}

bool sendLoaderStatus(int fd, const std::string& failure) {
  // One packet: empty when ready, the reason otherwise.
  const std::string packet = "S" + failure;
  return ::send(fd, packet.data(), packet.size(), MSG_NOSIGNAL) == ssize_t(packet.size());
}

std::optional<std::string> receiveLoaderStatus(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  int ready = 0;
  do {
    ready = ::poll(&p, 1, timeoutMs);
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0) return std::nullopt;
  char packet[4096];
  ssize_t n = 0;
  do {
    n = ::recv(fd, packet, sizeof packet, 0);
  } while (n < 0 && errno == EINTR);
  if (n <= 0 || packet[0] != 'S') return std::nullopt;
  return std::string(packet + 1, std::size_t(n - 1));
}

namespace {

// A one-byte packet with room for one passed descriptor.
struct SocketPacket {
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
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr message{};
};

}  // namespace

bool sendSocket(int fd, int passed) {
  SocketPacket packet;
  cmsghdr* header = CMSG_FIRSTHDR(&packet.message);
  header->cmsg_level = SOL_SOCKET;
  header->cmsg_type = SCM_RIGHTS;
  header->cmsg_len = CMSG_LEN(sizeof(int));
  std::memcpy(CMSG_DATA(header), &passed, sizeof(int));
  ssize_t n = 0;
  do {
    n = ::sendmsg(fd, &packet.message, MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  return n == 1;
}

int receiveSocket(int fd) {
  for (;;) {
    SocketPacket packet;
    const ssize_t n = ::recvmsg(fd, &packet.message, MSG_CMSG_CLOEXEC);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;
    const cmsghdr* header = CMSG_FIRSTHDR(&packet.message);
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
  const std::int32_t id = pid > 0 ? std::int32_t(pid) : -1;
  std::memcpy(packet + 1, &id, sizeof id);
  return ::send(fd, packet, sizeof packet, MSG_NOSIGNAL) == ssize_t(sizeof packet);
}

pid_t receiveForkAnswer(int fd) {
  char packet[16];
  ssize_t n = 0;
  do {
    n = ::recv(fd, packet, sizeof packet, 0);
  } while (n < 0 && errno == EINTR);
  if (n != ssize_t(1 + sizeof(std::int32_t)) || packet[0] != 'K') return 0;
  std::int32_t id = 0;
  std::memcpy(&id, packet + 1, sizeof id);
  return pid_t(id);
}

}  // namespace tovra::speech::worker
