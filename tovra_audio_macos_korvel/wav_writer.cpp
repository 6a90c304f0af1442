#include "tovra_audio_macos_korvel/wav_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

namespace tovra::audio_capture {
namespace {

void putU32(unsigned char* at, std::uint32_t v) {
  at[0] = v & 0xFF;
  at[1] = (v >> 8) & 0xFF;
  at[2] = (v >> 16) & 0xFF;
  at[3] = (v >> 24) & 0xFF;
}

void putU16(unsigned char* at, std::uint16_t v) {
  at[0] = v & 0xFF;
  at[1] = (v >> 8) & 0xFF;
}

std::string errnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

bool writeAllAt(int fd, const void* data, std::size_t size, off_t offset) {
  auto* p = static_cast<const unsigned char*>(data);
  while (size > 0) {
    ssize_t n = ::pwrite(fd, p, size, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
  return true;
}

// Removes path when it still names the file open at fd, so that a file someone else
// put there meanwhile is never removed.
bool removeOwnFile(int fd, const std::string& path) {
  struct stat open {};
  struct stat named {};
  return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino && ::unlink(path.c_str()) == 0;
}

}  // namespace

std::unique_ptr<WavWriter> WavWriter::create(const std::string& path, std::uint32_t sampleRate,
                                             std::string* error, std::uint64_t maxDataBytes,
                                             int* errorNumber) {
  std::string ignored;
  int ignoredNumber = 0;
  if (!error) error = &ignored;
  if (!errorNumber) errorNumber = &ignoredNumber;
  *errorNumber = 0;
  if (sampleRate == 0 || sampleRate > 0x7FFFFFFFu) {
    *error = "Invalid sample rate";
    *errorNumber = EINVAL;
    return nullptr;
  }
  // Always a new file: an earlier recording under this name (two instances can pick the
  // same name) stays as it is, and neither a symbolic link nor a FIFO or a device is
  // ever opened for writing.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    *errorNumber = errno;
    *error = errno == EEXIST ? std::string("Cannot create the file: a file of that name already exists")
                             : errnoText("Cannot create the file");
    return nullptr;
  }

  unsigned char header[kHeaderBytes] = {};
  std::memcpy(header, "RIFF", 4);
  putU32(header + 4, 36);
  std::memcpy(header + 8, "WAVE", 4);
  std::memcpy(header + 12, "fmt ", 4);
  putU32(header + 16, 16);
  putU16(header + 20, 1);  // PCM
  putU16(header + 22, 1);  // mono
  putU32(header + 24, sampleRate);
  putU32(header + 28, sampleRate * 2);  // byte rate
  putU16(header + 32, 2);               // block align
  putU16(header + 34, 16);              // bits per sample
  std::memcpy(header + 36, "data", 4);
  putU32(header + 40, 0);
  if (!writeAllAt(fd, header, sizeof header, 0)) {
    *errorNumber = errno;
    *error = errnoText("Cannot write the header");
    // Typically a full disk: an empty file of ours would only be in the way.
    removeOwnFile(fd, path);
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<WavWriter>(new WavWriter(fd, path, sampleRate, maxDataBytes & ~1ull));
}

WavWriter::WavWriter(int fd, std::string path, std::uint32_t sampleRate, std::uint64_t maxDataBytes)
    : fd_(fd),
      path_(std::move(path)),
      sampleRate_(sampleRate),
      maxDataBytes_(maxDataBytes),
      nextRefreshAt_(static_cast<std::uint64_t>(sampleRate) * 2) {}

WavWriter::~WavWriter() { close(); }

std::int16_t WavWriter::toPcm16(float sample) {
  if (std::isnan(sample)) return 0;
  if (sample > 1.0f) sample = 1.0f;
  if (sample < -1.0f) sample = -1.0f;
  return static_cast<std::int16_t>(std::lround(static_cast<double>(sample) * 32767.0));
}

WavWriter::AppendResult WavWriter::append(const float* samples, std::size_t count, std::string* error) {
  const AppendResult result = appendSamples(samples, count, error);
  if (auto due = takeHeaderRefresh()) {
    if (!refreshHeader(*due, error) && result == AppendResult::Written) return AppendResult::Failed;
  }
  return result;
}

WavWriter::AppendResult WavWriter::appendSamples(const float* samples, std::size_t count,
                                                 std::string* error) {
  std::string ignored;
  if (!error) error = &ignored;
  if (fd_ < 0) {
    *error = "The file is closed";
    return AppendResult::Failed;
  }
  if (limitReached_) return AppendResult::LimitReached;
  std::uint64_t room = (maxDataBytes_ - dataBytes_) / 2;
  bool hitLimit = count > room;
  if (hitLimit) count = static_cast<std::size_t>(room);

  if (count > 0) {
    std::vector<unsigned char> bytes(count * 2);
    for (std::size_t i = 0; i < count; ++i)
      putU16(&bytes[i * 2], static_cast<std::uint16_t>(toPcm16(samples[i])));
    off_t at = static_cast<off_t>(kHeaderBytes + dataBytes_);
    if (!writeAllAt(fd_, bytes.data(), bytes.size(), at)) {
      writeErrorNumber_ = errno;
      *error = errnoText("Cannot write audio");
      // A partial write would shift every later sample by a byte: cut it off again.
      if (::ftruncate(fd_, at) != 0) {
        // The header still covers only whole samples written before; nothing more to do.
      }
      return AppendResult::Failed;
    }
    dataBytes_ += bytes.size();
  }

  // Counted from the start of the file, not from the last refresh, so that blocks that
  // do not divide a second leave no drift.
  if (dataBytes_ >= nextRefreshAt_) {
    refreshDue_ = true;
    const std::uint64_t second = static_cast<std::uint64_t>(sampleRate_) * 2;
    nextRefreshAt_ = (dataBytes_ / second + 1) * second;
  }
  if (hitLimit) {
    limitReached_ = true;
    refreshDue_ = true;
    return AppendResult::LimitReached;
  }
  return AppendResult::Written;
}

std::optional<std::uint64_t> WavWriter::takeHeaderRefresh() {
  if (!refreshDue_) return std::nullopt;
  refreshDue_ = false;
  return dataBytes_;
}

bool WavWriter::refreshHeader(std::uint64_t dataBytes, std::string* error) {
  int fd;
  {
    std::lock_guard lock(headerMutex_);
    if (fd_ < 0) return true;
    // A descriptor of our own: a close meanwhile cannot hand the number to another file.
    fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  }
  if (fd < 0) {
    if (error) *error = errnoText("Cannot update the header");
    return false;
  }
  // The samples go to disk before the header that claims them, so the header on disk
  // never covers more than what is there.
  ::fdatasync(fd);
  ::close(fd);
  std::lock_guard lock(headerMutex_);
  if (fd_ < 0 || dataBytes <= headerClaims_) return true;
  return writeHeaderSizesLocked(dataBytes, error);
}

bool WavWriter::writeHeaderSizesLocked(std::uint64_t dataBytes, std::string* error) {
  unsigned char riffSize[4];
  unsigned char dataSize[4];
  putU32(riffSize, static_cast<std::uint32_t>(36 + dataBytes));
  putU32(dataSize, static_cast<std::uint32_t>(dataBytes));
  if (!writeAllAt(fd_, riffSize, 4, 4) || !writeAllAt(fd_, dataSize, 4, 40)) {
    if (error) *error = errnoText("Cannot update the header");
    return false;
  }
  headerClaims_ = dataBytes;
  return true;
}

bool WavWriter::close(std::string* error) {
  std::lock_guard lock(headerMutex_);
  if (fd_ < 0) return true;
  // Samples first, then the header that claims them.
  ::fdatasync(fd_);
  bool ok = writeHeaderSizesLocked(dataBytes_, error);
  if (::fdatasync(fd_) != 0 && ok) {
    if (error) *error = errnoText("Cannot sync the file");
    ok = false;
  }
  if (::close(fd_) != 0 && ok) {
    if (error) *error = errnoText("Cannot close the file");
    ok = false;
  }
  fd_ = -1;
  return ok;
}

bool WavWriter::closeAndRemoveIfEmpty() {
  {
    std::lock_guard lock(headerMutex_);
    if (fd_ < 0) return false;
    if (dataBytes_ == 0) {
      const bool removed = removeOwnFile(fd_, path_);
      ::close(fd_);
      fd_ = -1;
      return removed;
    }
  }
  close();
  return false;
}

}  // namespace tovra::audio_capture
