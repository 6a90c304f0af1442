/*
 * Loads speech recordings from the installed pocketsphinx test data, joins them with generated
 * room noise into longer tracks, writes sample vectors as 16-bit PCM WAV files, and scores
 * recognised words against reference words. Both readers go through readAll; the WAV reader walks
 * RIFF chunks to the first data chunk. All three writers end in writeWavPieces, which works out
 * the header sizes before streaming any samples. The joined tracks share appendRoomNoise, whose
 * generator state the caller owns, so a fixed starting seed gives the same samples on every run.
 */
#include "support/speech_audio.h"

#include <sys/stat.h>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace tovra::test {
namespace {

// Reads the whole file as raw bytes and throws with the path when it cannot be opened.
std::vector<char> readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::uint32_t le32(const char* p) {
  // Goes through unsigned char so that bytes of 0x80 and above are not sign-extended before the
  // shifts.
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return std::uint32_t(u[0]) | (std::uint32_t(u[1]) << 8) | (std::uint32_t(u[2]) << 16) |
         (std::uint32_t(u[3]) << 24);
}

// Both writers put the low byte first, the byte order of every RIFF field.
void put16(std::ofstream& out, std::uint16_t v) {
  const char b[2] = {char(v & 0xff), char(v >> 8)};
  out.write(b, 2);
}
void put32(std::ofstream& out, std::uint32_t v) {
  const char b[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char(v >> 24)};
  out.write(b, 4);
}

// Base names under librivox/ in the test data; meetingLikeSpeech pairs entry i with utterance i of
// the transcription file, so the order here matters.
const char* const kClips[] = {
    "sense_and_sensibility_01_austen_64kb-0870", "sense_and_sensibility_01_austen_64kb-0880",
    "sense_and_sensibility_01_austen_64kb-0890", "sense_and_sensibility_01_austen_64kb-0920",
    "sense_and_sensibility_01_austen_64kb-0930",
};

// Quiet room noise, about -66 dBFS; `seed` carries the generator from call to call.
void appendRoomNoise(std::vector<std::int16_t>& out, std::size_t count, std::uint32_t& seed) {
  for (std::size_t i = 0; i < count; ++i) {
    // One linear congruential step; the top five bits (0 to 31) minus 16 give samples from -16 to
    // 15, e.g. seed >> 27 = 31 gives 15.
    seed = seed * 1664525u + 1013904223u;
    out.push_back(std::int16_t(int(seed >> 27) - 16));
  }
}

// The words of each utterance of a transcription file ("<s> words </s> (id)" lines),
// in the file's order.
std::vector<std::vector<std::string>> transcriptionLines(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<std::vector<std::string>> lines;
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> words;
    for (const auto& w : splitWords(line)) {
      // Drops the sentence markers and the parenthesised utterance id; front() needs no empty
      // check because stream extraction never yields an empty word.
      if (w == "<s>" || w == "</s>" || w.front() == '(') continue;
      words.push_back(w);
    }
    // Blank lines add no entry, so the index into the result counts utterances only.
    if (!words.empty()) lines.push_back(std::move(words));
  }
  return lines;
}

}  // namespace

std::string speechTestData(const std::string& relativePath) {
  const std::string path = std::string(TOVRA_POCKETSPHINX_TESTDATA) + "/" + relativePath;
  struct stat st {};
  // Checks that the file exists before any reader opens it, so a missing package is reported with
  // what to install.
  if (::stat(path.c_str(), &st) != 0) {
    throw std::runtime_error(path + " is missing: install the Debian package pocketsphinx-testdata");
  }
  return path;
}

