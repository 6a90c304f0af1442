#pragma once
// A stand-in for the speech engine, defined in the test executable itself so that
// the binding finds it as it finds the real one: as `request` among the symbols of
// the running process. It also watches `free` to see the binding release buffers.

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fake_engine {

struct Call {
  std::string body;
  std::thread::id thread;
  const void* bodyBuffer = nullptr;
  const void* replyBuffer = nullptr;
  bool modelFileExisted = false;
};

// Forgets calls and watched buffers; the reply becomes `{"@type":"getVersion","message":"fake 1.0"}`.
void reset();
// The next replies (nullopt: a null pointer).
void setReply(std::optional<QByteArray> reply);
// Each call waits (up to 10 s) until this many calls are inside the engine at once;
// a call that gave up answers without "text" and with the message "alone".
void setRendezvous(int calls);
// Calls note whether this file existed when they reached the engine.
void watchModelFile(const QString& path);

std::vector<Call> calls();
// Whether `free` was called on the buffer since it was handed over.
bool wasFreed(const void* buffer);

}  // namespace fake_engine
