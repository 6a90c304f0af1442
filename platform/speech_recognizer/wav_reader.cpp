#include "platform/speech_recognizer/wav_reader.h"

#include <soxr.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace tovra::speech {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// Frames per read: large enough to keep the system calls rare, small enough that
// a long multichannel recording is never held in memory at its original size.
constexpr std::size_t kBlockFrames = 16384;
// What real recordings use, with room to spare. Outside it a header is damaged or made
// up, and believing it would cost minutes and gigabytes for a few kilobytes of file.
constexpr std::uint32_t kMinSampleRate = 1000;
constexpr std::uint32_t kMaxSampleRate = 384000;
constexpr int kMaxChannels = 32;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

struct SoxrDeleter {
  void operator()(soxr_t s) const { soxr_delete(s); }
};

std::uint16_t le16(const unsigned char* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::uint32_t le32(const unsigned char* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}

std::int16_t toPcm16(float v) {
  const float scaled = std::nearbyint(v * 32768.0f);
  return std::int16_t(std::clamp(scaled, -32768.0f, 32767.0f));
}

struct DataChunk {
  WavFormat format;
  std::uint64_t offset = 0;
  std::uint64_t bytes = 0;
};

DataChunk parseHeader(std::FILE* f, const std::string& path, std::uint64_t fileSize) {
  const std::string notWave = "Audio file is not a RIFF/WAVE file: " + path;
  unsigned char riff[12];
  if (std::fread(riff, 1, sizeof riff, f) != sizeof riff || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WAVE", 4) != 0) {
    throw AudioFileError(notWave);
  }
  bool haveFormat = false;
  DataChunk out;
  std::uint64_t pos = 12;
  while (pos + 8 <= fileSize) {
    unsigned char head[8];
    if (std::fseek(f, long(pos), SEEK_SET) != 0 || std::fread(head, 1, 8, f) != 8) break;
    const std::uint64_t size = le32(head + 4);
    const std::uint64_t body = pos + 8;
    if (std::memcmp(head, "fmt ", 4) == 0) {
      if (size < 16) throw AudioFileError(notWave);
      std::array<unsigned char, 40> fmt{};
      const std::size_t want = std::size_t(std::min<std::uint64_t>(size, fmt.size()));
      if (std::fread(fmt.data(), 1, want, f) != want) throw AudioFileError(notWave);
      std::uint16_t tag = le16(fmt.data());
      // The extensible header names the real format in the first two bytes of its GUID.
      if (tag == kFormatExtensible && want >= 26) tag = le16(fmt.data() + 24);
      const int channels = le16(fmt.data() + 2);
      const std::uint32_t rate = le32(fmt.data() + 4);
      const int blockAlign = le16(fmt.data() + 12);
      const int bits = le16(fmt.data() + 14);
      if (tag != kFormatPcm) {
        throw AudioFileError("Audio file is not linear PCM: " + path);
      }
      if (bits != 16) {
        throw AudioFileError("Audio file is not 16-bit PCM (" + std::to_string(bits) + " bits): " + path);
      }
      if (channels < 1 || rate < 1 || blockAlign != channels * 2) {
        throw AudioFileError("Audio file has an invalid format header: " + path);
      }
      if (rate < kMinSampleRate || rate > kMaxSampleRate) {
        throw AudioFileError("Audio file has an unsupported sample rate of " + std::to_string(rate) +
                             " Hz (supported: " + std::to_string(kMinSampleRate) + " to " +
                             std::to_string(kMaxSampleRate) + " Hz): " + path);
      }
      if (channels > kMaxChannels) {
        throw AudioFileError("Audio file has too many channels (" + std::to_string(channels) + "; at most " +
                             std::to_string(kMaxChannels) + " are supported): " + path);
      }
      out.format.channels = channels;
      out.format.sampleRate = int(rate);
      haveFormat = true;
    } else if (std::memcmp(head, "data", 4) == 0) {
      if (!haveFormat) throw AudioFileError(notWave);
      out.offset = body;
      // A recording cut short leaves a size beyond the end of the file: take what is there.
      out.bytes = std::min<std::uint64_t>(size, fileSize - body);
      out.format.frames = out.bytes / (std::uint64_t(out.format.channels) * 2);
      return out;
    }
    pos = body + size + (size & 1);
  }
  throw AudioFileError(haveFormat ? "Audio file has no audio data: " + path : notWave);
}

}  // namespace

