#pragma once
// Where recordings are written. The shared temporary directory is readable by every
// user and its names are predictable, so recordings go into a private per-user folder
// inside it, the counterpart of a per-user temporary folder.

#include "platform/async/async.h"

#include <QString>

#include <stdexcept>

namespace tovra::app {

// The folder cannot be made private (a symbolic link, not a folder, another user's,
// or a file-system failure).
class RecordingDirectoryErrorKorvel : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "<base>/tovra-<user id>": created with mode 0700 when missing, its mode narrowed to
// 0700 when it is ours; refused when it is a symbolic link, not a folder, or owned by
// someone else. Raises RecordingDirectoryErrorKorvel.
QString privateRecordingDirectoryKorvel(const QString& base);

// The same inside the system's temporary directory ($TMPDIR or /tmp); a failure is
// carried by the future.
Future<QString> recordingDirectoryKorvel();

}  // namespace tovra::app
