/*
 * These tests check readWavAs16kMono and WavStream on files made either with the shared WAV writer
 * or byte by byte with the little-endian helpers here. The reader must return 16 kHz mono: it
 * averages channels and resamples other rates while keeping length, pitch and level. It must skip
 * unknown chunks and read the extensible header. It must accept data that ends before its declared
 * size, and it must refuse anything else with an AudioFileError whose message says why. WavStream,
 * rewound and read in pieces of any size, must give exactly the samples of a whole read, while
 * holding buffers whose size does not grow with the recording's length.
 */
#include "platform/speech_recognizer/wav_reader.h"
#include "support/speech_audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>

namespace tovra::speech {
namespace {

namespace fs = std::filesystem;
using test::writeWav;

class WavReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory is named after the process id, so concurrent test processes do not share it.
    // It is created for every test and removed in TearDown.
    dir_ = fs::temp_directory_path() / ("wav_reader_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // A file written byte by byte, for headers no writer would produce.
  std::string rawFile(const std::string& name, const std::string& bytes) const {
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before its path is returned.
    std::ofstream(path(name), std::ios::binary) << bytes;
    return path(name);
  }

  fs::path dir_;
};

// RIFF stores integers little-endian. Because masking works on the two's complement bits, le16(-7)
// gives the bytes 0xF9 0xFF, which read back as -7.
std::string le16(int v) { return {char(v & 0xff), char((v >> 8) & 0xff)}; }
std::string le32(std::uint32_t v) {
  return {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char(v >> 24)};
}

// A 16-byte format chunk. Block align is channels × bits / 8, and byte rate is rate × align; for 2
// channels of 16 bits at 16000 Hz that is 4 and 64000.
std::string fmtChunk(int tag, int channels, int rate, int bits) {
  const int align = channels * bits / 8;
  return "fmt " + le32(16) + le16(tag) + le16(channels) + le32(std::uint32_t(rate)) +
         le32(std::uint32_t(rate * align)) + le16(align) + le16(bits);
}

// The RIFF size counts the 4-byte "WAVE" tag plus all chunks, but not the 8-byte "RIFF" header
// itself.
std::string riff(const std::string& chunks) {
  return "RIFF" + le32(std::uint32_t(4 + chunks.size())) + "WAVE" + chunks;
}

// rate × seconds samples of a sine of the given frequency, rounded to the nearest integer.
std::vector<std::int16_t> sine(double hz, int rate, double seconds, double amplitude = 10000) {
  std::vector<std::int16_t> out(std::size_t(rate * seconds));
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = std::int16_t(std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / rate)));
  }
  return out;
}

// Frequency estimate from zero crossings: resampling must keep the pitch.
double frequencyOf(const std::vector<std::int16_t>& s, int rate) {
  int crossings = 0;
  for (std::size_t i = 1; i < s.size(); ++i) crossings += (s[i - 1] < 0) != (s[i] < 0);
  // Each period crosses zero twice, so half the crossings divided by the length in seconds gives
  // the frequency: about 1760 crossings in 2 s gives 440 Hz.
  return crossings / 2.0 / (double(s.size()) / rate);
}

TEST_F(WavReaderTest, MonoAt16kHzComesBackSampleForSample) {
  // The extremes of the 16-bit range are included; 16 kHz mono audio must come back unchanged.
  const std::vector<std::int16_t> samples{0, 1, -1, 32767, -32768, 1234, -4321};
  writeWav(path("a.wav"), samples, 16000, 1);
  WavFormat format;
  EXPECT_EQ(readWavAs16kMono(path("a.wav"), &format), samples);
  EXPECT_EQ(format.channels, 1);
  EXPECT_EQ(format.sampleRate, 16000);
  EXPECT_EQ(format.frames, samples.size());
}

TEST_F(WavReaderTest, ChannelsAreAveraged) {
  // Left, right, left, right...
  writeWav(path("s.wav"), {1000, 3000, -2000, 0, 32767, 32767, -32768, -32768}, 16000, 2);
  // (1000 + 3000) / 2 = 2000 and (-2000 + 0) / 2 = -1000. Pairs at the range limits must stay at
  // 32767 and -32768.
  EXPECT_EQ(readWavAs16kMono(path("s.wav")), (std::vector<std::int16_t>{2000, -1000, 32767, -32768}));
}

