/*
 * These tests check splitAtPauses on synthetic 16 kHz signals built from seeded noise, plus one
 * real recording. Loud stretches separated by long quiet become ordered, non-overlapping chunks,
 * widened by the configured padding on each side. Full silence and empty input give no chunks, and
 * short dips and clicks leave an utterance whole. Long unbroken sound is cut into chunks no longer
 * than maxChunkFrames, with every cut placed in a quiet dip. The same recording at a quarter of
 * the level splits at nearly the same places.
 */
#include "platform/speech_recognizer/segmenter.h"
#include "support/speech_audio.h"

#include <gtest/gtest.h>

namespace tovra::speech {
namespace {

// Samples per second at the 16 kHz rate the segmenter works on.
constexpr std::size_t kSecond = 16000;

// A linear congruential step per sample. The top 16 bits (0..65535) taken modulo 2·amplitude+1
// give 0..2·amplitude; subtracting amplitude centres the range, so amplitude 20 gives values from
// -20 to 20. A fixed seed makes each signal the same on every run.
std::vector<std::int16_t> noise(std::size_t n, int amplitude, std::uint32_t seed = 7) {
  std::vector<std::int16_t> out(n);
  for (auto& v : out) {
    seed = seed * 1664525u + 1013904223u;
    v = std::int16_t(int(seed >> 16) % (2 * amplitude + 1) - amplitude);
  }
  return out;
}

void append(std::vector<std::int16_t>& to, const std::vector<std::int16_t>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

// Each chunk must be non-empty and inside the signal, and must not overlap the one before it;
// touching chunks are allowed.
void expectOrderedAndInside(const std::vector<Chunk>& chunks, std::size_t total) {
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    EXPECT_LT(chunks[i].begin, chunks[i].end);
    EXPECT_LE(chunks[i].end, total);
    if (i > 0) {
      EXPECT_LE(chunks[i - 1].end, chunks[i].begin);
    }
  }
}

TEST(SegmenterTest, NothingRecordedGivesNoChunks) {
  EXPECT_TRUE(splitAtPauses(std::vector<std::int16_t>(3 * kSecond, 0)).empty());
  EXPECT_TRUE(splitAtPauses({}).empty());
}

TEST(SegmenterTest, CutsAtPausesAndKeepsSomeQuietAroundEachUtterance) {
  // quiet 1 s | loud 1 s | quiet 1 s | loud 0.5 s | quiet 1 s
  std::vector<std::int16_t> s = noise(kSecond, 20);
  append(s, noise(kSecond, 8000, 1));
  append(s, noise(kSecond, 20, 2));
  append(s, noise(kSecond / 2, 8000, 3));
  append(s, noise(kSecond, 20, 4));
  const auto chunks = splitAtPauses(s);
  ASSERT_EQ(chunks.size(), 2u);
  expectOrderedAndInside(chunks, s.size());
  // Padding in samples is paddingFrames × kSamplesPerFrame. The first loud stretch runs from 16000
  // to 32000, so its chunk must span 16000 − padding to 32000 + padding.
  const std::size_t padding = SegmenterOptions{}.paddingFrames * kSamplesPerFrame;
  EXPECT_EQ(chunks[0].begin, kSecond - padding);
  EXPECT_EQ(chunks[0].end, 2 * kSecond + padding);
  EXPECT_EQ(chunks[1].begin, 3 * kSecond - padding);
  EXPECT_EQ(chunks[1].end, 3 * kSecond + kSecond / 2 + padding);
}

TEST(SegmenterTest, ShortDipsAndClicksDoNotSplit) {
  std::vector<std::int16_t> s = noise(kSecond, 20);
  append(s, noise(kSecond, 8000, 1));
  append(s, noise(kSecond / 10, 20, 2));  // a 100 ms gap between words
  append(s, noise(kSecond, 8000, 3));
  append(s, noise(kSecond, 20, 4));
  append(s, noise(kSamplesPerFrame, 8000, 5));  // a 10 ms click
  append(s, noise(kSecond, 20, 6));
  const auto chunks = splitAtPauses(s);
  // Neither the 100 ms gap nor the lone 10 ms click starts a new chunk, so exactly one chunk must
  // cover both loud stretches.
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_LT(chunks[0].begin, kSecond);
  EXPECT_GT(chunks[0].end, 2 * kSecond + kSecond / 10);
}

TEST(SegmenterTest, LongSpeechWithoutPausesIsCutAtItsQuietestMoments) {
  SegmenterOptions options;
  // 25 s of speech-like sound with 60 ms dips every 1.3 s.
  std::vector<std::int16_t> s;
  std::uint32_t seed = 1;
  while (s.size() < 25 * kSecond) {
    append(s, noise(kSecond * 13 / 10, 8000, ++seed));
    append(s, noise(kSecond * 6 / 100, 300, ++seed));
  }
  const auto chunks = splitAtPauses(s, options);
  expectOrderedAndInside(chunks, s.size());
  ASSERT_GE(chunks.size(), 3u);
  for (const auto& p : chunks) {
    // Every chunk stays within the maxChunkFrames limit, converted to samples.
    EXPECT_LE(p.end - p.begin, std::size_t(options.maxChunkFrames) * kSamplesPerFrame);
  }
  // Every cut falls into a dip: a cut in the middle of a word would lose it.
  for (std::size_t i = 1; i < chunks.size(); ++i) {
    // One cycle is 20800 loud samples plus 960 quiet ones, 21760 in all. A cut's offset into its
    // cycle must fall in the dip that starts at 20800, or at most two frames before it.
    const std::size_t cycle = kSecond * 13 / 10 + kSecond * 6 / 100;
    const std::size_t into = chunks[i].begin % cycle;
    EXPECT_GE(into + 2 * kSamplesPerFrame, kSecond * 13 / 10) << "cut " << i << " at " << chunks[i].begin;
  }
}

TEST(SegmenterTest, CutsDoNotDependOnWhereTheSignalIsLoudOrQuiet) {
  // The same recording 12 dB quieter splits the same way.
  auto loud = test::joinedLibrivoxSpeech(2.0);
  auto quiet = loud;
  // Dividing by 4 lowers the level by about 12 dB. Chunk boundaries must still agree to within
  // three frames.
  for (auto& v : quiet) v = std::int16_t(v / 4);
  const auto a = splitAtPauses(loud);
  const auto b = splitAtPauses(quiet);
  ASSERT_EQ(a.size(), b.size());
  ASSERT_GE(a.size(), 5u);
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_NEAR(double(a[i].begin), double(b[i].begin), 3.0 * kSamplesPerFrame);
    EXPECT_NEAR(double(a[i].end), double(b[i].end), 3.0 * kSamplesPerFrame);
  }
}

}  // namespace
}  // namespace tovra::speech
