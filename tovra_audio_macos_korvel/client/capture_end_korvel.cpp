/*
 * Recognises the stream error that marks a recording the plug-in ended by itself. It rethrows the
 * stored exception and matches it against the stream-ended code. It then maps the detail word to a
 * reason.
 */
#include "tovra_audio_macos_korvel/client/capture_end_korvel.h"

#include "platform/channels/channel_error.h"
#include "tovra_audio_macos_korvel/shared/capture_protocol.h"

#include <initializer_list>
#include <utility>

namespace tovra::audio {

namespace {

CaptureEndReasonKorvel reasonFromWord(const channels::Value& details) {
  // Gives unknown when the details are not a map, or when "reasonKorvel" is missing or not a
  // string.
  const channels::Value* word = details.isMap() ? details.find("reasonKorvel") : nullptr;
  if (!word || !word->isString()) return CaptureEndReasonKorvel::unknown;
  static const std::initializer_list<std::pair<const char*, CaptureEndReasonKorvel>> words = {
      {capture::end_reason::kServerClosed, CaptureEndReasonKorvel::serverClosed},
      {capture::end_reason::kDeviceRemoved, CaptureEndReasonKorvel::deviceRemoved},
      {capture::end_reason::kDeviceSuspended, CaptureEndReasonKorvel::deviceSuspended},
      {capture::end_reason::kDiskFull, CaptureEndReasonKorvel::diskFull},
      {capture::end_reason::kWriteFailed, CaptureEndReasonKorvel::writeFailed},
  };
  for (const auto& [text, reason] : words) {
    if (word->asString() == QLatin1String(text)) return reason;
  }
  return CaptureEndReasonKorvel::unknown;
}

}  // namespace

std::optional<CaptureEndKorvel> CaptureEndKorvel::fromStreamErrorKorvel(std::exception_ptr error) {
  if (!error) return std::nullopt;
  try {
    std::rethrow_exception(error);
  } catch (const channels::PlatformException& e) {
    // A platform error with any other code is an ordinary error, not an end of capture.
    if (e.code() != QLatin1String(capture::kStreamEndedCodeKorvel)) return std::nullopt;
    // A missing message becomes an empty string.
    return CaptureEndKorvel{reasonFromWord(e.details()), e.message().value_or(QString())};
  } catch (...) {
  }
  return std::nullopt;
}

}  // namespace tovra::audio
