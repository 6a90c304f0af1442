/*
 * Turns a 16-bit PCM WAVE file into mono 16 kHz samples, one block at a time. The constructor
 * checks and opens the file, walks its chunks with parseHeader to find the format and the audio,
 * and sizes every buffer from the block length. rewind seeks to the audio and starts a fresh
 * resampler. read hands out samples from `ready_`, calling fill, which reads one block, averages
 * the channels to floats and converts them either straight to 16-bit or through soxr.
 * readWavAs16kMono drives a stream to its end into one vector.
 */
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

// Format tags as read from the first two bytes of the "fmt " chunk's body.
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

// Little-endian: the bytes {0x34, 0x12} give 0x1234.
std::uint16_t le16(const unsigned char* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::uint32_t le32(const unsigned char* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}

// Maps [-1, 1) onto 16-bit, rounding to nearest: 0.5 gives 16384. 1.0 would give 32768 and is
// clamped to 32767, which also catches resampler overshoot past full scale.
std::int16_t toPcm16(float v) {
  const float scaled = std::nearbyint(v * 32768.0f);
  return std::int16_t(std::clamp(scaled, -32768.0f, 32767.0f));
}

struct DataChunk {
  WavFormat format;
  std::uint64_t offset = 0;
  std::uint64_t bytes = 0;
};

// Walks the chunks from byte 12 and returns at the first "data" chunk. A "fmt " chunk must come
// before it. A short read or running off the end of the file falls through to the final throw.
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
    // fseek takes a long, so offsets are bounded by the file size that the loop condition checks.
    if (std::fseek(f, long(pos), SEEK_SET) != 0 || std::fread(head, 1, 8, f) != 8) break;
    const std::uint64_t size = le32(head + 4);
    const std::uint64_t body = pos + 8;
    if (std::memcmp(head, "fmt ", 4) == 0) {
      if (size < 16) throw AudioFileError(notWave);
      std::array<unsigned char, 40> fmt{};
      // Reads at most 40 bytes; any longer "fmt " body is skipped because the next position comes
      // from the declared size.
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
      // Each frame must hold exactly one 16-bit sample per channel: stereo needs a block align of
      // 4.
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
      // Whole frames only: 1001 bytes of stereo give 250 frames, and the odd bytes are never read.
      out.format.frames = out.bytes / (std::uint64_t(out.format.channels) * 2);
      return out;
    }
    // A chunk of odd size is followed by one pad byte: a 5-byte chunk at 12 puts the next header
    // at 12 + 8 + 5 + 1 = 26.
    pos = body + size + (size & 1);
  }
  // The message depends on how far the walk got: a format without audio, or not a WAVE file at
  // all.
  throw AudioFileError(haveFormat ? "Audio file has no audio data: " + path : notWave);
}

}  // namespace

// stat is called before fopen so that a missing path and a non-regular file each get their own
// message.
WavStream::WavStream(std::string path) : path_(std::move(path)) {
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) throw AudioFileError("Audio file not found: " + path_);
    throw AudioFileError("Cannot open audio file: " + path_ + " (" + std::strerror(errno) + ")");
  }
  if (!S_ISREG(st.st_mode)) throw AudioFileError("Audio file is not a regular file: " + path_);
  // "e" is the glibc flag that opens the descriptor close-on-exec.
  file_.reset(std::fopen(path_.c_str(), "rbe"));
  if (!file_) throw AudioFileError("Cannot open audio file: " + path_ + " (" + std::strerror(errno) + ")");
  // The size of the file opened, not of whatever the name meant a moment before.
  if (::fstat(::fileno(file_.get()), &st) != 0) throw AudioFileError("Cannot read audio file: " + path_);

  const DataChunk chunk = parseHeader(file_.get(), path_, std::uint64_t(st.st_size));
  format_ = chunk.format;
  dataOffset_ = chunk.offset;
  if (format_.frames == 0) throw AudioFileError("Audio file holds no audio: " + path_);

  // Buffers follow the audio the file really holds, never only what its header claims.
  const std::size_t blockFrames = std::size_t(std::min<std::uint64_t>(format_.frames, kBlockFrames));
  raw_.resize(blockFrames * std::size_t(format_.channels) * 2);
  mono_.resize(blockFrames);
  if (format_.sampleRate != kRecognizerSampleRate) {
    // Room for a block at the new rate plus what the filter still holds.
    resampled_.resize(std::size_t(double(blockFrames + 1024) * kRecognizerSampleRate / format_.sampleRate) +
                      1024);
  }
  // `ready_` holds one block's output, either direct (one sample per frame) or resampled, so it is
  // reserved for the larger of the two.
  ready_.reserve(std::max(blockFrames, resampled_.size()));
  rewind();
}

WavStream::~WavStream() = default;

void WavStream::ResamplerDeleter::operator()(::soxr* s) const { soxr_delete(s); }

// A fresh filter for each pass, so that every pass gives the same samples.
void WavStream::startResampler() {
  resampler_.reset();
  if (format_.sampleRate == kRecognizerSampleRate) return;
  soxr_error_t error = nullptr;
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  // High quality, with no extra flags; input and output are interleaved float with one channel.
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  resampler_.reset(soxr_create(format_.sampleRate, kRecognizerSampleRate, 1, &error, &io, &quality, nullptr));
  if (!resampler_ || error)
    throw AudioFileError(std::string("Cannot resample audio: ") + soxr_strerror(error));
}

