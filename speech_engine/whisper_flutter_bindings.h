#pragma once

#include <functional>

namespace tovra {

// The speech engine's entry point `request`, found through a symbol lookup of a
// loaded library. The symbol is looked up at the first call and kept for the
// binding's lifetime.
class WhisperFlutterBindings {
 public:
  using SymbolLookup = std::function<void*(const char* name)>;
  using RequestFunction = char* (*)(char*);

  explicit WhisperFlutterBindings(SymbolLookup lookup) : lookup_(std::move(lookup)) {}
  // Over the symbols of the running process (the host links the engine).
  static WhisperFlutterBindings forProcess();

  // Blocks until the engine answers; raises WhisperEngineError when `request` is not
  // found. The reply belongs to the caller, who releases it with free.
  char* request(char* body);

 private:
  SymbolLookup lookup_;
  RequestFunction request_ = nullptr;
};

}  // namespace tovra