TEST_F(WavReaderTest, OtherRatesAreResampledTo16kHzKeepingLengthAndPitch) {
  struct Case {
    int rate;
    int channels;
  };
  // Down to the lowest and up to the highest rate and channel count accepted.
  for (const Case c : {Case{48000, 1}, Case{44100, 2}, Case{22050, 1}, Case{8000, 1}, Case{96000, 6},
                       Case{1000, 1}, Case{384000, 1}, Case{16000, 32}}) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " channels");
    // At 1000 Hz this gives a 250 Hz tone; every other rate listed keeps 440 Hz.
    const double pitch = std::min(440.0, c.rate / 4.0);  // well inside the band the rate can hold
    const auto tone = sine(pitch, c.rate, 2.0);
    std::vector<std::int16_t> interleaved;
    // The same sample is copied to every channel, so the channel average is the tone itself.
    for (const auto v : tone) interleaved.insert(interleaved.end(), std::size_t(c.channels), v);
    writeWav(path("r.wav"), interleaved, c.rate, c.channels);
    const auto out = readWavAs16kMono(path("r.wav"));
    // Two seconds must become about 32000 samples. The peak, measured away from the first and last
    // 1000 samples, must stay near the 10000 amplitude the tone was written at.
    EXPECT_NEAR(double(out.size()), 32000.0, 40.0);
    EXPECT_NEAR(frequencyOf(out, 16000), pitch, 3.0);
    double peak = 0;
    for (std::size_t i = 1000; i + 1000 < out.size(); ++i) peak = std::max(peak, std::abs(double(out[i])));
    EXPECT_NEAR(peak, 10000.0, 300.0);
  }
}

TEST_F(WavReaderTest, SkipsChunksBeforeAndBetweenFormatAndData) {
  // A chunk of odd size is followed by one pad byte, so the reader must skip 4 bytes here, not 3.
  // The "fact" chunk between format and data must be skipped too, leaving the two samples 7 and
  // -7.
  const std::string odd = "LIST" + le32(3) + "abc" + std::string(1, '\0');  // odd size, padded
  const std::string data = "data" + le32(4) + le16(7) + le16(-7);
  const auto file =
      rawFile("list.wav", riff(odd + fmtChunk(1, 1, 16000, 16) + "fact" + le32(4) + "xxxx" + data));
  EXPECT_EQ(readWavAs16kMono(file), (std::vector<std::int16_t>{7, -7}));
}

TEST_F(WavReaderTest, ReadsTheExtensibleHeaderWithPcmSubformat) {
  // A 40-byte extensible format chunk with 22 extra bytes, ending in the sub-format field. The
  // single sample 99 comes out only if that sub-format is taken as PCM.
  std::string fmt = "fmt " + le32(40) + le16(0xFFFE) + le16(1) + le32(16000) + le32(32000) + le16(2) +
                    le16(16) + le16(22) + le16(16) + le32(4);
  fmt += le16(1) + std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
  const auto file = rawFile("ext.wav", riff(fmt + "data" + le32(2) + le16(99)));
  EXPECT_EQ(readWavAs16kMono(file), (std::vector<std::int16_t>{99}));
}

TEST_F(WavReaderTest, DataCutShortIsReadAsFarAsItGoes) {
  // The header promises 1000 bytes; a recording that ended abruptly holds four.
  const auto file =
      rawFile("cut.wav", riff(fmtChunk(1, 1, 16000, 16) + "data" + le32(1000) + le16(5) + le16(6)));
  // Only the two samples actually present come back; the missing rest of the declared 1000 bytes
  // is not an error.
  EXPECT_EQ(readWavAs16kMono(file), (std::vector<std::int16_t>{5, 6}));
}