void WavStream::rewind() {
  // rewind resets every piece of read state together; skipping one would mix the end of the last
  // pass into the next.
  if (std::fseek(file_.get(), long(dataOffset_), SEEK_SET) != 0) {
    throw AudioFileError("Cannot read audio file: " + path_);
  }
  framesLeft_ = format_.frames;
  flushed_ = false;
  produced_ = 0;
  ready_.clear();
  readyAt_ = 0;
  startResampler();
}

std::size_t WavStream::expectedSamples() const {
  // An estimate with headroom: 44100 frames at 44100 Hz give 16000 + 16 = 16016.
  return std::size_t(double(format_.frames) * kRecognizerSampleRate / format_.sampleRate) + 16;
}

// Capacity rather than size, so the figure is the memory actually held.
std::size_t WavStream::bufferBytes() const {
  return raw_.capacity() + mono_.capacity() * sizeof(float) + resampled_.capacity() * sizeof(float) +
         ready_.capacity() * sizeof(std::int16_t);
}

// It returns less than `max` only once the signal is exhausted, and 0 means the end.
std::size_t WavStream::read(std::int16_t* out, std::size_t max) {
  std::size_t done = 0;
  while (done < max) {
    if (readyAt_ == ready_.size()) {
      ready_.clear();
      readyAt_ = 0;
      if (!fill()) break;
      continue;
    }
    const std::size_t n = std::min(max - done, ready_.size() - readyAt_);
    std::copy_n(ready_.data() + readyAt_, n, out + done);
    readyAt_ += n;
    done += n;
  }
  return done;
}

// There are three cases: read and convert a block, flush the resampler once after the last block,
// or report the end.
bool WavStream::fill() {
  if (framesLeft_ == 0) {
    if (!resampler_ || flushed_) {
      // Even a file with frames can yield nothing, for example when a very short input leaves the
      // filter with no output.
      if (produced_ == 0) throw AudioFileError("Audio file holds no audio: " + path_);
      return false;
    }
    flushed_ = true;
    // The flush drains what the filter still holds; without it the tail of the recording would be
    // lost.
    resample(nullptr, 0, true);
    return true;
  }
  const int channels = format_.channels;
  const std::size_t want = std::size_t(std::min<std::uint64_t>(framesLeft_, mono_.size()));
  // Counting in frames means only whole frames are returned.
  const std::size_t got = std::fread(raw_.data(), std::size_t(channels) * 2, want, file_.get());
  if (got < want) {
    // The file held these frames when it was opened: it has been cut short since.
    throw AudioFileError("Audio file was cut short while it was being read: " + path_);
  }
  for (std::size_t i = 0; i < got; ++i) {
    float sum = 0.0f;
    for (int c = 0; c < channels; ++c) {
      const unsigned char* p = raw_.data() + (i * std::size_t(channels) + std::size_t(c)) * 2;
      // The signed cast keeps the sign: bytes FF FF give -1, that is -1/32768.
      sum += float(std::int16_t(le16(p))) / 32768.0f;
    }
    mono_[i] = sum / float(channels);
  }
  framesLeft_ -= got;
  if (!resampler_) {
    for (std::size_t i = 0; i < got; ++i) ready_.push_back(toPcm16(mono_[i]));
    produced_ += got;
  } else {
    resample(mono_.data(), got, false);
  }
  return true;
}

// It feeds input until soxr has taken all of it, draining output through `resampled_` each round,
// since one call can fill that buffer. When flushing, it repeats until no more output comes.
void WavStream::resample(const float* in, std::size_t n, bool last) {
  for (;;) {
    std::size_t used = 0;
    std::size_t made = 0;
    soxr_error_t error = soxr_process(resampler_.get(), last ? nullptr : in, last ? 0 : n, &used,
                                      resampled_.data(), resampled_.size(), &made);
    if (error) throw AudioFileError(std::string("Cannot resample audio: ") + error);
    for (std::size_t i = 0; i < made; ++i) ready_.push_back(toPcm16(resampled_[i]));
    produced_ += made;
    if (!last) {
      // Without this guard, a resampler that neither consumes input nor produces output would loop
      // forever.
      if (used == 0 && made == 0) throw AudioFileError("Cannot resample audio: the resampler stalled");
      in += used;
      n -= used;
      if (n == 0) return;
    } else if (made == 0) {
      return;
    }
  }
}

std::vector<std::int16_t> readWavAs16kMono(const std::string& path, WavFormat* formatOut) {
  WavStream stream(path);
  if (formatOut) *formatOut = stream.format();
  // The vector starts at the estimated length and grows by 16384 whenever it fills, then is
  // trimmed to what was read.
  std::vector<std::int16_t> out(stream.expectedSamples());
  std::size_t size = 0;
  for (;;) {
    if (size == out.size()) out.resize(out.size() + 16384);
    const std::size_t n = stream.read(out.data() + size, out.size() - size);
    if (n == 0) break;
    size += n;
  }
  out.resize(size);
  return out;
}

}  // namespace tovra::speech