std::vector<std::int16_t> readRawSpeech(const std::string& path) {
  const std::vector<char> bytes = readAll(path);
  // Bytes are copied as they lie, i.e. in the host's byte order; an odd trailing byte is dropped,
  // e.g. 5 bytes give 2 samples.
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

std::vector<std::int16_t> readWavSpeech(const std::string& path) {
  const std::vector<char> bytes = readAll(path);
  // Skips the 12-byte RIFF header; each chunk then has a 4-byte id, a 4-byte size and a body
  // padded to an even length.
  std::size_t pos = 12;
  while (pos + 8 <= bytes.size()) {
    const std::uint32_t size = le32(&bytes[pos + 4]);
    if (std::memcmp(&bytes[pos], "data", 4) == 0) {
      // Takes no more than the file holds, so a truncated file or an oversized size field gives
      // the samples that are present.
      const std::size_t n = std::min<std::size_t>(size, bytes.size() - pos - 8) / 2;
      std::vector<std::int16_t> samples(n);
      std::memcpy(samples.data(), &bytes[pos + 8], n * 2);
      return samples;
    }
    // Adds the pad byte of an odd-sized chunk: size 5 moves the position by 8 + 5 + 1 = 14.
    pos += 8 + size + (size & 1);
  }
  throw std::runtime_error("no data chunk in " + path);
}

void writeWav(const std::string& path, const std::vector<std::int16_t>& interleaved, int sampleRate,
              int channels) {
  writeWavRepeated(path, interleaved, sampleRate, channels, 1);
}

void writeWavRepeated(const std::string& path, const std::vector<std::int16_t>& interleaved, int sampleRate,
                      int channels, int times) {
  writeWavPieces(path, {{&interleaved, times}}, sampleRate, channels);
}

void writeWavPieces(const std::string& path, const std::vector<WavPiece>& pieces, int sampleRate,
                    int channels) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  std::uint64_t bytes = 0;
  for (const WavPiece& piece : pieces) {
    // A negative repeat count counts as zero here, and the write loop below writes nothing for it
    // either.
    bytes += std::uint64_t(piece.interleaved->size()) * 2 * std::uint64_t(std::max(piece.times, 0));
  }
  // The RIFF size field is 32 bits and holds 36 plus the data size, so the data may take at most
  // 0xFFFFFFFF - 36 bytes.
  if (bytes > 0xFFFFFFFFull - 36) throw std::runtime_error("too long for a WAV file: " + path);
  const auto dataBytes = std::uint32_t(bytes);
  out.write("RIFF", 4);
  put32(out, 36 + dataBytes);
  out.write("WAVEfmt ", 8);
  // The fmt chunk: 16 bytes, format 1 for PCM, then byte rate and block alignment; 16000 Hz mono
  // gives 32000 bytes a second and 2 bytes a frame.
  put32(out, 16);
  put16(out, 1);
  put16(out, std::uint16_t(channels));
  put32(out, std::uint32_t(sampleRate));
  put32(out, std::uint32_t(sampleRate * channels * 2));
  put16(out, std::uint16_t(channels * 2));
  put16(out, 16);
  out.write("data", 4);
  put32(out, dataBytes);
  for (const WavPiece& piece : pieces) {
    for (int i = 0; i < piece.times; ++i) {
      out.write(reinterpret_cast<const char*>(piece.interleaved->data()),
                std::streamsize(piece.interleaved->size() * 2));
    }
  }
  // A failure in any of the writes above sticks to the stream and is reported once here.
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::vector<std::int16_t> goForwardSpeech() { return readRawSpeech(speechTestData("goforward.raw")); }

std::vector<std::int16_t> joinedLibrivoxSpeech(double pauseSeconds) {
  // Sample counts assume 16 kHz mono: 3 s is 48000 samples.
  const auto pause = std::size_t(pauseSeconds * 16000);
  std::uint32_t seed = 12345;
  std::vector<std::int16_t> out;
  auto addPause = [&] { appendRoomNoise(out, pause, seed); };
  for (const char* clip : kClips) {
    addPause();
    const auto samples = readWavSpeech(speechTestData(std::string("librivox/") + clip + ".wav"));
    out.insert(out.end(), samples.begin(), samples.end());
  }
  addPause();
  return out;
}

std::vector<std::string> librivoxReferenceWords() {
  std::vector<std::string> words;
  for (const auto& line : transcriptionLines(speechTestData("librivox/transcription"))) {
    words.insert(words.end(), line.begin(), line.end());
  }
  return words;
}

TranscribedSpeech meetingLikeSpeech(double minSeconds) {
  std::vector<TranscribedSpeech> clips;
  const auto librivox = transcriptionLines(speechTestData("librivox/transcription"));
  // Clip i goes with transcription line i, stopping at whichever runs out first.
  for (std::size_t i = 0; i < std::size(kClips) && i < librivox.size(); ++i) {
    clips.push_back(
        {readWavSpeech(speechTestData(std::string("librivox/") + kClips[i] + ".wav")), librivox[i]});
  }
  const auto cards = transcriptionLines(speechTestData("cards/cards.transcription"));
  for (std::size_t i = 0; i < cards.size(); ++i) {
    // Card recordings are named from 001.wav upward, in the order of the transcription lines.
    const std::string name = "cards/00" + std::to_string(i + 1) + ".wav";
    clips.push_back({readWavSpeech(speechTestData(name)), cards[i]});
  }
  clips.push_back({goForwardSpeech(), {"go", "forward", "ten", "meters"}});
  clips.push_back(
      {readRawSpeech(speechTestData("something.raw")), {"go", "somewhere", "and", "do", "something"}});

  TranscribedSpeech out;
  std::uint32_t seed = 4242;
  const auto wanted = std::size_t(minSeconds * 16000);
  // Cycles through the clips until at least minSeconds is reached, always ending on a whole clip
  // plus its pause; minSeconds of zero or less gives an empty result.
  for (std::size_t i = 0; out.samples.size() < wanted; ++i) {
    const auto& clip = clips[i % clips.size()];
    out.samples.insert(out.samples.end(), clip.samples.begin(), clip.samples.end());
    out.words.insert(out.words.end(), clip.words.begin(), clip.words.end());
    seed = seed * 1664525u + 1013904223u;
    // The top 24 bits of the seed give a fraction in [0, 1), so the pause lies between 0.4 and 1.0
    // s; a fraction of 0.5 gives 0.7 s, 11200 samples.
    const double pause = 0.4 + 0.6 * double(seed >> 8) / double(1u << 24);
    // The same seed then feeds the noise, so pause lengths and noise come from one sequence.
    appendRoomNoise(out.samples, std::size_t(pause * 16000), seed);
  }
  return out;
}

std::vector<std::string> splitWords(const std::string& text) {
  std::istringstream in(text);
  return std::vector<std::string>(std::istream_iterator<std::string>(in),
                                  std::istream_iterator<std::string>());
}

double wordErrorRate(const std::vector<std::string>& reference, const std::vector<std::string>& hypothesis) {
  // Two rows of the edit-distance table: previous[j] is the cost of turning the first i-1
  // reference words into the first j hypothesis words.
  std::vector<std::size_t> previous(hypothesis.size() + 1);
  std::vector<std::size_t> current(hypothesis.size() + 1);
  for (std::size_t j = 0; j <= hypothesis.size(); ++j) previous[j] = j;
  for (std::size_t i = 1; i <= reference.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= hypothesis.size(); ++j) {
      // Deletion, insertion, or a match or substitution, whichever is cheapest.
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1,
                             previous[j - 1] + (reference[i - 1] == hypothesis[j - 1] ? 0 : 1)});
    }
    // After the swap previous holds row i; with an empty reference it stays the first row.
    std::swap(previous, current);
  }
  // An empty reference scores 0 whatever the hypothesis; reference "go forward" against "go back
  // forward" has distance 1 and scores 0.5.
  return reference.empty() ? 0.0 : double(previous[hypothesis.size()]) / double(reference.size());
}

}  // namespace tovra::test
