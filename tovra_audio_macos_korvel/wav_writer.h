#pragma once
// A 16-bit mono PCM WAV file that is always playable.
//
// The RIFF and data sizes in the header are rewritten once per second of audio (by the
// append that completes each second), after the samples they cover have been synced to
// disk, so a recording cut short by a crash or a power cut opens with everything up to
// its last second. The file is always a new one, created with mode 0600: an earlier
// file (or a symbolic link) at its name is never opened, let alone truncated.
//
// The file's name can be taken from it while it is written (its folder removed by a
// temporary-files cleaner, the file deleted, renamed or replaced): the open descriptor
// still holds every byte, so whereabouts() notices it and saveAgain() writes all of it
// to a new file, where the recording goes on.
//
// Threads: appendSamples, takeHeaderRefresh, saveAgain and close are serialised by the
// caller; refreshHeader and whereabouts may run on another thread at the same time as
// they do, so that the slow sync to disk happens outside the caller's lock.

#include <sys/types.h>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tovra::audio_capture {

class WavWriter {
 public:
  static constexpr std::uint32_t kHeaderBytes = 44;
  // The RIFF size field (data bytes + 36) must fit 32 bits, and whole samples only.
  static constexpr std::uint64_t kMaxDataBytes = (0xFFFFFFFFull - 36) & ~1ull;

  // Creates a new file at path; fails when anything exists under that name. On failure
  // returns null, sets error to a readable reason and errorNumber to the system's error
  // number (EEXIST: the name is taken), and leaves no file of its own behind (a header
  // that cannot be written on a full disk leaves no empty file). maxDataBytes lowers the
  // size limit (tests).
  static std::unique_ptr<WavWriter> create(const std::string& path, std::uint32_t sampleRate,
                                           std::string* error, std::uint64_t maxDataBytes = kMaxDataBytes,
                                           int* errorNumber = nullptr);
  ~WavWriter();  // closes (see close)
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  enum class AppendResult { Written, LimitReached, Failed };
  // Appends samples (NaN becomes 0, the rest clamped to -1..1 and scaled by 32767 with
  // rounding). At the size limit nothing more is appended: the samples that would pass
  // it are dropped and LimitReached is returned, by this and every later call. On a
  // write error nothing of this call stays in the file and writeErrorNumber() says why.
  // Refreshes the header when a second of audio is complete.
  AppendResult append(const float* samples, std::size_t count, std::string* error);
  // The same without the header refresh: takeHeaderRefresh then says whether one is
  // due.
  AppendResult appendSamples(const float* samples, std::size_t count, std::string* error);
  // The data size the header is due to claim, once; nullopt when no refresh is due.
  std::optional<std::uint64_t> takeHeaderRefresh();
  // Syncs the samples to disk, then makes the header claim dataBytes (never fewer bytes
  // than it already claims). After close it does nothing.
  bool refreshHeader(std::uint64_t dataBytes, std::string* error = nullptr);

  // Final header and sync; the file stays complete on disk. Safe to call twice.
  bool close(std::string* error = nullptr);
  // Closes the file and, when it holds no audio at all, removes it (only if the name
  // still leads to this very file). True when it was removed.
  bool closeAndRemoveIfEmpty();

  // Where the file stands: under its name, or what took the name from it.
  enum class Whereabouts {
    named,
    folderRemoved,  // its folder was removed or replaced, and the file with it
    fileRemoved,    // it was deleted from its folder
    fileMoved,      // it still exists, but not under its name (renamed, moved, replaced, hidden)
  };
  // named also when it cannot be told (the name cannot be looked up for another reason).
  Whereabouts whereabouts();
  // Writes everything the file holds to a new file at path, with a header that covers
  // it, and goes on writing there; the file left behind is completed and closed. The
  // folder of path and the folders above it are made (mode 0700) when missing; an
  // existing folder must be the user's own and no symbolic link, and the new file is
  // created as create() does. On failure nothing changes (no new file or folder is
  // left behind) and error and errorNumber say why (EEXIST: the name is taken; ELOOP,
  // ENOTDIR, EPERM: the folder cannot be used). why is kept for savedAgainBecause().
  bool saveAgain(const std::string& path, Whereabouts why, std::string* error, int* errorNumber);
  // Why the file was last saved again, and where it was created; nullopt when never.
  std::optional<Whereabouts> savedAgainBecause() const { return savedAgainBecause_; }
  // Why the last saveAgain failed for another reason than a taken name; empty after a
  // success or before any attempt.
  const std::string& saveAgainFailure() const { return saveAgainFailure_; }
  const std::string& createdAt() const { return createdAt_; }

  const std::string& path() const { return path_; }
  std::uint32_t sampleRate() const { return sampleRate_; }
  std::uint64_t dataBytes() const { return dataBytes_; }
  bool limitReached() const { return limitReached_; }
  // The system's error number of the last failed append; 0 when none failed.
  int writeErrorNumber() const { return writeErrorNumber_; }

  static std::int16_t toPcm16(float sample);
  // The folder part of path ("." when it has none, "/" for the root) and the name in it.
  static std::string folderOf(const std::string& path);
  static std::string nameOf(const std::string& path);

 private:
  WavWriter(int fd, std::string path, std::uint32_t sampleRate, std::uint64_t maxDataBytes);
  // With headerMutex_ held.
  bool writeHeaderSizesLocked(std::uint64_t dataBytes, std::string* error);

  // Guards the descriptor against close while a refresh runs, and the header itself.
  std::mutex headerMutex_;
  int fd_;
  std::string path_;
  std::string createdAt_;
  // The identity of the folder the file was created in.
  dev_t folderDevice_ = 0;
  ino_t folderInode_ = 0;
  std::optional<Whereabouts> savedAgainBecause_;
  std::string saveAgainFailure_;
  std::uint32_t sampleRate_;
  std::uint64_t maxDataBytes_;
  std::uint64_t dataBytes_ = 0;
  // The data size at which the next refresh falls due: the next whole second.
  std::uint64_t nextRefreshAt_;
  bool refreshDue_ = false;
  std::uint64_t headerClaims_ = 0;  // under headerMutex_
  bool limitReached_ = false;
  int writeErrorNumber_ = 0;
};

}  // namespace tovra::audio_capture
