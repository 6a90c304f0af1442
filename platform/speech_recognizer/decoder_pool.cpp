#include "platform/speech_recognizer/decoder_pool.h"

#include <err.h>

#include <sys/stat.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

#ifndef TOVRA_POCKETSPHINX_MODEL_DIR
#define TOVRA_POCKETSPHINX_MODEL_DIR "/usr/share/pocketsphinx/model/en-us"
#endif

namespace tovra::speech {
namespace {

constexpr std::chrono::minutes kIdleLifetime{2};

// The library's model loader keeps a few process-wide settings; loading one decoder
// at a time keeps it out of trouble. Decoding itself needs no such care.
std::mutex& loaderMutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}

bool isDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string recognizerModelDirectory() { return TOVRA_POCKETSPHINX_MODEL_DIR; }

ps_decoder_t* createDecoder() {
  const std::string dir = recognizerModelDirectory();
  const std::string acoustic = dir + "/en-us";
  const std::string language = dir + "/en-us.lm.bin";
  const std::string dictionary = dir + "/cmudict-en-us.dict";
  // The library ends the process when model files are missing; refuse first.
  if (!isDirectory(acoustic)) {
    throw std::runtime_error("The US English speech model is not installed (" + acoustic + ")");
  }
  std::lock_guard lock(loaderMutex());
  static bool quiet = [] {
    err_set_logfp(nullptr);
    return true;
  }();
  (void)quiet;
  cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", acoustic.c_str(), "-lm", language.c_str(),
                                 "-dict", dictionary.c_str(), "-dither", "no", nullptr);
  if (!config) throw std::runtime_error("Cannot configure the speech recogniser");
  ps_decoder_t* decoder = ps_init(config);
  cmd_ln_free_r(config);
  if (!decoder) throw std::runtime_error("Cannot load the US English speech model from " + dir);
  return decoder;
}

void destroyDecoder(ps_decoder_t* decoder) {
  std::lock_guard lock(loaderMutex());
  ps_free(decoder);
}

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
    const auto expiry = idle_.front().since + idleLifetime_;
    if (std::chrono::steady_clock::now() >= expiry) {
      ps_decoder_t* decoder = idle_.front().decoder;
      idle_.erase(idle_.begin());
      lock.unlock();
      destroyDecoder(decoder);
      lock.lock();
      --alive_;
      available_.notify_one();
      continue;
    }
    housekeeping_.wait_until(lock, expiry);
  }
  housekeeperRunning_ = false;
}

}  // namespace tovra::speech
