#pragma once
// Typed reads of entries of the plug-in's maps, shared by the records of this folder.

#include "platform/channels/value.h"

#include <QString>

#include <string>

namespace tovra::audio::detail {

// The entry under key, or nullptr when it is absent or null.
inline const channels::Value* presentEntry(const channels::Value& map, const char* key) {
  const channels::Value* v = map.find(key);
  return v && !v->isNull() ? v : nullptr;
}

[[noreturn]] inline void wrongEntry(const char* record, const char* key, const char* expected,
                                    const channels::Value& got) {
  throw channels::ValueTypeError(std::string(record) + ": \"" + key + "\" must be " + expected + ", got " +
                                 got.kindName());
}

inline void requireMap(const char* record, const channels::Value& value) {
  if (!value.isMap()) {
    throw channels::ValueTypeError(std::string(record) + ": expected a map, got " + value.kindName());
  }
}

// Entries that the records do not keep must still have the right type when present.
inline void checkOptionalInt(const char* record, const channels::Value& map, const char* key) {
  if (auto v = presentEntry(map, key); v && !v->isInt()) wrongEntry(record, key, "an integer", *v);
}

inline void checkOptionalNumber(const char* record, const channels::Value& map, const char* key) {
  if (auto v = presentEntry(map, key); v && !v->isNumber()) wrongEntry(record, key, "a number", *v);
}

inline void checkOptionalBool(const char* record, const channels::Value& map, const char* key) {
  if (auto v = presentEntry(map, key); v && !v->isBool()) wrongEntry(record, key, "a boolean", *v);
}

inline QString optionalString(const char* record, const channels::Value& map, const char* key,
                              const QString& fallback) {
  const channels::Value* v = presentEntry(map, key);
  if (!v) return fallback;
  if (!v->isString()) wrongEntry(record, key, "a string", *v);
  return v->asString();
}

}  // namespace tovra::audio::detail
