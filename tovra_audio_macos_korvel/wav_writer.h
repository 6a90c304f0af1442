#pragma once
// A 16-bit mono PCM WAV file that is always playable.
//
// The RIFF and data sizes in the header are rewritten once per second of audio (by the
// append that completes each second), after the samples they cover have been synced to
// disk, so a recording cut short by a crash or a power cut opens with everything up to
// its last second. The file is always a new one, created with mode 0600: an earlier
// file (or a symbolic link) at its name is never opened, let alone truncated.
//
// Threads: appendSamples, takeHeaderRefresh and close are serialised by the caller;
// refreshHeader may run on another thread at the same time as they do, so that the
// slow sync to disk happens outside the caller's lock.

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

  const std::string& path() const { return path_; }
  std::uint32_t sampleRate() const { return sampleRate_; }
  std::uint64_t dataBytes() const { return dataBytes_; }
  bool limitReached() const { return limitReached_; }
  // The system's error number of the last failed append; 0 when none failed.
  int writeErrorNumber() const { return writeErrorNumber_; }

  static std::int16_t toPcm16(float sample);

 private:
  WavWriter(int fd, std::string path, std::uint32_t sampleRate, std::uint64_t maxDataBytes);
  // With headerMutex_ held.
  bool writeHeaderSizesLocked(std::uint64_t dataBytes, std::string* error);

  // Guards the descriptor against close while a refresh runs, and the header itself.
  std::mutex headerMutex_;
  int fd_;
  std::string path_;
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