std::vector<std::int16_t> readWavAs16kMono(const std::string& path, WavFormat* formatOut) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) throw AudioFileError("Audio file not found: " + path);
    throw AudioFileError("Cannot open audio file: " + path + " (" + std::strerror(errno) + ")");
  }
  if (!S_ISREG(st.st_mode)) throw AudioFileError("Audio file is not a regular file: " + path);
  File f(std::fopen(path.c_str(), "rbe"));
  if (!f) throw AudioFileError("Cannot open audio file: " + path + " (" + std::strerror(errno) + ")");

  const DataChunk chunk = parseHeader(f.get(), path, std::uint64_t(st.st_size));
  if (formatOut) *formatOut = chunk.format;
  if (chunk.format.frames == 0) throw AudioFileError("Audio file holds no audio: " + path);
  if (std::fseek(f.get(), long(chunk.offset), SEEK_SET) != 0) {
    throw AudioFileError("Cannot read audio file: " + path);
  }

  const int channels = chunk.format.channels;
  const bool resample = chunk.format.sampleRate != kRecognizerSampleRate;
  std::unique_ptr<std::remove_pointer_t<soxr_t>, SoxrDeleter> resampler;
  if (resample) {
    soxr_error_t error = nullptr;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    resampler.reset(
        soxr_create(chunk.format.sampleRate, kRecognizerSampleRate, 1, &error, &io, &quality, nullptr));
    if (!resampler || error)
      throw AudioFileError(std::string("Cannot resample audio: ") + soxr_strerror(error));
  }

  std::vector<std::int16_t> out;
  out.reserve(std::size_t(double(chunk.format.frames) * kRecognizerSampleRate / chunk.format.sampleRate) +
              16);
  // Buffers follow the audio the file really holds, never only what its header claims.
  const std::size_t blockFrames = std::size_t(std::min<std::uint64_t>(chunk.format.frames, kBlockFrames));
  std::vector<unsigned char> raw(blockFrames * std::size_t(channels) * 2);
  std::vector<float> mono(blockFrames);
  std::vector<float> resampled;

  auto emit = [&](const float* in, std::size_t n, bool last) {
    if (!resample) {
      for (std::size_t i = 0; i < n; ++i) out.push_back(toPcm16(in[i]));
      return;
    }
    // Enough room for the block at the new rate plus what the filter still holds.
    resampled.resize(std::size_t(double(n + 1024) * kRecognizerSampleRate / chunk.format.sampleRate) + 1024);
    for (;;) {
      std::size_t used = 0;
      std::size_t made = 0;
      soxr_error_t error = soxr_process(resampler.get(), last ? nullptr : in, last ? 0 : n, &used,
                                        resampled.data(), resampled.size(), &made);
      if (error) throw AudioFileError(std::string("Cannot resample audio: ") + error);
      for (std::size_t i = 0; i < made; ++i) out.push_back(toPcm16(resampled[i]));
      if (!last) {
        if (used == 0 && made == 0) throw AudioFileError("Cannot resample audio: the resampler stalled");
        in += used;
        n -= used;
        if (n == 0) return;
      } else if (made == 0) {
        return;
      }
    }
  };

  std::uint64_t remaining = chunk.format.frames;
  while (remaining > 0) {
    const std::size_t want = std::size_t(std::min<std::uint64_t>(remaining, blockFrames));
    const std::size_t got = std::fread(raw.data(), std::size_t(channels) * 2, want, f.get());
    if (got == 0) break;
    for (std::size_t i = 0; i < got; ++i) {
      float sum = 0.0f;
      for (int c = 0; c < channels; ++c) {
        const unsigned char* p = raw.data() + (i * std::size_t(channels) + std::size_t(c)) * 2;
        sum += float(std::int16_t(le16(p))) / 32768.0f;
      }
      mono[i] = sum / float(channels);
    }
    emit(mono.data(), got, false);
    remaining -= got;
  }
  if (resample) emit(nullptr, 0, true);
  if (out.empty()) throw AudioFileError("Audio file holds no audio: " + path);
  return out;
}

}  // namespace tovra::speech
