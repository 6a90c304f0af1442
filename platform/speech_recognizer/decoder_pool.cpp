#include "platform/speech_recognizer/decoder_pool.h"

#include <err.h>
#include <sphinxbase/ngram_model.h>

#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

#ifndef TOVRA_POCKETSPHINX_MODEL_DIR
#define TOVRA_POCKETSPHINX_MODEL_DIR "/usr/share/pocketsphinx/model/en-us"
#endif

namespace tovra::speech {
namespace {

bool isDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

struct ModelFiles {
  std::string acoustic;
  std::string language;
  std::string dictionary;
};

ModelFiles modelFiles(const std::string& dir) {
  return {dir + "/en-us", dir + "/en-us.lm.bin", dir + "/cmudict-en-us.dict"};
}

// The pronouncing dictionary cut down to the words the language model knows: the
// search never considers any other, yet every decoder would hold all 134,000 of them
// (about 12 MB each). Kept in an anonymous in-memory file for the life of the process,
// one per model; an empty string when it cannot be made, and the full dictionary is
// used instead.
std::string dictionaryOfKnownWords(const ModelFiles& files) {
  // Never destroyed: a decoder may be loaded while the process exits.
  static std::mutex* mutex = new std::mutex;
  static std::map<std::string, std::string>* made = new std::map<std::string, std::string>;
  std::lock_guard lock(*mutex);
  if (auto known = made->find(files.dictionary); known != made->end()) return known->second;
  const std::string path = [&files]() -> std::string {
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, nullptr);
    logmath_t* logmath = config ? logmath_init(1.0001, 0, 0) : nullptr;
    ngram_model_t* model =
        logmath ? ngram_model_read(config, files.language.c_str(), NGRAM_AUTO, logmath) : nullptr;
    std::string kept;
    // Close-on-exec: a loader started meanwhile by another thread must not inherit it.
    std::FILE* in = model ? std::fopen(files.dictionary.c_str(), "re") : nullptr;
    char* buffer = nullptr;
    std::size_t capacity = 0;
    ssize_t length = 0;
    while (in && (length = ::getline(&buffer, &capacity, in)) > 0) {
      std::string line(buffer, std::size_t(length));
      if (line.back() == '\n') line.pop_back();
      // "word" or "word(2)" for a second pronunciation, then the phones.
      const std::string word = line.substr(0, line.find_first_of(" \t"));
      const std::string base = word.substr(0, word.find('('));
      if (!base.empty() && ngram_wid(model, base.c_str()) != ngram_unknown_wid(model)) kept += line + '\n';
    }
    std::free(buffer);
    if (in) std::fclose(in);
    if (model) ngram_model_free(model);
    if (logmath) logmath_free(logmath);
    if (config) cmd_ln_free_r(config);
    ::malloc_trim(0);
    const int fd = kept.empty() ? -1 : ::memfd_create("tovra-dictionary", MFD_CLOEXEC);
    if (fd < 0) return {};
    std::size_t written = 0;
    while (written < kept.size()) {
      const ssize_t n = ::write(fd, kept.data() + written, kept.size() - written);
      if (n <= 0) break;
      written += std::size_t(n);
    }
    const std::string name = "/proc/self/fd/" + std::to_string(fd);
    // The library opens the dictionary by name, which needs /proc.
    if (written < kept.size() || ::access(name.c_str(), R_OK) != 0) {
      ::close(fd);
      return {};
    }
    return name;
  }();
  made->emplace(files.dictionary, path);
  return path;
}

// Silence, sentence marks and fillers carry no text.
bool isWord(const char* word) { return word && word[0] != '<' && word[0] != '[' && word[0] != '+'; }

std::string trimmed(const char* text) {
  std::string s = text ? text : "";
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

}  // namespace

DecodedChunk decodeChunk(ps_decoder_t* decoder, const std::int16_t* samples, std::size_t count) {
  // A fresh stream: the noise estimate of the front end would otherwise carry over
  // from whatever this decoder heard before, and the text would depend on it.
  if (ps_start_stream(decoder) < 0 || ps_start_utt(decoder) < 0)
    throw std::runtime_error("The recogniser could not start an utterance");
  // The whole chunk at once: the model normalises over the full utterance.
  const int processed = ps_process_raw(decoder, samples, count, FALSE, TRUE);
  const int ended = ps_end_utt(decoder);
  if (processed < 0 || ended < 0) throw std::runtime_error("The recogniser failed on the audio");

  DecodedChunk chunk;
  std::int32_t score = 0;
  chunk.text = trimmed(ps_get_hyp(decoder, &score));
  if (chunk.text.empty()) return chunk;
  for (ps_seg_t* seg = ps_seg_iter(decoder); seg; seg = ps_seg_next(seg)) {
    if (!isWord(ps_seg_word(seg))) continue;
    int start = 0;
    int end = 0;
    ps_seg_frames(seg, &start, &end);
    if (chunk.firstFrame < 0) chunk.firstFrame = start;
    chunk.endFrame = end + 1;
  }
  return chunk;
}

int defaultDecoderLimit() { return std::clamp(int(std::thread::hardware_concurrency()), 2, 8); }

std::string recognizerModelDirectory() { return TOVRA_POCKETSPHINX_MODEL_DIR; }

ps_decoder_t* createDecoder(const std::string& directory, bool knownWordsOnly) {
  const ModelFiles files = modelFiles(directory);
  // The library ends the process when model files are missing; refuse first.
  if (!isDirectory(files.acoustic)) {
    throw std::runtime_error("The US English speech model is not installed (" + files.acoustic + ")");
  }
  static const bool quiet = [] {
    err_set_logfp(nullptr);
    return true;
  }();
  (void)quiet;
  const std::string known = knownWordsOnly ? dictionaryOfKnownWords(files) : std::string();
  const std::string& dictionary = known.empty() ? files.dictionary : known;
  // Decoders share nothing, so several threads may load theirs at once.
  cmd_ln_t* config =
      cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", files.acoustic.c_str(), "-lm", files.language.c_str(),
                  "-dict", dictionary.c_str(), "-dither", "no", nullptr);
  if (!config) throw std::runtime_error("Cannot configure the speech recogniser");
  ps_decoder_t* decoder = ps_init(config);
  cmd_ln_free_r(config);
  if (!decoder) {
    throw std::runtime_error("Cannot load the US English speech model from " + directory);
  }
  return decoder;
}

