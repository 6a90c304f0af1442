#pragma once
// Human speech from Debian's pocketsphinx-testdata, and WAV files made from it.

#include <cstdint>
#include <string>
#include <vector>

namespace tovra::test {

// A file of the test data; throws std::runtime_error naming the package when the
// data is not installed.
std::string speechTestData(const std::string& relativePath);

// 16-bit mono samples of a headerless .raw recording or of a 16-bit PCM WAV file.
std::vector<std::int16_t> readRawSpeech(const std::string& path);
std::vector<std::int16_t> readWavSpeech(const std::string& path);

// Writes interleaved 16-bit samples as a plain RIFF/WAVE PCM file.
void writeWav(const std::string& path, const std::vector<std::int16_t>& interleaved, int sampleRate,
              int channels);
// Pieces of samples, each `times` over, one after the other, as one file: a long
// recording written without holding it in memory.
struct WavPiece {
  const std::vector<std::int16_t>* interleaved;
  int times;
};
void writeWavPieces(const std::string& path, const std::vector<WavPiece>& pieces, int sampleRate,
                    int channels);
void writeWavRepeated(const std::string& path, const std::vector<std::int16_t>& interleaved, int sampleRate,
                      int channels, int times);

// "go forward ten meters", 2.8 s at 16 kHz.
std::vector<std::int16_t> goForwardSpeech();

// The five LibriVox clips of the test data in order, each preceded by `pauseSeconds`
// of quiet room noise, with the same after the last: about 40 s with 3 s pauses.
std::vector<std::int16_t> joinedLibrivoxSpeech(double pauseSeconds = 3.0);
// The words spoken in those clips, lower case, in order.
std::vector<std::string> librivoxReferenceWords();

// Speech and the words spoken in it, lower case, in order.
struct TranscribedSpeech {
  std::vector<std::int16_t> samples;
  std::vector<std::string> words;
};
// Meeting-like audio: every recording of the test data with a known transcript (the
// LibriVox clips, the card games, the short commands) in turn, and again, each
// followed by 0.4 to 1.0 s of quiet room noise, until it lasts at least `minSeconds`.
TranscribedSpeech meetingLikeSpeech(double minSeconds);

std::vector<std::string> splitWords(const std::string& text);
// Word-level edit distance divided by the number of reference words.
double wordErrorRate(const std::vector<std::string>& reference, const std::vector<std::string>& hypothesis);

}  // namespace tovra::test
