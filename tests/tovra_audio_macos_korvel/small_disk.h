#pragma once
// A real, tiny file system for the tests of a full disk: a tmpfs of a few pages mounted
// on a fresh folder, which a filler file can fill to the last page. Writes into it then
// fail with ENOSPC as they do on a full disk. Mounting needs root (as in CI); elsewhere
// mounted() is false and problem() says why.

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace tovra::capture_test {

class SmallDisk {
 public:
  // at: the folder to mount on (made here, mode 0700); a fresh one under /tmp when empty.
  explicit SmallDisk(std::size_t bytes, const std::string& at = std::string()) {
    char pattern[] = "/tmp/tovra-small-disk-XXXXXX";
    if (at.empty() ? !::mkdtemp(pattern) : ::mkdir(at.c_str(), 0700) != 0) {
      problem_ = std::string("Cannot make a folder: ") + std::strerror(errno);
      return;
    }
    path_ = at.empty() ? std::string(pattern) : at;
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
      problem_ = std::string("A small file system needs root to be mounted: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& problem() const { return problem_; }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

  // Fills the disk with a file named "filler", then gives leaveBytes of it back (whole
  // pages: the file system counts in pages). True when the disk filled up.
  bool fill(std::size_t leaveBytes = 0) const {
    const std::string filler = file("filler");
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const std::vector<char> page(4096, 'f');
    off_t size = 0;
    bool full = false;
    for (;;) {
      const ssize_t n = ::write(fd, page.data(), page.size());
      if (n > 0) {
        size += n;
        continue;
      }
      full = n < 0 && errno == ENOSPC;
      break;
    }
    const off_t left = size - static_cast<off_t>(leaveBytes);
    const bool given = ::ftruncate(fd, left > 0 ? left : 0) == 0;
    ::close(fd);
    return full && given;
  }
  // Makes the file system read-only (writes fail with EROFS), or writable again.
  bool setReadOnly(bool readOnly) const {
    const unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0);
    return mounted_ && ::mount("tmpfs", path_.c_str(), "tmpfs", flags, nullptr) == 0;
  }
  // Gives the whole disk back.
  void empty() const {
    std::error_code ignored;
    std::filesystem::remove(file("filler"), ignored);
  }

 private:
  std::string path_;
  std::string problem_;
  bool mounted_ = false;
};

}  // namespace tovra::capture_test
