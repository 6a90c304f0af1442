#pragma once

#include <QString>

#include <chrono>
#include <optional>

namespace tovra::app {

// What a copy changes: an absent argument keeps the old value, and a clear flag empties
// its field even when a value is given for it as well. The recording path has no
// flag: once set it can only be replaced.
struct RecordingChangesKorvel {
  std::optional<bool> isRecordingKorvel = std::nullopt;
  std::optional<bool> isTranscribingKorvel = std::nullopt;
  std::optional<bool> isModelLoadedKorvel = std::nullopt;
  std::optional<bool> isModelLoadingKorvel = std::nullopt;
  std::optional<std::chrono::microseconds> recordingDurationKorvel = std::nullopt;
  std::optional<double> micLevelKorvel = std::nullopt;
  std::optional<double> systemLevelKorvel = std::nullopt;
  std::optional<QString> transcriptKorvel = std::nullopt;
  std::optional<QString> errorMessageKorvel = std::nullopt;
  std::optional<QString> statusMessageKorvel = std::nullopt;
  std::optional<QString> currentRecordingPathKorvel = std::nullopt;
  std::optional<bool> transcriptionFailedKorvel = std::nullopt;
  std::optional<bool> recordingCutShortKorvel = std::nullopt;
  bool clearErrorKorvel = false;
  bool clearStatusKorvel = false;
  bool clearTranscriptKorvel = false;
};

// The application-wide state of the one recording that can run at a time. Every change
// publishes a new record made by copyWithKorvel.
struct RecordingStateKorvel {
  bool isRecordingKorvel = false;
  bool isTranscribingKorvel = false;
  bool isModelLoadedKorvel = false;
  bool isModelLoadingKorvel = false;
  // Refreshed once a second while recording; after a stop it keeps the finished
  // recording's elapsed time until the next capture starts.
  std::chrono::microseconds recordingDurationKorvel{0};
  double micLevelKorvel = 0.0;
  double systemLevelKorvel = 0.0;
  std::optional<QString> transcriptKorvel = std::nullopt;
  std::optional<QString> errorMessageKorvel = std::nullopt;
  std::optional<QString> statusMessageKorvel = std::nullopt;
  std::optional<QString> currentRecordingPathKorvel = std::nullopt;
  // The transcription of the file at currentRecordingPathKorvel failed and has not run
  // again since: the file can be transcribed again until the next capture starts.
  bool transcriptionFailedKorvel = false;
  // The last recording ended by itself (the disk filled up, the device went away): its
  // file, and so its transcript, covers only the part before that end. Until the next
  // capture starts.
  bool recordingCutShortKorvel = false;

  RecordingStateKorvel copyWithKorvel(const RecordingChangesKorvel& changes) const;

  bool operator==(const RecordingStateKorvel&) const = default;
};

}  // namespace tovra::app
