/*
 * Stands in for the speech engine's `request` entry point and replaces the process-wide `free`, so
 * tests can see what the binding sends and what it releases. Every call to `request` records
 * itself under one mutex, can be made to wait until a set number of calls are inside at once, and
 * answers with a malloc'd copy of the configured reply or a null pointer. Both the body and the
 * reply pointer go into a ring of 64 slots that `free` checks on every call. Tests call `reset`
 * first, configure with `setReply`, `setRendezvous` and `watchModelFile`, and read `calls` and
 * `wasFreed` afterwards.
 */
#include "fake_engine.h"

#include <QFileInfo>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>

// glibc's own release routine; the replacement `free` below forwards to it, because calling `free`
// from inside it would recurse.
extern "C" void __libc_free(void*);

namespace fake_engine {
namespace {

// free() runs everywhere and all the time: the watch is a handful of atomics.
constexpr std::size_t kSlots = 64;
// A ring: the slot is `nextSlot` modulo 64, so the 65th watched buffer takes slot 0 again and
// `wasFreed` returns false for a buffer that has been pushed out.
std::array<std::atomic<const void*>, kSlots> watched{};
std::array<std::atomic<bool>, kSlots> freed{};
std::atomic<std::size_t> nextSlot{0};

std::mutex mutex;
std::condition_variable gathered;
std::vector<Call> recorded;
std::optional<QByteArray> reply;
QString modelFile;
int rendezvous = 1;
int inside = 0;

void watch(const void* p) {
  const std::size_t slot = nextSlot.fetch_add(1) % kSlots;
  // The flag is cleared before the pointer is stored, so a true left over from the slot's previous
  // buffer is never read as this buffer's.
  freed[slot].store(false);
  watched[slot].store(p);
}

}  // namespace

void reset() {
  std::lock_guard lock(mutex);
  recorded.clear();
  reply = QByteArray(R"({"@type":"getVersion","message":"fake 1.0"})");
  modelFile.clear();
  rendezvous = 1;
  inside = 0;
  // `freed` is left as it is; `watch` clears a slot's flag again when it reuses the slot.
  for (auto& w : watched) w.store(nullptr);
}

void setReply(std::optional<QByteArray> r) {
  std::lock_guard lock(mutex);
  reply = std::move(r);
}

void setRendezvous(int calls) {
  std::lock_guard lock(mutex);
  rendezvous = calls;
}

void watchModelFile(const QString& path) {
  std::lock_guard lock(mutex);
  modelFile = path;
}

std::vector<Call> calls() {
  std::lock_guard lock(mutex);
  return recorded;
}

bool wasFreed(const void* buffer) {
  // Returns the flag of the first slot holding this address.
  for (std::size_t i = 0; i < kSlots; ++i) {
    if (watched[i].load() == buffer) return freed[i].load();
  }
  return false;
}

}  // namespace fake_engine

extern "C" __attribute__((visibility("default"))) char* request(const char* body) {
  using namespace fake_engine;
  std::unique_lock lock(mutex);
  Call call;
  call.body = body;
  call.thread = std::this_thread::get_id();
  call.bodyBuffer = body;
  // Checked when the call arrives, so a test can tell whether the model file was already in place
  // before the engine ran.
  call.modelFileExisted = !modelFile.isEmpty() && QFileInfo(modelFile).isFile();

  // A flag and a plain array rather than a copied optional, which GCC's flow analysis
  // takes for possibly uninitialised.
  bool answers = reply.has_value();
  QByteArray answer;
  if (answers) answer = *reply;
  // `inside` only grows until `reset`. With the default rendezvous of 1 the first call passes at
  // once; with 2 the first waits until the second arrives and wakes it.
  ++inside;
  gathered.notify_all();
  if (!gathered.wait_for(lock, std::chrono::seconds(10), [] { return inside >= rendezvous; })) {
    // After 10 s alone the configured reply is dropped for one that has a message and no text.
    answers = true;
    answer = QByteArray(R"({"message":"alone"})");
  }
  char* out = nullptr;
  if (answers) {
    // The `+ 1` copies the NUL that QByteArray keeps after its data, so the caller gets a C
    // string.
    out = static_cast<char*>(std::malloc(std::size_t(answer.size()) + 1));
    std::memcpy(out, answer.constData(), std::size_t(answer.size()) + 1);
  }
  call.replyBuffer = out;
  // Watching happens after the reply is built, so only a `free` by the caller after the call
  // returns can mark these buffers.
  watch(body);
  if (out) watch(out);
  recorded.push_back(call);
  return out;
}

extern "C" void free(void* p) {
  if (p) {
    for (std::size_t i = 0; i < fake_engine::kSlots; ++i) {
      // Every slot holding `p` is marked, not only the first; a null `p` is passed on to
      // `__libc_free` without checking the slots.
      if (fake_engine::watched[i].load(std::memory_order_relaxed) == p) {
        fake_engine::freed[i].store(true);
      }
    }
  }
  __libc_free(p);
}
