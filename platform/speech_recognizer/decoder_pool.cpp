#include "platform/speech_recognizer/decoder_pool.h"

#include <err.h>
#include <sphinxbase/ngram_model.h>

#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <thread>

#ifndef TOVRA_POCKETSPHINX_MODEL_DIR
#define TOVRA_POCKETSPHINX_MODEL_DIR "/usr/share/pocketsphinx/model/en-us"
#endif

namespace tovra::speech {
namespace {

// Long enough for the requests of one transcription to find their decoders again,
// short enough that the memory is back within seconds of the last one.
constexpr std::chrono::seconds kIdleLifetime{2};

bool isDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

struct ModelFiles {
  std::string acoustic;
  std::string language;
  std::string dictionary;
};

ModelFiles modelFiles() {
  const std::string dir = recognizerModelDirectory();
  return {dir + "/en-us", dir + "/en-us.lm.bin", dir + "/cmudict-en-us.dict"};
}

// The pronouncing dictionary cut down to the words the language model knows: the
// search never considers any other, yet every decoder would hold all 134,000 of them
// (about 12 MB each). Kept in an anonymous in-memory file for the life of the process;
// an empty string when it cannot be made, and the full dictionary is used instead.
std::string dictionaryOfKnownWords(const ModelFiles& files) {
  static const std::string path = [&files]() -> std::string {
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, nullptr);
    logmath_t* logmath = config ? logmath_init(1.0001, 0, 0) : nullptr;
    ngram_model_t* model =
        logmath ? ngram_model_read(config, files.language.c_str(), NGRAM_AUTO, logmath) : nullptr;
    std::string kept;
    std::ifstream in(files.dictionary);
    std::string line;
    while (model && std::getline(in, line)) {
      // "word" or "word(2)" for a second pronunciation, then the phones.
      const std::string word = line.substr(0, line.find_first_of(" \t"));
      const std::string base = word.substr(0, word.find('('));
      if (!base.empty() && ngram_wid(model, base.c_str()) != ngram_unknown_wid(model)) kept += line + '\n';
    }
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
  return path;
}

}  // namespace

std::string recognizerModelDirectory() { return TOVRA_POCKETSPHINX_MODEL_DIR; }

ps_decoder_t* createDecoder() {
  const ModelFiles files = modelFiles();
  // The library ends the process when model files are missing; refuse first.
  if (!isDirectory(files.acoustic)) {
    throw std::runtime_error("The US English speech model is not installed (" + files.acoustic + ")");
  }
  static const bool quiet = [] {
    err_set_logfp(nullptr);
    return true;
  }();
  (void)quiet;
  const std::string known = dictionaryOfKnownWords(files);
  const std::string& dictionary = known.empty() ? files.dictionary : known;
  // Decoders share nothing, so several threads may load theirs at once.
  cmd_ln_t* config =
      cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", files.acoustic.c_str(), "-lm", files.language.c_str(),
                  "-dict", dictionary.c_str(), "-dither", "no", nullptr);
  if (!config) throw std::runtime_error("Cannot configure the speech recogniser");
  ps_decoder_t* decoder = ps_init(config);
  cmd_ln_free_r(config);
  if (!decoder) {
    throw std::runtime_error("Cannot load the US English speech model from " + recognizerModelDirectory());
  }
  return decoder;
}

void destroyDecoder(ps_decoder_t* decoder) { ps_free(decoder); }

DecoderPool::Lease::~Lease() {
  if (decoder_) pool_.giveBack(decoder_);
}

void DecoderPool::Lease::discard() {
  if (decoder_) pool_.drop(decoder_);
  decoder_ = nullptr;
}

DecoderPool& DecoderPool::shared() {
  static DecoderPool* pool = [] {
    const int cores = int(std::thread::hardware_concurrency());
    return new DecoderPool(std::clamp(cores, 2, 8), kIdleLifetime);
  }();
  return *pool;
}

DecoderPool::DecoderPool(int limit, std::chrono::milliseconds idleLifetime)
    : limit_(std::max(1, limit)), idleLifetime_(idleLifetime) {}

DecoderPool::Lease DecoderPool::acquire() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!idle_.empty()) {
      // The most recently used one: the oldest are left to expire.
      ps_decoder_t* decoder = idle_.back().decoder;
      idle_.pop_back();
      return Lease(*this, decoder);
    }
    if (alive_ < limit_) break;
    available_.wait(lock);
  }
  ++alive_;
  lock.unlock();
  try {
    return Lease(*this, createDecoder());
  } catch (...) {
    lock.lock();
    --alive_;
    available_.notify_one();
    throw;
  }
}

void DecoderPool::giveBack(ps_decoder_t* decoder) {
  std::lock_guard lock(mutex_);
  idle_.push_back({decoder, std::chrono::steady_clock::now()});
  available_.notify_one();
  if (!housekeeperRunning_) {
    housekeeperRunning_ = true;
    std::thread([this] { freeUnused(); }).detach();
  }
}

void DecoderPool::drop(ps_decoder_t* decoder) {
  destroyDecoder(decoder);
  std::lock_guard lock(mutex_);
  --alive_;
  available_.notify_one();
}

void DecoderPool::freeUnused() {
  std::unique_lock lock(mutex_);
  while (!idle_.empty()) {
    const auto now = std::chrono::steady_clock::now();
    std::vector<ps_decoder_t*> expired;
    while (!idle_.empty() && now >= idle_.front().since + idleLifetime_) {
      expired.push_back(idle_.front().decoder);
      idle_.erase(idle_.begin());
    }
    if (expired.empty()) {
      housekeeping_.wait_until(lock, idle_.front().since + idleLifetime_);
      continue;
    }
    lock.unlock();
    for (ps_decoder_t* decoder : expired) destroyDecoder(decoder);
    lock.lock();
    alive_ -= int(expired.size());
    available_.notify_all();
    if (alive_ == 0) {
      // Each decoding thread leaves its freed decoder in an arena of its own, which the
      // allocator keeps for later unless asked to hand it back.
      lock.unlock();
      ::malloc_trim(0);
      lock.lock();
    }
  }
  housekeeperRunning_ = false;
}

}  // namespace tovra::speech
