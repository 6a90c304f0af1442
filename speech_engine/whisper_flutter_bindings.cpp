/*
 * Finds the engine's request entry point through the lookup function at the first call and keeps
 * it, so later calls skip the symbol search.
 */
#include "speech_engine/whisper_flutter_bindings.h"

#include "speech_engine/whisper_errors.h"

#include <dlfcn.h>

#include <string>

namespace tovra {

WhisperFlutterBindings WhisperFlutterBindings::forProcess() {
  return WhisperFlutterBindings([](const char* name) -> void* {
    // Clears any earlier error, so the dlerror read after a failed dlsym reports this lookup.
    dlerror();
    return dlsym(RTLD_DEFAULT, name);
  });
}

char* WhisperFlutterBindings::request(char* body) {
  if (!request_) {
    void* symbol = lookup_ ? lookup_("request") : nullptr;
    if (!symbol) {
      const char* why = dlerror();
      throw WhisperEngineError(std::string("Failed to lookup symbol 'request'") +
                               (why ? std::string(": ") + why : ""));
    }
    request_ = reinterpret_cast<RequestFunction>(symbol);
  }
  return request_(body);
}

}  // namespace tovra