TEST_F(WavReaderTest, RefusesWhatIsNotSixteenBitPcmAudio) {
  // A directory named like a WAV file, for the "not a regular file" case.
  fs::create_directories(dir_ / "folder.wav");
  struct Case {
    std::string name;
    std::string file;
    std::string message;
  };
  // Messages are matched as substrings. With the resampling test, these cases fix the accepted
  // range: 1000 to 384000 Hz and 1 to 32 channels. In "half a frame", two channels need 4 bytes
  // per frame, so 2 bytes make zero frames and the file holds no audio.
  const std::vector<Case> cases{
      {"missing", path("nothing.wav"), "Audio file not found: " + path("nothing.wav")},
      {"directory", path("folder.wav"), "Audio file is not a regular file"},
      {"text", rawFile("t.wav", "hello, this is not audio at all"), "Audio file is not a RIFF/WAVE file"},
      {"empty file", rawFile("e.wav", ""), "Audio file is not a RIFF/WAVE file"},
      {"riff of another kind", rawFile("avi.wav", "RIFF" + le32(4) + "AVI "),
       "Audio file is not a RIFF/WAVE file"},
      {"no format chunk", rawFile("nofmt.wav", riff("data" + le32(2) + le16(1))),
       "Audio file is not a RIFF/WAVE file"},
      {"8-bit", rawFile("u8.wav", riff(fmtChunk(1, 1, 16000, 8) + "data" + le32(2) + "ab")),
       "not 16-bit PCM"},
      {"24-bit", rawFile("s24.wav", riff(fmtChunk(1, 1, 16000, 24) + "data" + le32(3) + "abc")),
       "not 16-bit PCM"},
      {"float", rawFile("f.wav", riff(fmtChunk(3, 1, 16000, 32) + "data" + le32(4) + "abcd")),
       "not linear PCM"},
      {"zero channels", rawFile("c0.wav", riff(fmtChunk(1, 0, 16000, 16) + "data" + le32(2) + "ab")),
       "invalid format header"},
      {"no data chunk", rawFile("nodata.wav", riff(fmtChunk(1, 1, 16000, 16))), "has no audio data"},
      {"empty data", rawFile("empty.wav", riff(fmtChunk(1, 1, 16000, 16) + "data" + le32(0))),
       "holds no audio"},
      {"half a frame", rawFile("half.wav", riff(fmtChunk(1, 2, 16000, 16) + "data" + le32(2) + "ab")),
       "holds no audio"},
      // A few kilobytes whose header claims 1 Hz would be stretched 16,000 times over.
      {"1 Hz", rawFile("1hz.wav", riff(fmtChunk(1, 1, 1, 16) + "data" + le32(4000) + std::string(4000, 'x'))),
       "unsupported sample rate of 1 Hz"},
      {"999 Hz", rawFile("999hz.wav", riff(fmtChunk(1, 1, 999, 16) + "data" + le32(2) + "ab")),
       "unsupported sample rate of 999 Hz"},
      {"384001 Hz", rawFile("fast.wav", riff(fmtChunk(1, 1, 384001, 16) + "data" + le32(2) + "ab")),
       "unsupported sample rate of 384001 Hz"},
      {"33 channels",
       rawFile("c33.wav", riff(fmtChunk(1, 33, 16000, 16) + "data" + le32(66) + std::string(66, 'x'))),
       "too many channels (33"},
      // One frame of 32,767 channels: each block of frames would take a gigabyte.
      {"32767 channels",
       rawFile("c32767.wav",
               riff(fmtChunk(1, 32767, 16000, 16) + "data" + le32(65534) + std::string(65534, 'x'))),
       "too many channels (32767"},
  };
  // Each file must throw AudioFileError. A normal return records a failure, and an exception of
  // any other type escapes and fails the test.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      readWavAs16kMono(c.file);
      ADD_FAILURE() << "read without complaint";
    } catch (const AudioFileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// Everything a stream gives from its start, read in pieces of `piece` samples.
std::vector<std::int16_t> readThrough(WavStream& stream, std::size_t piece, std::size_t* mostHeld = nullptr) {
  std::vector<std::int16_t> out;
  std::vector<std::int16_t> buffer(piece);
  // Rewinding first makes each call read the same stream from its start again, as the recogniser's
  // second pass does.
  stream.rewind();
  // The loop stops at the first read that returns zero samples.
  while (const std::size_t n = stream.read(buffer.data(), piece)) {
    out.insert(out.end(), buffer.begin(), buffer.begin() + std::ptrdiff_t(n));
    // Keeps the largest buffer size the stream reports at any point during the pass.
    if (mostHeld) *mostHeld = std::max(*mostHeld, stream.bufferBytes());
  }
  return out;
}

// The recogniser reads a recording twice, once to find its pauses and once to decode:
// both passes, in pieces of any size, give the very samples of a whole read.
TEST_F(WavReaderTest, EveryPassInPiecesOfAnySizeGivesTheSameSamples) {
  struct Case {
    int rate;
    int channels;
  };
  for (const Case c : {Case{16000, 1}, Case{44100, 2}, Case{48000, 1}, Case{8000, 1}}) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " channels");
    std::vector<std::int16_t> interleaved;
    for (const auto v : sine(300.0, c.rate, 3.0))
      interleaved.insert(interleaved.end(), std::size_t(c.channels), v);
    writeWav(path("p.wav"), interleaved, c.rate, c.channels);
    const auto whole = readWavAs16kMono(path("p.wav"));
    WavStream stream(path("p.wav"));
    // Piece sizes run from a single sample, through 997 (not a divisor of any of the sizes above),
    // to 100000, which is more than the 48000 output samples of 3 s, so one read takes everything.
    // The same stream is reused for every piece size.
    for (const std::size_t piece :
         {std::size_t(1), std::size_t(997), std::size_t(16384), std::size_t(100000)}) {
      SCOPED_TRACE(piece);
      EXPECT_EQ(readThrough(stream, piece), whole);
    }
  }
}

// Ten seconds or many minutes: the stream holds the same few buffers, set by the
// format alone.
TEST_F(WavReaderTest, AStreamHoldsTheSameBuffersWhateverTheRecordingsLength) {
  for (const int rate : {16000, 48000}) {
    SCOPED_TRACE(rate);
    const auto second = sine(300.0, rate, 1.0);
    std::size_t held[2] = {0, 0};
    // At 48 kHz the long file lasts 8 × 60 × 16000 / 48000 = 160 s: 7,680,000 samples, as many as
    // 8 minutes at 16 kHz.
    const int seconds[2] = {10, 8 * 60 * 16000 / rate};
    for (int k = 0; k < 2; ++k) {
      const std::string file = path("len" + std::to_string(k) + ".wav");
      test::writeWavRepeated(file, second, rate, 1, seconds[k]);
      WavStream stream(file);
      const auto samples = readThrough(stream, 4096, &held[k]);
      // The length at 16 kHz must match the file's duration to within 40 samples.
      EXPECT_NEAR(double(samples.size()), seconds[k] * 16000.0, 40.0);
      fs::remove(file);
    }
    // The short and the long recording must reach the same largest buffer size, and it must stay
    // below 1 MiB.
    EXPECT_EQ(held[1], held[0]);
    EXPECT_LT(held[1], std::size_t(1) << 20);
  }
}

}  // namespace
}  // namespace tovra::speech
