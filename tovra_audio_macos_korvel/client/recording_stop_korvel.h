#pragma once

#include "platform/channels/value.h"

#include <QString>

#include <optional>

namespace tovra::audio {

// Why a recording's file had to be saved again while it was recorded: its name stopped
// leading to it.
enum class FileRescueReasonKorvel { folderRemoved, fileRemoved, fileMoved };

// What became of such a file: saved again (under the stop's path), or not, with the
// reason.
struct FileRescueKorvel {
  FileRescueReasonKorvel reasonKorvel = FileRescueReasonKorvel::fileMoved;
  bool savedKorvel = false;
  // Where the file was created.
  QString createdAtKorvel = QString();
  // Why it could not be saved again; empty when it was.
  QString errorKorvel = QString();

  bool operator==(const FileRescueKorvel&) const = default;
};

// The plug-in's answer to a stop: the files it completed, where they are now (absent:
// no file), and what happened to a file that lost its name while recording. All absent
// when the stop failed.
struct RecordingStopKorvel {
  std::optional<QString> outputPathKorvel = std::nullopt;
  std::optional<QString> systemOutputPathKorvel = std::nullopt;
  std::optional<FileRescueKorvel> outputRescueKorvel = std::nullopt;
  std::optional<FileRescueKorvel> systemOutputRescueKorvel = std::nullopt;

  // The reply map of "stopRecording" (a map or null); throws channels::ValueTypeError
  // on entries of the wrong type.
  static RecordingStopKorvel fromReplyKorvel(const channels::Value& reply);

  bool operator==(const RecordingStopKorvel&) const = default;
};

}  // namespace tovra::audio
