/*
 * Turns the stopRecording reply into a RecordingStopKorvel. The two path entries and the two
 * rescue maps are each read by key, and an absent entry stays absent. A present entry of the wrong
 * kind goes to detail::wrongEntry, with kRecord naming the method in its message.
 */
#include "tovra_audio_macos_korvel/client/recording_stop_korvel.h"

#include "tovra_audio_macos_korvel/client/map_reading.h"
#include "tovra_audio_macos_korvel/shared/capture_protocol.h"

namespace tovra::audio {

namespace {

using channels::Value;

constexpr char kRecord[] = "stopRecording";

std::optional<QString> pathEntry(const Value& reply, const char* key) {
  const Value* path = detail::presentEntry(reply, key);
  if (!path) return std::nullopt;
  if (!path->isString()) detail::wrongEntry(kRecord, key, "a string", *path);
  return path->asString();
}

// Any word other than the two known ones gives fileMoved, including the empty default used when
// reasonKorvel is missing.
FileRescueReasonKorvel reasonFromWord(const QString& word) {
  if (word == QLatin1String(capture::file_rescue::kFolderRemoved))
    return FileRescueReasonKorvel::folderRemoved;
  if (word == QLatin1String(capture::file_rescue::kFileRemoved)) return FileRescueReasonKorvel::fileRemoved;
  return FileRescueReasonKorvel::fileMoved;
}

// A present rescue entry must be a map, and its reason, saved flag, path and error are each
// optional inside it.
std::optional<FileRescueKorvel> rescueEntry(const Value& reply, const char* key) {
  const Value* rescue = detail::presentEntry(reply, key);
  if (!rescue) return std::nullopt;
  if (!rescue->isMap()) detail::wrongEntry(kRecord, key, "a map", *rescue);
  // savedKorvel is checked first, so below it is either absent or a boolean; absent reads as
  // false.
  detail::checkOptionalBool(kRecord, *rescue, "savedKorvel");
  const Value* saved = detail::presentEntry(*rescue, "savedKorvel");
  // createdAtKorvel comes from the map's pathKorvel entry; a missing string becomes empty.
  return FileRescueKorvel{
      .reasonKorvel = reasonFromWord(detail::optionalString(kRecord, *rescue, "reasonKorvel", QString())),
      .savedKorvel = saved && saved->asBool(),
      .createdAtKorvel = detail::optionalString(kRecord, *rescue, "pathKorvel", QString()),
      .errorKorvel = detail::optionalString(kRecord, *rescue, "errorKorvel", QString()),
  };
}

}  // namespace

RecordingStopKorvel RecordingStopKorvel::fromReplyKorvel(const Value& reply) {
  // A null reply gives every field absent; any other reply must be a map.
  if (reply.isNull()) return {};
  detail::requireMap(kRecord, reply);
  return RecordingStopKorvel{
      .outputPathKorvel = pathEntry(reply, "outputPathKorvel"),
      .systemOutputPathKorvel = pathEntry(reply, "systemOutputPathKorvel"),
      .outputRescueKorvel = rescueEntry(reply, "outputRescueKorvel"),
      .systemOutputRescueKorvel = rescueEntry(reply, "systemOutputRescueKorvel"),
  };
}

}  // namespace tovra::audio
