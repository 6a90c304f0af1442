#pragma once
// A recording that the capture plug-in ended by itself (the sound server quit, the
// input device went away or was suspended, the disk filled up or the file could not be
// written), as it reaches the application: an error event on the audio stream. The
// plug-in has completed the files, holding what was recorded up to that moment; its
// next stop hands them over.

#include <QString>

#include <exception>
#include <optional>

namespace tovra::audio {

enum class CaptureEndReasonKorvel {
  serverClosed,
  deviceRemoved,
  deviceSuspended,
  diskFull,
  writeFailed,
  unknown
};

struct CaptureEndKorvel {
  CaptureEndReasonKorvel reasonKorvel = CaptureEndReasonKorvel::unknown;
  // The plug-in's own description, for the log.
  QString messageKorvel;

  // The end that an error of the audio stream reports; nullopt for any other error.
  static std::optional<CaptureEndKorvel> fromStreamErrorKorvel(std::exception_ptr error);
};

}  // namespace tovra::audio
