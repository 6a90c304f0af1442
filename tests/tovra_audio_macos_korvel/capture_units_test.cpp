// The plain parts of the capture path: WAV writer, resampler, re-blocker, device ids,
// file names, event maps and log formatting.

#include "platform/channels/value.h"
#include "small_disk.h"
#include "tovra_audio_macos_korvel/audio_block_events.h"
#include "tovra_audio_macos_korvel/audio_capture_state_korvel.h"
#include "tovra_audio_macos_korvel/capture_log.h"
#include "tovra_audio_macos_korvel/device_ids.h"
#include "tovra_audio_macos_korvel/frame_reblocker.h"
#include "tovra_audio_macos_korvel/mono_resampler.h"
#include "tovra_audio_macos_korvel/wav_writer.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QLoggingCategory>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace tovra::audio_capture {
namespace {

namespace fs = std::filesystem;

// Each test gets its own directory under /tmp, which is removed with everything in it when the
// object goes out of scope. mkdtemp rewrites the six X's in place, so the pattern has to be a
// writable char array and not a string literal.
class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/tovra-capture-unit-XXXXXX";
    path_ = ::mkdtemp(pattern);
  }
  // The error_code overload keeps the destructor from throwing, even if a test has already removed
  // or changed the directory.
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // Joins with a slash and does no checks. An empty name gives the directory itself with a
  // trailing slash, which RefusesWhatIsNotARegularFile uses.
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty vector, so size
// checks fail instead of crashing.
std::vector<unsigned char> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// Little-endian read. The top byte is widened to uint32 before the shift by 24, so a byte of 0x80
// or more cannot reach the sign bit of int. For example, 80 3E 00 00 reads as 16000.
std::uint32_t u32At(const std::vector<unsigned char>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// Little-endian 16-bit read. Callers cast the result to int16_t when they need signed PCM samples.
std::uint16_t u16At(const std::vector<unsigned char>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// ---- WAV writer ----

TEST(WavWriter, HeaderIsExactAndSizesMatchTheFile) {
  TempDir dir;
  std::string error;
  auto writer = WavWriter::create(dir.file("a.wav"), 16000, &error);
  ASSERT_TRUE(writer) << error;
  // Five samples at two bytes each give exactly 10 data bytes, so the file must be 54 bytes.
  const float samples[] = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f};
  ASSERT_EQ(writer->append(samples, 5, &error), WavWriter::AppendResult::Written) << error;
  ASSERT_TRUE(writer->close(&error)) << error;

  auto b = readBytes(dir.file("a.wav"));
  ASSERT_EQ(b.size(), 44u + 10u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  // The RIFF size excludes the 8-byte "RIFF" tag and size field: 54 - 8 = 46.
  EXPECT_EQ(u32At(b, 4), b.size() - 8);
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(u32At(b, 16), 16u);
  EXPECT_EQ(u16At(b, 20), 1u);  // PCM
  EXPECT_EQ(u16At(b, 22), 1u);  // mono
  EXPECT_EQ(u32At(b, 24), 16000u);
  // The byte rate is the sample rate times 2 bytes per mono 16-bit frame: 16000 × 2 = 32000.
  EXPECT_EQ(u32At(b, 28), 32000u);
  EXPECT_EQ(u16At(b, 32), 2u);
  EXPECT_EQ(u16At(b, 34), 16u);
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
  EXPECT_EQ(u32At(b, 40), 10u);
  // Samples are scaled by 32767, not 32768, so -1.0 maps to -32767 and the range stays symmetric.
  // 0.5 × 32767 = 16383.5 rounds to 16384.
  const std::int16_t expected[] = {0, 16384, -16384, 32767, -32767};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(static_cast<std::int16_t>(u16At(b, 44 + 2 * i)), expected[i]) << i;
}

// Values beyond ±1, including the infinities, clamp to ±32767, and NaN becomes 0. The last four
// cases test the rounding: 0.4 of a step gives 0, and 0.6 of a step gives ±1.
TEST(WavWriter, SamplesAreClampedRoundedAndNanIsSilence) {
  struct Case {
    float in;
    std::int16_t out;
  } cases[] = {
      {0.0f, 0},
      {1.0f, 32767},
      {-1.0f, -32767},
      {1.5f, 32767},
      {-7.0f, -32767},
      {std::numeric_limits<float>::infinity(), 32767},
      {-std::numeric_limits<float>::infinity(), -32767},
      {std::nanf(""), 0},
      {0.5f, 16384},
      {-0.5f, -16384},
      {1.0f / 32767.0f, 1},
      {0.4f / 32767.0f, 0},
      {0.6f / 32767.0f, 1},
      {-0.6f / 32767.0f, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(WavWriter::toPcm16(c.in), c.out) << c.in;
}

// The application transcribes a microphone file only when it is larger than 100 bytes.
TEST(WavWriter, ThresholdFilesOf100And102Bytes) {
  TempDir dir;
  // 28 samples give 44 + 56 = 100 bytes and 29 give 102, which lands on either side of the
  // 100-byte threshold. The sample value does not matter here, only the count.
  for (auto [samples, bytes] : {std::pair{28u, 100u}, std::pair{29u, 102u}}) {
    const std::string path = dir.file("t" + std::to_string(samples) + ".wav");
    auto writer = WavWriter::create(path, 16000, nullptr);
    ASSERT_TRUE(writer);
    std::vector<float> zeros(samples, 0.25f);
    ASSERT_EQ(writer->append(zeros.data(), zeros.size(), nullptr), WavWriter::AppendResult::Written);
    // The result of close is not checked; the size check that follows covers it.
    writer->close();
    EXPECT_EQ(fs::file_size(path), bytes);
    EXPECT_EQ(u32At(readBytes(path), 40), samples * 2);
  }
}

TEST(WavWriter, CreatesOwnerOnlyFilesEvenWithAPermissiveUmask) {
  TempDir dir;
  // The process-wide umask is cleared only around the create and restored right after. That way a
  // 0600 mode can only come from the writer itself, and later tests see the old mask.
  const mode_t old = ::umask(0);
  auto writer = WavWriter::create(dir.file("m.wav"), 16000, nullptr);
  ::umask(old);
  ASSERT_TRUE(writer);
  struct stat st {};
  ASSERT_EQ(::stat(dir.file("m.wav").c_str(), &st), 0);
  // Only the permission bits are compared, so the file-type bits in st_mode do not interfere.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// An earlier recording under the same name (two instances can pick the same
// millisecond) is never truncated or reopened: the create fails and says the name is
// taken.
TEST(WavWriter, NeverReplacesAnEarlierFile) {
  struct Case {
    const char* name;
    std::string content;
  };
  // One file looks like a real recording and one is empty. Both must still be byte for byte the
  // same after the failed create.
  const std::vector<Case> cases = {
      {"an earlier recording", std::string("RIFF") + std::string(4996, 'x')},
      {"an empty file", std::string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.file("old.wav");
    { std::ofstream(path, std::ios::binary) << c.content; }
    ::chmod(path.c_str(), 0644);
    std::string error;
    int errorNumber = 0;
    // kMaxDataBytes is passed only so the fifth argument can be reached, which receives the errno
    // of the failed create.
    EXPECT_FALSE(WavWriter::create(path, 16000, &error, WavWriter::kMaxDataBytes, &errorNumber));
    EXPECT_EQ(errorNumber, EEXIST);
    EXPECT_NE(error.find("already exists"), std::string::npos) << error;
    const std::vector<unsigned char> after = readBytes(path);
    EXPECT_EQ(std::string(after.begin(), after.end()), c.content);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
  }
}

// On a real full file system: a file whose header finds no room is not left behind,
// and a disk that fills up while writing keeps every whole sample written before, under
// a header that claims exactly those.
TEST(WavWriter, AFullDiskLeavesNoEmptyFileAndKeepsWhatWasWritten) {
  struct Case {
    const char* name;
    std::size_t roomLeft;  // bytes given back after filling the disk
    bool created;
  };
  const std::vector<Case> cases = {
      {"full before the start", 0, false},
      {"fills up while writing", 3 * 4096, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A 64 KiB file system. The test is skipped, with the reason from problem(), when it cannot be
    // mounted.
    capture_test::SmallDisk disk(64 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.problem();
    // Fills the disk so that only roomLeft bytes stay free. Zero means even the 44-byte header
    // cannot be written.
    ASSERT_TRUE(disk.fill(c.roomLeft));
    const std::string path = disk.file("rec.wav");
    std::string error;
    int errorNumber = 0;
    auto writer = WavWriter::create(path, 16000, &error, WavWriter::kMaxDataBytes, &errorNumber);
    ASSERT_EQ(writer != nullptr, c.created) << error;
    if (!writer) {
      EXPECT_EQ(errorNumber, ENOSPC);
      EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
      // A create that fails for lack of space must not leave a zero-byte file at the path.
      EXPECT_FALSE(fs::exists(path)) << "an empty file was left behind";
      continue;
    }
    // Odd-sized blocks, so that the disk runs out in the middle of one.
    std::vector<float> block(1001, 0.25f);
    WavWriter::AppendResult result = WavWriter::AppendResult::Written;
    std::uint64_t written = 0;
    // 100 blocks would be over 200000 bytes, far more than the room left, so the loop has to end
    // with a result other than Written.
    for (int i = 0; i < 100 && result == WavWriter::AppendResult::Written; ++i) {
      result = writer->append(block.data(), block.size(), &error);
      // Only blocks reported as Written are counted. The bytes of the block that failed must not
      // count in dataBytes, the header or the file length.
      if (result == WavWriter::AppendResult::Written) written += block.size() * 2;
    }
    ASSERT_EQ(result, WavWriter::AppendResult::Failed) << "the disk never filled up";
    EXPECT_EQ(writer->writeErrorNumber(), ENOSPC);
    EXPECT_EQ(writer->dataBytes(), written);
    EXPECT_GT(written, 0u);
    ASSERT_TRUE(writer->close(&error)) << error;
    const std::vector<unsigned char> b = readBytes(path);
    // The file holds the header plus whole blocks only. The bytes the failing block managed to
    // write are gone again.
    ASSERT_EQ(b.size(), 44u + written) << "a partly written block stayed in the file";
    EXPECT_EQ(u32At(b, 40), written);
    EXPECT_EQ(u32At(b, 4), 36u + written);
    // 0.25 × 32767 = 8191.75 rounds to 8192. Checking the first sample shows the kept audio is
    // intact.
    EXPECT_EQ(u16At(b, 44), static_cast<std::uint16_t>(WavWriter::toPcm16(0.25f)));
  }
}

// A file that never got any audio goes again when closed; one with audio stays.
TEST(WavWriter, OnlyAnEmptyFileIsRemovedAtTheClose) {
  TempDir dir;
  for (std::size_t samples : {0u, 1u}) {
    SCOPED_TRACE(samples);
    const std::string path = dir.file("r" + std::to_string(samples) + ".wav");
    auto writer = WavWriter::create(path, 16000, nullptr);
    ASSERT_TRUE(writer);
    std::vector<float> block(samples, 0.5f);
    if (samples) {
      ASSERT_EQ(writer->append(block.data(), samples, nullptr), WavWriter::AppendResult::Written);
    }
    // Returns true only when a file was actually removed. With zero samples the file goes; with
    // one sample (2 data bytes) it stays.
    EXPECT_EQ(writer->closeAndRemoveIfEmpty(), samples == 0);
    EXPECT_EQ(fs::exists(path), samples > 0);
    // A second call on a closed writer must neither remove nor report anything.
    EXPECT_FALSE(writer->closeAndRemoveIfEmpty()) << "a second close does nothing";
  }
  // Another file put under the name meanwhile is not ours to remove.
  const std::string path = dir.file("swapped.wav");
  auto writer = WavWriter::create(path, 16000, nullptr);
  ASSERT_TRUE(writer);
  // The writer's empty file is unlinked and a 14-byte file is put under the same name. The writer
  // must tell that this is not the file it created and leave it in place.
  ASSERT_EQ(::unlink(path.c_str()), 0);
  { std::ofstream(path) << "someone else's"; }
  EXPECT_FALSE(writer->closeAndRemoveIfEmpty());
  EXPECT_EQ(fs::file_size(path), 14u);
}

TEST(WavWriter, RefusesSymbolicLinksAndLeavesTheirTargetAlone) {
  TempDir dir;
  const std::string target = dir.file("precious.txt");
  { std::ofstream(target) << "keep me"; }
  const std::string link = dir.file("link.wav");
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  std::string error;
  // A link to an existing file must make create fail with a message. The 7 bytes of "keep me" must
  // stay untouched.
  EXPECT_FALSE(WavWriter::create(link, 16000, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(fs::file_size(target), 7u);

  // A dangling link must not be followed to create its target either.
  const std::string dangling = dir.file("dangling.wav");
  // The link points to a name that does not exist. Following it would create nowhere.wav, so the
  // test checks that it never appears.
  ASSERT_EQ(::symlink(dir.file("nowhere.wav").c_str(), dangling.c_str()), 0);
  EXPECT_FALSE(WavWriter::create(dangling, 16000, &error));
  EXPECT_FALSE(fs::exists(dir.file("nowhere.wav")));
}

TEST(WavWriter, RefusesWhatIsNotARegularFile) {
  TempDir dir;
  const std::string fifo = dir.file("fifo.wav");
  // A FIFO opened for writing could block or feed a reader, so create must refuse it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string error;
  EXPECT_FALSE(WavWriter::create(fifo, 16000, &error));
  // dir.file("") names the temporary directory with a trailing slash, which create must refuse as
  // well.
  EXPECT_FALSE(WavWriter::create(dir.file(""), 16000, &error));  // the directory itself
}

// What a crash leaves behind: the header on disk covers everything but the last second.
TEST(WavWriter, HeaderOnDiskKeepsUpWhileWriting) {
  TempDir dir;
  const std::string path = dir.file("live.wav");
  // At 1000 Hz one second of audio is 2000 bytes. Each block of 250 samples adds 500 bytes, so the
  // header may lag by at most three blocks.
  auto writer = WavWriter::create(path, 1000, nullptr);
  ASSERT_TRUE(writer);
  std::vector<float> block(250, 0.1f);
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(writer->append(block.data(), block.size(), nullptr), WavWriter::AppendResult::Written);
    auto b = readBytes(path);
    const std::uint32_t claimed = u32At(b, 40);
    const std::uint32_t present = static_cast<std::uint32_t>(b.size() - 44);
    EXPECT_EQ(u32At(b, 4), 36 + claimed);
    EXPECT_LE(claimed, present);
    // present - claimed cannot wrap around, because the line before checks claimed <= present.
    EXPECT_LT(present - claimed, 2000u) << "more than a second of audio is not covered";
  }
  // Destroying the writer without calling close must still leave a header for all 10 × 250 × 2 =
  // 5000 bytes.
  writer.reset();  // closing without an explicit close still completes the header
  auto b = readBytes(path);
  EXPECT_EQ(u32At(b, 40), 10u * 250u * 2u);
}

// Once per second of audio, whatever the block size: after every append the header on
// disk covers at least every whole second written so far.
TEST(WavWriter, HeaderCoversEveryWholeSecondWritten) {
  struct Case {
    std::uint32_t rate;
    std::size_t block;
  };
  // The block sizes are smaller than, equal to and larger than one second, and 341 is not a
  // divisor. The 8000 Hz case shows the period follows the rate, not a fixed sample count.
  const std::vector<Case> cases = {{16000, 1024}, {16000, 341}, {16000, 16000}, {16000, 20000}, {8000, 3000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, blocks of " + std::to_string(c.block));
    TempDir dir;
    const std::string path = dir.file("seconds.wav");
    auto writer = WavWriter::create(path, c.rate, nullptr);
    ASSERT_TRUE(writer);
    std::vector<float> block(c.block, 0.25f);
    std::size_t written = 0;
    while (written < 5 * c.rate) {
      ASSERT_EQ(writer->append(block.data(), block.size(), nullptr), WavWriter::AppendResult::Written);
      written += c.block;
      const std::uint32_t claimedSamples = u32At(readBytes(path), 40) / 2;
      // The header must cover at least the whole seconds written so far. For example, 47 blocks of
      // 341 at 16000 Hz make 16027 samples, so at least 16000 must be claimed, and never more than
      // 16027.
      ASSERT_GE(claimedSamples, written / c.rate * c.rate) << "after " << written << " samples";
      ASSERT_LE(claimedSamples, written);
    }
  }
}

// The refresh that runs outside the caller's lock may come late: it never makes the
// header claim less than it does, and after the close it changes nothing.
TEST(WavWriter, LateHeaderRefreshesNeverShrinkTheHeader) {
  TempDir dir;
  const std::string path = dir.file("late.wav");
  auto writer = WavWriter::create(path, 1000, nullptr);
  ASSERT_TRUE(writer);
  std::vector<float> second(1000, 0.5f);
  // appendSamples writes data but defers the header. The pending size is fetched with
  // takeHeaderRefresh and written with refreshHeader, which lets the caller do the header write
  // outside its lock.
  ASSERT_EQ(writer->appendSamples(second.data(), second.size(), nullptr), WavWriter::AppendResult::Written);
  const auto first = writer->takeHeaderRefresh();
  ASSERT_TRUE(first);
  // One second at 1000 Hz: 1000 samples × 2 bytes = 2000.
  EXPECT_EQ(*first, 2000u);
  EXPECT_FALSE(writer->takeHeaderRefresh()) << "taken once";
  EXPECT_EQ(u32At(readBytes(path), 40), 0u) << "appendSamples leaves the header alone";
  ASSERT_EQ(writer->appendSamples(second.data(), second.size(), nullptr), WavWriter::AppendResult::Written);
  const auto later = writer->takeHeaderRefresh();
  ASSERT_TRUE(later);
  EXPECT_TRUE(writer->refreshHeader(*later));
  EXPECT_EQ(u32At(readBytes(path), 40), 4000u);
  // The earlier value, 2000, arrives after 4000 has been written. It returns true but must not
  // lower the claim.
  EXPECT_TRUE(writer->refreshHeader(*first));
  EXPECT_EQ(u32At(readBytes(path), 40), 4000u) << "the earlier refresh came last and changed nothing";
  ASSERT_EQ(writer->appendSamples(second.data(), 300, nullptr), WavWriter::AppendResult::Written);
  ASSERT_TRUE(writer->close());
  // After close the header already covers all 2300 samples (4600 bytes). A stale refresh of 4000
  // reports true and changes nothing.
  EXPECT_TRUE(writer->refreshHeader(*later));
  auto b = readBytes(path);
  EXPECT_EQ(u32At(b, 40), 4600u);
  EXPECT_EQ(u32At(b, 4), 36u + 4600u);
  EXPECT_EQ(b.size(), 44u + 4600u);
}

TEST(WavWriter, StopsAppendingAtTheSizeLimit) {
  TempDir dir;
  const std::string path = dir.file("full.wav");
  // A limit of 101 is rounded down to an even 100 bytes, so no half sample is ever claimed.
  auto writer = WavWriter::create(path, 16000, nullptr, 101);  // rounded down to 100 bytes: 50 samples
  ASSERT_TRUE(writer);
  std::vector<float> block(30, 0.2f);
  EXPECT_EQ(writer->append(block.data(), block.size(), nullptr), WavWriter::AppendResult::Written);
  // The second block of 30 would reach 120 bytes. The file ends up with exactly 100 bytes, so the
  // first 20 samples of this block are still written before LimitReached is returned.
  EXPECT_EQ(writer->append(block.data(), block.size(), nullptr), WavWriter::AppendResult::LimitReached);
  EXPECT_TRUE(writer->limitReached());
  // Once the limit is reached, each later append returns LimitReached right away and writes
  // nothing.
  EXPECT_EQ(writer->append(block.data(), block.size(), nullptr), WavWriter::AppendResult::LimitReached);
  writer->close();
  EXPECT_EQ(fs::file_size(path), 44u + 100u);
  EXPECT_EQ(u32At(readBytes(path), 40), 100u);
  // The limit plus the 36 bytes the RIFF size adds must fit in 32 bits. 0xFFFFFFFE leaves the data
  // size even, so it holds whole 16-bit samples.
  EXPECT_EQ(WavWriter::kMaxDataBytes + 36, 0xFFFFFFFFull - 1);
}

// ---- Resampler ----

TEST(MonoResampler, OneShotCapacityFormula) {
  struct Case {
    std::uint32_t frames;
    double in, out;
    std::uint32_t capacity;
  } cases[] = {
      {1024, 48000, 16000, 341}, {1024, 44100, 16000, 371}, {1024, 16000, 16000, 1024},
      {960, 48000, 16000, 320},  {1, 48000, 16000, 1},      {0, 48000, 16000, 1},
  };
  // The table fits rounding down with a minimum of one. 1024 × 16000 / 48000 = 341.3 gives 341,
  // and 371.5 gives 371, not 372. Zero or one input frame still gives 1.
  for (const Case& c : cases)
    EXPECT_EQ(MonoResampler::outputCapacity(c.frames, c.in, c.out), c.capacity) << c.frames << " " << c.in;
}

TEST(MonoResampler, DownmixIsTheMeanOfTheChannels) {
  // Three stereo frames: (1, 0) gives 0.5, (0.5, -0.5) gives 0, and (-1, -0.5) gives -0.75.
  const float stereo[] = {1.0f, 0.0f, 0.5f, -0.5f, -1.0f, -0.5f};
  float mono[3];
  MonoResampler::downmix(stereo, 3, 2, mono);
  EXPECT_FLOAT_EQ(mono[0], 0.5f);
  EXPECT_FLOAT_EQ(mono[1], 0.0f);
  EXPECT_FLOAT_EQ(mono[2], -0.75f);
  const float three[] = {0.3f, 0.6f, 0.9f};
  MonoResampler::downmix(three, 1, 3, mono);
  // NEAR is needed because 0.3 + 0.6 + 0.9 divided by 3 is not exact in float.
  EXPECT_NEAR(mono[0], 0.6f, 1e-6);
}

// Every input frame counts: over a long run the output is the input times the ratio,
// and no block of a steady stream comes back empty.
TEST(MonoResampler, TotalsAfterFlushMatchTheRatio) {
  struct Case {
    double in, out;
    unsigned channels;
  } cases[] = {{48000, 16000, 2}, {44100, 16000, 2}, {16000, 16000, 1}, {8000, 48000, 1}, {48000, 44100, 1}};
  for (const Case& c : cases) {
    std::string error;
    auto resampler = MonoResampler::create(c.in, c.out, c.channels, &error);
    ASSERT_TRUE(resampler) << error;
    std::vector<float> block(1024 * c.channels);
    std::vector<float> out;
    std::size_t total = 0;
    int emptyBlocks = 0;
    const int blocks = 500;
    for (int b = 0; b < blocks; ++b) {
      for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = 0.5f * static_cast<float>(std::sin(0.01 * static_cast<double>(b * 1024 + i / c.channels)));
      out.clear();
      ASSERT_TRUE(resampler->process(block.data(), 1024, out, &error)) << error;
      // Only the first block may come back empty, since the resampler may hold input back at the
      // start. Every later block of a steady stream must give output.
      if (out.empty() && b > 0) ++emptyBlocks;
      total += out.size();
    }
    out.clear();
    ASSERT_TRUE(resampler->flush(out, &error));
    total += out.size();
    // For example, 48000 to 16000 gives 500 × 1024 / 3 = 170666.7. After the flush the total must
    // be within one sample of that.
    const double expected = blocks * 1024.0 * c.out / c.in;
    EXPECT_NEAR(static_cast<double>(total), expected, 1.0) << c.in << " -> " << c.out;
    EXPECT_EQ(emptyBlocks, 0) << c.in << " -> " << c.out;
  }
}

TEST(MonoResampler, RefusesUnusableRates) {
  std::string error;
  // A zero input rate, a NaN output rate and zero channels must each make create fail.
  EXPECT_FALSE(MonoResampler::create(0, 16000, 1, &error));
  EXPECT_FALSE(MonoResampler::create(48000, std::nan(""), 1, &error));
  EXPECT_FALSE(MonoResampler::create(48000, 16000, 0, &error));
}

// ---- Re-blocker ----

TEST(FrameReblocker, CutsAnyChunksIntoExactBlocksAndTurnsHolesIntoSilence) {
  const unsigned channels = 2;
  std::vector<float> source(5000 * channels);
  // Values start at 1, so no source sample equals the 0.0 of inserted silence, and each value
  // shows its own position.
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<float>(i + 1);
  std::vector<std::vector<float>> blocks;
  std::vector<std::uint64_t> positions;
  FrameReblocker reblocker(channels, 1024,
                           [&](const float* data, std::uint32_t frames, std::uint64_t position) {
                             ASSERT_EQ(frames, 1024u);
                             blocks.emplace_back(data, data + frames * channels);
                             positions.push_back(position);
                           });
  // Chunks of awkward sizes, some not whole frames or even whole floats.
  const auto* bytes = reinterpret_cast<const unsigned char*>(source.data());
  // Only 3000 of the 5000 frames are pushed: 24000 bytes. The chunk sizes of 1, 7 and 2 bytes
  // split floats and frames across pushes.
  const std::size_t totalBytes = 3000 * channels * sizeof(float);
  std::size_t at = 0;
  const std::size_t sizes[] = {1, 7, 4096, 333, 8191, 2, 10000};
  for (std::size_t k = 0; at < totalBytes; ++k) {
    std::size_t n = std::min(sizes[k % 7], totalBytes - at);
    reblocker.push(bytes + at, n);
    at += n;
  }
  // 3000 + 1000 = 4000 frames make three whole blocks of 1024. The remaining 928 frames stay in
  // the reblocker and are not delivered.
  reblocker.pushSilence(1000 * channels * sizeof(float));  // a hole of 1000 frames
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(positions, (std::vector<std::uint64_t>{0, 1024, 2048}));
  // With two channels a block is 2048 floats, so block b starts at source float b × 2048.
  for (std::size_t b = 0; b < 2; ++b)
    for (std::size_t i = 0; i < blocks[b].size(); ++i) ASSERT_EQ(blocks[b][i], source[b * 2048 + i]);
  // The third block: frames 2048..2999 of the source, then silence.
  for (std::size_t i = 0; i < 952 * channels; ++i) ASSERT_EQ(blocks[2][i], source[2048 * channels + i]);
  for (std::size_t i = 952 * channels; i < blocks[2].size(); ++i) ASSERT_EQ(blocks[2][i], 0.0f);
  // Counts frames handed out (3 × 1024), not frames pushed.
  EXPECT_EQ(reblocker.framesDelivered(), 3072u);
}

// The end of a stream: the unfinished block goes out as a shorter last block, in whole
// frames, right after the whole ones.
TEST(FrameReblocker, FlushHandsOutTheUnfinishedBlock) {
  struct Case {
    const char* name;
    std::size_t bytes;
    std::vector<std::uint32_t> frames;
  };
  const unsigned channels = 2;
  const std::size_t frame = channels * sizeof(float);
  // "Two blocks and some" shows the flush comes after the whole blocks. The last case adds 4
  // bytes, half a frame, which must not turn into a frame.
  const std::vector<Case> cases = {
      {"nothing pushed", 0, {}},
      {"less than a block", 700 * frame, {700}},
      {"two blocks and some", 2048 * frame + 5 * frame, {1024, 1024, 5}},
      {"exactly a block", 1024 * frame, {1024}},
      {"a fraction of a frame left over", 3 * frame + 4, {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One extra float lets the case with half a frame left over read its 4 extra bytes from real
    // data.
    std::vector<float> source(c.bytes / sizeof(float) + 1);
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<float>(i + 1);
    std::vector<std::uint32_t> frames;
    std::vector<std::uint64_t> positions;
    std::vector<float> delivered;
    FrameReblocker reblocker(channels, 1024, [&](const float* data, std::uint32_t n, std::uint64_t position) {
      frames.push_back(n);
      positions.push_back(position);
      delivered.insert(delivered.end(), data, data + n * channels);
    });
    reblocker.push(source.data(), c.bytes);
    reblocker.flush();
    // The second flush has nothing left and must deliver no empty block.
    reblocker.flush();  // nothing more to hand out
    EXPECT_EQ(frames, c.frames);
    std::uint64_t expected = 0;
    // Each block's position must be the running sum of the frames before it, so there are no gaps
    // or overlaps.
    for (std::size_t i = 0; i < positions.size(); ++i) {
      EXPECT_EQ(positions[i], expected);
      expected += frames[i];
    }
    EXPECT_EQ(reblocker.framesDelivered(), expected);
    for (std::size_t i = 0; i < delivered.size(); ++i) ASSERT_EQ(delivered[i], source[i]);
    // What comes after the flush starts a new block.
    std::vector<float> more(1024 * channels, 9.0f);
    reblocker.push(more.data(), more.size() * sizeof(float));
    // A full block pushed after the flush comes out as one block of 1024 at the next position, so
    // nothing buffered leaked into it.
    ASSERT_EQ(frames.size(), c.frames.size() + 1);
    EXPECT_EQ(frames.back(), 1024u);
    EXPECT_EQ(positions.back(), expected);
  }
}

// ---- Device ids ----

TEST(DeviceIds, SourcesAndSinksNeverCollide) {
  struct Case {
    DeviceKind kind;
    std::uint32_t index;
    std::uint32_t id;
  } cases[] = {
      {DeviceKind::Source, 0, 1},
      {DeviceKind::Source, 41, 42},
      {DeviceKind::Sink, 0, 0x80000001u},
      {DeviceKind::Sink, 5, 0x80000006u},
      {DeviceKind::Source, 0x7FFFFFFDu, 0x7FFFFFFEu},
  };
  for (const Case& c : cases) {
    auto id = deviceIdOf(c.kind, c.index);
    ASSERT_TRUE(id);
    EXPECT_EQ(*id, c.id);
    auto ref = deviceRefOf(*id);
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->kind, c.kind);
    EXPECT_EQ(ref->index, c.index);
  }
  // 0 and a bare 0x80000000 would mean index -1, and deviceRefOf must refuse both.
  EXPECT_FALSE(deviceRefOf(0));
  EXPECT_FALSE(deviceRefOf(0x80000000u));
  // Sink index 0x7FFFFFFF plus 1 would need the high bit, which marks sinks, so no id can be made.
  EXPECT_FALSE(deviceIdOf(DeviceKind::Sink, 0x7FFFFFFFu));
}

// ---- File names ----

TEST(SystemAudioPath, ComesFromTheFileNameOnly) {
  struct Case {
    const char* mic;
    const char* system;
  } cases[] = {
      {"/tmp/tovra_recording_1.wav", "/tmp/tovra_recording_1_system.wav"},
      {"/tmp/a.b/rec", "/tmp/a.b/rec_system.wav"},
      {"/tmp/rec.take.2.wav", "/tmp/rec.take.2_system.wav"},
      {"rec.wav", "rec_system.wav"},
      {"/tmp/.hidden", "/tmp/.hidden_system.wav"},
      {"/home/x.y/z", "/home/x.y/z_system.wav"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AudioCaptureStateKorvel::systemAudioPathFor(c.mic), c.system) << c.mic;
}

// The names a recording moves on to when its own is taken: the number goes before the
// extension, so the system-audio file's name follows it.
TEST(CandidatePath, NumbersGoBeforeTheExtension) {
  struct Case {
    const char* path;
    int attempt;
    const char* candidate;
    const char* system;
  } cases[] = {
      {"/tmp/tovra_recording_1.wav", 0, "/tmp/tovra_recording_1.wav", "/tmp/tovra_recording_1_system.wav"},
      {"/tmp/tovra_recording_1.wav", 1, "/tmp/tovra_recording_1-1.wav",
       "/tmp/tovra_recording_1-1_system.wav"},
      {"/tmp/tovra_recording_1.wav", 12, "/tmp/tovra_recording_1-12.wav",
       "/tmp/tovra_recording_1-12_system.wav"},
      {"/tmp/a.b/rec", 2, "/tmp/a.b/rec-2", "/tmp/a.b/rec-2_system.wav"},
      {"/tmp/.hidden", 1, "/tmp/.hidden-1", "/tmp/.hidden-1_system.wav"},
  };
  for (const Case& c : cases) {
    const std::string candidate = AudioCaptureStateKorvel::candidatePathFor(c.path, c.attempt);
    EXPECT_EQ(candidate, c.candidate) << c.path << " " << c.attempt;
    EXPECT_EQ(AudioCaptureStateKorvel::systemAudioPathFor(candidate), c.system) << c.path;
  }
}

// ---- Events ----

std::vector<float> decodeFloats(const channels::Value& map) {
  // The same decoding as decodeSamples in the support header: Base64 to bytes, then whole 4-byte
  // floats. Trailing bytes that do not make a whole float are dropped, and memcpy avoids reading
  // floats through unaligned bytes.
  QByteArray bytes = QByteArray::fromBase64(map.find("dataKorvel")->asString().toLatin1());
  std::vector<float> floats(static_cast<std::size_t>(bytes.size()) / 4);
  std::memcpy(floats.data(), bytes.constData(), floats.size() * 4);
  return floats;
}

TEST(AudioBlockEvents, MicrophoneEventCarriesChannelZero) {
  // Channel 0 holds a ramp and channel 1 is always -1. Any value from the wrong channel shows up
  // in the comparison.
  std::vector<float> block(1024 * 2);
  for (std::size_t i = 0; i < 1024; ++i) {
    block[2 * i] = static_cast<float>(i) / 1024.0f;
    block[2 * i + 1] = -1.0f;
  }
  channels::Value event = buildMicrophoneEvent(block.data(), 1024, 2, 48000.0, 2048);
  ASSERT_TRUE(event.isStringKeyedMap());
  const auto& entries = event.asMap();
  std::vector<QString> keys;
  for (const auto& e : entries) keys.push_back(e.first.asString());
  // The map keeps its keys in insertion order, and this order is part of what the test expects.
  EXPECT_EQ(keys, (std::vector<QString>{"typeKorvel", "sourceKorvel", "timestampKorvel", "sampleRateKorvel",
                                        "channelCountKorvel", "frameCountKorvel", "dataKorvel"}));
  EXPECT_EQ(event.find("typeKorvel")->asString(), "audioData");
  EXPECT_EQ(event.find("sourceKorvel")->asString(), "microphone");
  EXPECT_EQ(event.find("timestampKorvel")->asInt(), 2048);
  // The rate must stay a double even when it is a whole number, so the receiver never gets an int.
  EXPECT_TRUE(event.find("sampleRateKorvel")->isDouble());
  EXPECT_EQ(event.find("sampleRateKorvel")->asDouble(), 48000.0);
  EXPECT_EQ(event.find("channelCountKorvel")->asInt(), 2);
  EXPECT_EQ(event.find("frameCountKorvel")->asInt(), 1024);
  auto floats = decodeFloats(event);
  ASSERT_EQ(floats.size(), 1024u);
  for (std::size_t i = 0; i < 1024; ++i) ASSERT_EQ(floats[i], block[2 * i]);
  // 1024 floats are 4096 bytes. 1365 full 3-byte groups give 5460 characters, and the last byte
  // gives one padded group of 4, so 5464. No line breaks may be inserted.
  EXPECT_EQ(event.find("dataKorvel")->asString().size(), 4096 / 3 * 4 + 4);  // Base64 of 4096 bytes, padded
  EXPECT_FALSE(event.find("dataKorvel")->asString().contains('\n'));
}

TEST(AudioBlockEvents, SystemEventCarriesEveryChannelInterleaved) {
  std::vector<float> block(1024 * 2);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<float>(i) * 0.001f;
  channels::Value event = buildSystemAudioEvent(block.data(), 1024, 2, 16000.0, 64);
  EXPECT_EQ(event.find("sourceKorvel")->asString(), "systemAudio");
  EXPECT_EQ(event.find("timestampKorvel")->asInt(), 64);
  EXPECT_EQ(event.find("channelCountKorvel")->asInt(), 2);
  auto floats = decodeFloats(event);
  // Both channels are kept interleaved: 2048 floats, or 8192 bytes.
  ASSERT_EQ(floats.size() * 4, 8u * 1024u);
  EXPECT_EQ(floats, block);
}

// ---- Log formatting ----

TEST(CaptureLog, RatesKeepADigitAfterThePoint) {
  // Whole numbers keep ".0", and 16000.5 keeps its fraction.
  EXPECT_EQ(formatDouble(16000.0), "16000.0");
  EXPECT_EQ(formatDouble(44100.0), "44100.0");
  EXPECT_EQ(formatDouble(16000.5), "16000.5");
  EXPECT_EQ(formatDouble(0.0), "0.0");
  EXPECT_EQ(formatFloat(0.5f), "0.5");
  EXPECT_EQ(formatFloat(0.0f), "0.0");
}

// The plug-in's lines go through the category "tovra.capture", never to standard
// output: failures as warnings, which show, and the commentary as debug lines, which
// show only once a user turns them on. The test observer sees every line.
TEST(CaptureLog, LinesGoThroughTheCaptureCategory) {
  struct Logged {
    QtMsgType type;
    std::string category;
    std::string text;
    bool operator==(const Logged&) const = default;
  };
  // Static, because the handler must be a captureless lambda that converts to a QtMessageHandler
  // function pointer.
  static std::vector<Logged> logged;
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        logged.push_back({type, context.category ? context.category : "", text.toStdString()});
      });
  std::vector<std::string> observed;
  setLogObserverForTesting([&](const std::string& line) { observed.push_back(line); });

  struct Case {
    const char* name;
    // Applied with setFilterRules for each case, so the two cases differ only in whether the debug
    // line passes the filter.
    const char* rules;  // QT_LOGGING_RULES as a user would set them; empty: none
    std::vector<Logged> expected;
  };
  const std::vector<Case> cases = {
      {"by default",
       "",
       {{QtWarningMsg, "tovra.capture", "[TovraAudio] Error creating audio file: disk full"},
        {QtWarningMsg, "tovra.capture", "PulseAudio monitor stream stopped with error: gone"}}},
      {"debug lines turned on",
       "tovra.capture.debug=true",
       {{QtDebugMsg, "tovra.capture", "[TovraAudio] Starting audio engine..."},
        {QtWarningMsg, "tovra.capture", "[TovraAudio] Error creating audio file: disk full"},
        {QtWarningMsg, "tovra.capture", "PulseAudio monitor stream stopped with error: gone"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QLoggingCategory::setFilterRules(QString::fromLatin1(c.rules));
    logged.clear();
    observed.clear();
    ::testing::internal::CaptureStdout();
    logLine("Starting audio engine...");
    logWarning("Error creating audio file: disk full");
    // The untagged warning keeps its text without the "[TovraAudio] " prefix that the other two
    // get.
    logUntaggedWarning("PulseAudio monitor stream stopped with error: gone");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(logged == c.expected);
    // The observer gets all three lines in both cases, even when the category filter hides the
    // debug line.
    EXPECT_EQ(observed, (std::vector<std::string>{"[TovraAudio] Starting audio engine...",
                                                  "[TovraAudio] Error creating audio file: disk full",
                                                  "PulseAudio monitor stream stopped with error: gone"}));
  }
  // Restores the filter rules, the observer and the previous handler, so later tests in the
  // process log normally.
  QLoggingCategory::setFilterRules(QString());
  setLogObserverForTesting({});
  qInstallMessageHandler(previous);
}

}  // namespace
}  // namespace tovra::audio_capture
