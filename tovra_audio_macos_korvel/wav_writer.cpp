#include "tovra_audio_macos_korvel/wav_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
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

// Removes path (relative to the folder open at folder, or AT_FDCWD) when it still names
// the file open at fd, so that a file someone else put there meanwhile is never removed.
bool removeOwnFile(int fd, const std::string& path, int folder = AT_FDCWD) {
  struct stat open {};
  struct stat named {};
  return ::fstat(fd, &open) == 0 && ::fstatat(folder, path.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino &&
         ::unlinkat(folder, path.c_str(), 0) == 0;
}

bool writeSizes(int fd, std::uint64_t dataBytes) {
  unsigned char riffSize[4];
  unsigned char dataSize[4];
  putU32(riffSize, static_cast<std::uint32_t>(36 + dataBytes));
  putU32(dataSize, static_cast<std::uint32_t>(dataBytes));
  return writeAllAt(fd, riffSize, 4, 4) && writeAllAt(fd, dataSize, 4, 40);
}

// Opens folder to create a file in it. A folder that exists must be a real folder (not
// a symbolic link) of this user; missing ones, up to the nearest folder that exists,
// are made with mode 0700 and listed in made. -1 on failure, with error and
// errorNumber set.
int openFolderMaking(const std::string& folder, std::vector<std::string>* made, std::string* error,
                     int* errorNumber) {
  std::vector<std::string> parts;
  for (std::size_t at = 0; at <= folder.size();) {
    const std::size_t slash = std::min(folder.find('/', at), folder.size());
    const std::string part = folder.substr(at, slash - at);
    if (!part.empty() && part != ".") parts.push_back(part);
    at = slash + 1;
  }
  const bool absolute = !folder.empty() && folder.front() == '/';
  auto prefix = [&](std::size_t count) {
    std::string p = absolute ? "/" : "";
    for (std::size_t i = 0; i < count; ++i) p += (i ? "/" : "") + parts[i];
    return p.empty() ? std::string(".") : p;
  };
  auto fail = [&](const std::string& what) {
    *errorNumber = errno;
    *error = errnoText(what.c_str());
    return -1;
  };
  auto refuse = [&](int number, const std::string& what) {
    *errorNumber = number;
    *error = what;
    return -1;
  };

  std::size_t existing = parts.size();
  struct stat info {};
  while (existing > 0 && ::lstat(prefix(existing).c_str(), &info) != 0) {
    if (errno != ENOENT) return fail("Cannot look up the folder " + prefix(existing));
    --existing;
  }
  // The nearest folder that exists is taken as it is when something below it is
  // missing: it was there all along (the temporary directory, say). The folder itself
  // is never reached through a link.
  const bool whole = existing == parts.size();
  int fd = ::open(prefix(existing).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (whole ? O_NOFOLLOW : 0));
  for (std::size_t i = existing; fd >= 0 && i < parts.size(); ++i) {
    if (::mkdirat(fd, parts[i].c_str(), 0700) == 0) {
      made->push_back(prefix(i + 1));
    } else if (errno != EEXIST) {
      const int number = errno;
      ::close(fd);
      errno = number;
      return fail("Cannot make the folder " + prefix(i + 1));
    }
    const int next = ::openat(fd, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int number = errno;
    ::close(fd);
    fd = next;
    errno = number;
  }
  const std::string path = prefix(parts.size());
  if (fd < 0) {
    const int number = errno;
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
      return refuse(ELOOP, "The folder " + path + " is a symbolic link");
    if (number == ENOTDIR || number == ELOOP)
      return refuse(ENOTDIR, "The folder " + path + " is not a folder");
    errno = number;
    return fail("Cannot open the folder " + path);
  }
  if (::fstat(fd, &info) != 0 || info.st_uid != ::geteuid()) {
    ::close(fd);
    return refuse(EPERM, "The folder " + path + " belongs to another user");
  }
  return fd;
}

// Copies the first size bytes of from into to; the bytes copied (fewer when from is
// shorter), or -1 with errno set.
std::int64_t copyBytes(int from, int to, std::uint64_t size) {
  std::vector<unsigned char> buffer(1 << 20);
  std::uint64_t done = 0;
  while (done < size) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - done));
    const ssize_t n = ::pread(from, buffer.data(), want, static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    if (!writeAllAt(to, buffer.data(), static_cast<std::size_t>(n), static_cast<off_t>(done))) return -1;
    done += static_cast<std::uint64_t>(n);
  }
  return static_cast<std::int64_t>(done);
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
  // Readable too: should its name be taken from it, saveAgain copies it from here.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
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
      createdAt_(path_),
      sampleRate_(sampleRate),
      maxDataBytes_(maxDataBytes),
      nextRefreshAt_(static_cast<std::uint64_t>(sampleRate) * 2) {
  struct stat folder {};
  if (::stat(WavWriter::folderOf(path_).c_str(), &folder) == 0) {
    folderDevice_ = folder.st_dev;
    folderInode_ = folder.st_ino;
  }
}

std::string WavWriter::folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string WavWriter::nameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

WavWriter::Whereabouts WavWriter::whereabouts() {
  std::lock_guard lock(headerMutex_);
  struct stat open {};
  if (fd_ < 0 || ::fstat(fd_, &open) != 0) return Whereabouts::named;
  struct stat named {};
  if (::lstat(path_.c_str(), &named) == 0) {
    if (named.st_dev == open.st_dev && named.st_ino == open.st_ino) return Whereabouts::named;
  } else if (errno != ENOENT && errno != ENOTDIR) {
    return Whereabouts::named;
  }
  if (open.st_nlink > 0) return Whereabouts::fileMoved;
  struct stat folder {};
  if (::stat(folderOf(path_).c_str(), &folder) != 0 || folder.st_dev != folderDevice_ ||
      folder.st_ino != folderInode_)
    return Whereabouts::folderRemoved;
  return Whereabouts::fileRemoved;
}

bool WavWriter::saveAgain(const std::string& path, Whereabouts why, std::string* error, int* errorNumber) {
  std::string ignored;
  int ignoredNumber = 0;
  if (!error) error = &ignored;
  if (!errorNumber) errorNumber = &ignoredNumber;
  std::lock_guard lock(headerMutex_);
  if (fd_ < 0) {
    *errorNumber = EBADF;
    *error = "The file is closed";
    return false;
  }
  std::vector<std::string> made;
  const int folder = openFolderMaking(folderOf(path), &made, error, errorNumber);
  auto undo = [&](int fd) {
    if (fd >= 0) {
      removeOwnFile(fd, nameOf(path), folder);
      ::close(fd);
    }
    if (folder >= 0) ::close(folder);
    for (auto it = made.rbegin(); it != made.rend(); ++it) ::rmdir(it->c_str());
    if (*errorNumber != EEXIST) saveAgainFailure_ = *error;
    return false;
  };
  if (folder < 0) return undo(-1);
  const int fd =
      ::openat(folder, nameOf(path).c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    *errorNumber = errno;
    *error = errno == EEXIST ? std::string("Cannot create the file: a file of that name already exists")
                             : errnoText("Cannot create the file");
    return undo(-1);
  }
  // Everything written so far, then a header that claims it once it is on disk.
  const std::int64_t copied = copyBytes(fd_, fd, kHeaderBytes + dataBytes_);
  if (copied < 0 || ::fdatasync(fd) != 0) {
    *errorNumber = errno;
    *error = errnoText("Cannot write the copy");
    return undo(fd);
  }
  // A file cut short behind our back keeps what it still held.
  const std::uint64_t held = copied > static_cast<std::int64_t>(kHeaderBytes)
                                 ? (static_cast<std::uint64_t>(copied) - kHeaderBytes) & ~1ull
                                 : 0;
  if (!writeSizes(fd, held) || ::fsync(folder) != 0) {
    *errorNumber = errno;
    *error = errnoText("Cannot write the copy");
    return undo(fd);
  }
  // The file left behind is complete for whoever still has it under another name.
  writeSizes(fd_, std::min<std::uint64_t>(dataBytes_, held));
  ::close(fd_);
  fd_ = fd;
  path_ = path;
  dataBytes_ = held;
  headerClaims_ = held;
  savedAgainBecause_ = why;
  saveAgainFailure_.clear();
  struct stat info {};
  if (::fstat(folder, &info) == 0) {
    folderDevice_ = info.st_dev;
    folderInode_ = info.st_ino;
  }
  ::close(folder);
  return true;
}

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
  if (!writeSizes(fd_, dataBytes)) {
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
