#pragma once

#include <QString>

#include <optional>

namespace tovra::audio {

// The plug-in's answer to a start: it answered (successKorvel with its message), or it
// refused with a channel error (errorKorvel: the error's message, "Unknown error" when
// it gave none; detailsKorvel: the error's details as text). outputPathKorvel: the
// microphone file the plug-in created, which differs from the requested path when that
// name was taken; absent when it named none.
struct RecordingStartKorvel {
  bool successKorvel = false;
  QString messageKorvel = QString();
  std::optional<QString> errorKorvel = std::nullopt;
  QString detailsKorvel = QString();
  std::optional<QString> outputPathKorvel = std::nullopt;

  bool operator==(const RecordingStartKorvel&) const = default;
};

}  // namespace tovra::audio
