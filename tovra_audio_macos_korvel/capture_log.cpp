/*
 * Sends every plug-in diagnostic line through one mutex, so that lines from several threads never
 * interleave and the test observer sees them in the order they were logged. The tagged and
 * untagged entry points differ only in the prefix and the level. The number formatters add ".0"
 * where needed so that whole values still read as decimals.
 */
#include "tovra_audio_macos_korvel/capture_log.h"

#include <charconv>
#include <cmath>
#include <mutex>

namespace tovra::audio_capture {

namespace {

// A function-local static is built on first use, so logging works no matter when it is first
// called.
std::mutex& logMutex() {
  static std::mutex mutex;
  return mutex;
}

std::function<void(const std::string&)>& observer() {
  static std::function<void(const std::string&)> fn;
  return fn;
}

void writeLine(QtMsgType type, const std::string& line) {
  std::lock_guard lock(logMutex());
  if (type == QtWarningMsg) {
    qCWarning(lcCapturePluginKorvel).noquote() << QString::fromStdString(line);
  } else {
    qCDebug(lcCapturePluginKorvel).noquote() << QString::fromStdString(line);
  }
  // The observer runs while the non-recursive mutex is held, so it must not log from inside
  // itself.
  if (observer()) observer()(line);
}

std::string tagged(std::string_view text) {
  std::string line = "[TovraAudio] ";
  line.append(text);
  return line;
}

template <typename T>
std::string shortest(T value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  char buffer[64];
  // to_chars with no format argument gives the shortest text that reads back to the same value.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, ec == std::errc() ? end : buffer);
  // "16000" becomes "16000.0", while "0.5" and "1e+20" already hold a point or an exponent and
  // stay as they are.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

}  // namespace

void logLine(std::string_view text) { writeLine(QtDebugMsg, tagged(text)); }

void logWarning(std::string_view text) { writeLine(QtWarningMsg, tagged(text)); }

void logUntaggedWarning(std::string_view text) { writeLine(QtWarningMsg, std::string(text)); }

std::string formatDouble(double value) { return shortest(value); }

std::string formatFloat(float value) { return shortest(value); }

void setLogObserverForTesting(std::function<void(const std::string& line)> fn) {
  std::lock_guard lock(logMutex());
  observer() = std::move(fn);
}

}  // namespace tovra::audio_capture
