// The one symbol this library exports; the application finds it among the symbols
// of its own process.

#include "platform/speech_recognizer/request_handler.h"
#include "platform/speech_recognizer/speech_recognizer.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

char* copyToMalloc(const std::string& text) {
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (out) std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

}  // namespace

extern "C" char* request(const char* body) {
  char* out = nullptr;
  try {
    out = copyToMalloc(tovra::speech::handleRequest(body));
  } catch (...) {
    // Out of memory while building the reply; the short form below may still fit.
  }
  if (!out) out = copyToMalloc(R"({"@type":"error","message":"Out of memory"})");
  // The caller relies on a reply it can free: without one it cannot go on either.
  if (!out) std::abort();
  return out;
}