void destroyDecoder(ps_decoder_t* decoder) { ps_free(decoder); }

DecoderPool::Lease::~Lease() {
  if (decoder_) pool_.keeper_.giveBack(decoder_);
}

DecodedChunk DecoderPool::Lease::decode(const std::int16_t* samples, std::size_t count) {
  try {
    return decodeChunk(decoder_, samples, count);
  } catch (...) {
    destroyDecoder(decoder_);
    decoder_ = nullptr;
    pool_.keeper_.release();
    throw;
  }
}

DecoderPool& DecoderPool::shared() { return forDirectory(recognizerModelDirectory()); }

DecoderPool& DecoderPool::forDirectory(const std::string& directory) {
  static std::mutex* mutex = new std::mutex;
  static std::map<std::string, DecoderPool*>* pools = new std::map<std::string, DecoderPool*>;
  std::lock_guard lock(*mutex);
  DecoderPool*& pool = (*pools)[directory];
  if (!pool) pool = new DecoderPool(defaultDecoderLimit(), kDecoderIdleLifetime, directory);
  return *pool;
}

DecoderPool::DecoderPool(int limit, std::chrono::milliseconds idleLifetime, std::string directory)
    : directory_(std::move(directory)), keeper_(limit, idleLifetime, destroyDecoder, [] {
        // Each decoding thread leaves its freed decoder in an arena of its own, which
        // the allocator keeps for later unless asked to hand it back.
        ::malloc_trim(0);
      }) {}

DecoderPool::Lease DecoderPool::acquire() {
  if (std::optional<ps_decoder_t*> kept = keeper_.takeOrReserve()) return Lease(*this, *kept);
  try {
    return Lease(*this, createDecoder(directory_));
  } catch (...) {
    keeper_.release();
    throw;
  }
}

}  // namespace tovra::speech
