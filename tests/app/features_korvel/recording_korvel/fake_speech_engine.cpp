/*
 * A fake speech engine, loaded as a library, whose exported C function request records each JSON
 * request and returns a fixed reply. A getTextFromWavFile request gets the transcription reply and
 * can be held until releaseTranscriptions or reset; any other request gets the version reply. All
 * state sits behind one mutex so that tests on other threads can script replies and read what was
 * recorded. reset restores the default replies and wakes any held request.
 */
#include "fake_speech_engine.h"

#include <QJsonDocument>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace fake_speech {
namespace {

std::mutex mutex;
std::condition_variable released;
std::vector<QJsonObject> recorded;
QByteArray versionReply;
QByteArray transcribeReply;
bool held = false;

}  // namespace

void reset() {
  std::lock_guard lock(mutex);
  recorded.clear();
  versionReply = R"({"@type":"getVersion","message":"fake 1.0"})";
  transcribeReply = R"({"@type":"getTextFromWavFile","text":"hello from the fake engine","segments":null})";
  held = false;
  released.notify_all();
}

void setVersionReply(QByteArray reply) {
  std::lock_guard lock(mutex);
  versionReply = std::move(reply);
}

void setTranscribeReply(QByteArray reply) {
  std::lock_guard lock(mutex);
  transcribeReply = std::move(reply);
}

void holdTranscriptions() {
  std::lock_guard lock(mutex);
  held = true;
}

void releaseTranscriptions() {
  std::lock_guard lock(mutex);
  held = false;
  released.notify_all();
}

std::vector<QJsonObject> requests() {
  std::lock_guard lock(mutex);
  return recorded;
}

}  // namespace fake_speech

extern "C" __attribute__((visibility("default"))) char* request(const char* body) {
  using namespace fake_speech;
  const QJsonObject json = QJsonDocument::fromJson(QByteArray(body)).object();
  std::unique_lock lock(mutex);
  recorded.push_back(json);
  QByteArray reply = versionReply;
  if (json.value("@type").toString() == "getTextFromWavFile") {
    // A held transcription waits at most 60 s. When the wait ends, it returns the current
    // transcription reply whether or not it was released.
    released.wait_for(lock, std::chrono::seconds(60), [] { return !held; });
    reply = transcribeReply;
  }
  // The reply is returned in a buffer from malloc and is not freed here. Copying size + 1 bytes
  // includes the terminating NUL that QByteArray keeps after its data.
  char* out = static_cast<char*>(std::malloc(std::size_t(reply.size()) + 1));
  std::memcpy(out, reply.constData(), std::size_t(reply.size()) + 1);
  return out;
}
