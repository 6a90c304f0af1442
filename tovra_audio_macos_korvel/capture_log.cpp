#include "tovra_audio_macos_korvel/capture_log.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace tovra::audio_capture {
namespace {

std::mutex& logMutex() {
  static std::mutex mutex;
  return mutex;
}

std::function<void(const std::string&)>& observer() {
  static std::function<void(const std::string&)> fn;
  return fn;
}

void writeLine(std::string line) {
  std::lock_guard lock(logMutex());
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
  if (observer()) {
    line.pop_back();
    observer()(line);
  }
}

template <typename T>
std::string shortest(T value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, ec == std::errc() ? end : buffer);
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

}  // namespace

void logLine(std::string_view text) {
  std::string line = "[TovraAudio] ";
  line.append(text);
  writeLine(std::move(line));
}

void logUntaggedLine(std::string_view text) { writeLine(std::string(text)); }

std::string formatDouble(double value) { return shortest(value); }

std::string formatFloat(float value) { return shortest(value); }

void setLogObserverForTesting(std::function<void(const std::string& line)> fn) {
  std::lock_guard lock(logMutex());
  observer() = std::move(fn);
}

}  // namespace tovra::audio_capture
