/*
 * Checks the records exchanged with the speech engine without running it. It covers the exact JSON
 * text of the version and transcription requests, key order and defaults included, and the
 * escaping of paths. It also covers equality across every field, decoding of transcription and
 * version replies, and the WhisperReplyTypeError raised for replies of the wrong shape. The last
 * checks are model file naming and the text of WhisperException. Each test builds its input inline
 * and compares it against literal expected values.
 */
#include "speech_engine/transcribe_request_dto.h"
#include "speech_engine/version_request.h"
#include "speech_engine/whisper_errors.h"
#include "speech_engine/whisper_model.h"
#include "speech_engine/whisper_transcribe_response.h"
#include "speech_engine/whisper_version_response.h"
#include "support/qt_printers.h"
#include "whisper_printers.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace tovra {
namespace {

using namespace std::chrono_literals;

// Parses a literal into an object; text that is not a JSON object yields an empty object, so every
// literal here must be valid JSON.
QJsonObject object(const char* json) { return QJsonDocument::fromJson(json).object(); }

TEST(WhisperRecordsTest, VersionRequestIsTheOneEntryObject) {
  EXPECT_EQ(VersionRequest().toRequestString(), R"({"@type":"getVersion"})");
  EXPECT_EQ(VersionRequest(), VersionRequest());
}

TEST(WhisperRecordsTest, TranscriptionRequestHasTheFourteenKeysInOrder) {
  // Only the audio path is given, so the expected string pins every other field's default: 8
  // threads, language auto, one processor, no timestamps and split on word, with all other flags
  // false.
  const auto dto = TranscribeRequestDto::fromTranscribeRequest(TranscribeRequest{.audio = "/tmp/rec.wav"},
                                                               "/data/ggml-base.bin");
  EXPECT_EQ(
      dto.toRequestString(),
      R"({"@type":"getTextFromWavFile","audio":"/tmp/rec.wav","model":"/data/ggml-base.bin",)"
      R"("is_translate":false,"threads":8,"is_verbose":false,"language":"auto","is_special_tokens":false,)"
      R"("is_no_timestamps":true,"n_processors":1,"split_on_word":true,"no_fallback":false,"diarize":false,)"
      R"("speed_up":false})");
}

TEST(WhisperRecordsTest, EveryFieldIsCopiedAndWrittenWithItsOwnValue) {
  // Every field differs from its default, so a field written from the wrong member or left at its
  // default would show in the string.
  const TranscribeRequest request{.audio = "a.wav",
                                  .isTranslate = true,
                                  .threads = 3,
                                  .isVerbose = true,
                                  .language = "de",
                                  .isSpecialTokens = true,
                                  .isNoTimestamps = false,
                                  .nProcessors = 2,
                                  .splitOnWord = false,
                                  .noFallback = true,
                                  .diarize = true,
                                  .speedUp = true};
  const auto dto = TranscribeRequestDto::fromTranscribeRequest(request, "m.bin");
  EXPECT_EQ(
      dto.toRequestString(),
      R"({"@type":"getTextFromWavFile","audio":"a.wav","model":"m.bin","is_translate":true,"threads":3,)"
      R"("is_verbose":true,"language":"de","is_special_tokens":true,"is_no_timestamps":false,)"
      R"("n_processors":2,"split_on_word":false,"no_fallback":true,"diarize":true,"speed_up":true})");
}

TEST(WhisperRecordsTest, PathsAreEscapedAsJsonStrings) {
  // The path holds a quote, a backslash, a tab, a control character and non-ASCII letters, and it
  // must survive a round trip through Qt's JSON parser unchanged.
  const QString odd = QString::fromUtf8("/tmp/\"quoted\" back\\slash\ttab/Zoë 会议\x01.wav");
  const auto dto = TranscribeRequestDto::fromTranscribeRequest(TranscribeRequest{.audio = odd}, "m");
  QJsonParseError error{};
  const QJsonObject parsed = QJsonDocument::fromJson(dto.toRequestString().toUtf8(), &error).object();
  ASSERT_EQ(error.error, QJsonParseError::NoError) << dto.toRequestString();
  EXPECT_EQ(parsed.value("audio").toString(), odd);
  // UTF-8 travels as it is, not as escapes.
  EXPECT_TRUE(dto.toRequestString().contains(QString::fromUtf8("Zoë 会议")));
}

TEST(WhisperRecordsTest, EqualityFollowsEveryField) {
  const TranscribeRequest base{.audio = "a.wav"};
  TranscribeRequest other = base;
  EXPECT_EQ(base, other);
  // Changing only the last field must break equality.
  other.speedUp = true;
  EXPECT_NE(base, other);

  const auto dto = TranscribeRequestDto::fromTranscribeRequest(base, "m");
  EXPECT_EQ(dto, TranscribeRequestDto::fromTranscribeRequest(base, "m"));
  // Requests that differ only in the model path are unequal.
  EXPECT_NE(dto, TranscribeRequestDto::fromTranscribeRequest(base, "n"));

  const WhisperTranscribeResponse a("t", "x", QList{WhisperTranscribeSegment(0ms, 10ms, "x")});
  EXPECT_EQ(a, WhisperTranscribeResponse("t", "x", QList{WhisperTranscribeSegment(0ms, 10ms, "x")}));
  EXPECT_NE(a, WhisperTranscribeResponse("t", "x", QList{WhisperTranscribeSegment(0ms, 20ms, "x")}));
  EXPECT_NE(a, WhisperTranscribeResponse("t", "x", std::nullopt));
  // An empty segment list and no segment list are distinct values.
  EXPECT_NE(WhisperTranscribeResponse("t", "x", QList<WhisperTranscribeSegment>{}),
            WhisperTranscribeResponse("t", "x", std::nullopt));
}

TEST(WhisperRecordsTest, TranscriptionRepliesDecode) {
  // A reply without a segments key decodes to no list at all, as does an explicit null.
  const auto empty = WhisperTranscribeResponse::fromJson(object(R"({"@type":"t","text":""})"));
  EXPECT_EQ(empty.text(), "");
  EXPECT_FALSE(empty.segments().has_value());

  EXPECT_FALSE(WhisperTranscribeResponse::fromJson(object(R"({"@type":"t","text":"a","segments":null})"))
                   .segments()
                   .has_value());

  // Unknown keys, in a segment or in the reply, are ignored. Times count in units of 10 ms with
  // the fraction dropped: 12.7 gives 120 ms, 150 gives 1500 ms and -0.5 gives 0 ms.
  const auto timed = WhisperTranscribeResponse::fromJson(
      object(R"({"@type":"t","text":"a b","segments":[{"from_ts":12.7,"to_ts":150,"text":"a"},)"
             R"({"from_ts":150,"to_ts":-0.5,"text":"b","extra":1}],"more":true})"));
  ASSERT_TRUE(timed.segments().has_value());
  ASSERT_EQ(timed.segments()->size(), 2);
  EXPECT_EQ(timed.segments()->at(0), WhisperTranscribeSegment(120ms, 1500ms, "a"));
  EXPECT_EQ(timed.segments()->at(1), WhisperTranscribeSegment(1500ms, 0ms, "b"));
}

TEST(WhisperRecordsTest, RepliesOfTheWrongShapeAreTypeFailures) {
  // One case per wrong shape: @type missing or not a string, text not a string, segments neither
  // an array nor null, an element that is not an object, from_ts missing or a string, to_ts null,
  // segment text missing or a number.
  const char* cases[] = {
      R"({"text":"a"})",
      R"({"@type":1,"text":"a"})",
      R"({"@type":"t","text":5})",
      R"({"@type":"t","text":"a","segments":"none"})",
      R"({"@type":"t","text":"a","segments":{}})",
      R"({"@type":"t","text":"a","segments":[1]})",
      R"({"@type":"t","text":"a","segments":[{"to_ts":1,"text":"a"}]})",
      R"({"@type":"t","text":"a","segments":[{"from_ts":"1","to_ts":1,"text":"a"}]})",
      R"({"@type":"t","text":"a","segments":[{"from_ts":1,"to_ts":null,"text":"a"}]})",
      R"({"@type":"t","text":"a","segments":[{"from_ts":1,"to_ts":2}]})",
      R"({"@type":"t","text":"a","segments":[{"from_ts":1,"to_ts":2,"text":7}]})",
  };
  for (const char* json : cases) {
    // Names the failing case in the report.
    SCOPED_TRACE(json);
    EXPECT_THROW(WhisperTranscribeResponse::fromJson(object(json)), WhisperReplyTypeError);
  }
  // Version replies need both @type and message, each as a string.
  EXPECT_THROW(WhisperVersionResponse::fromJson(object(R"({"@type":"v"})")), WhisperReplyTypeError);
  EXPECT_THROW(WhisperVersionResponse::fromJson(object(R"({"message":"m"})")), WhisperReplyTypeError);
  EXPECT_THROW(WhisperVersionResponse::fromJson(object(R"({"@type":"v","message":3})")),
               WhisperReplyTypeError);
  EXPECT_EQ(WhisperVersionResponse::fromJson(object(R"({"@type":"v","message":"m"})")),
            WhisperVersionResponse("v", "m"));
}

TEST(WhisperRecordsTest, ModelFilesAreNamedAfterTheModel) {
  struct Case {
    WhisperModel model;
    const char* name;
  };
  // none maps to an empty name, so its path is /lib/ggml-.bin.
  for (const Case c : {Case{WhisperModel::none, ""}, Case{WhisperModel::tiny, "tiny"},
                       Case{WhisperModel::base, "base"}, Case{WhisperModel::small, "small"},
                       Case{WhisperModel::medium, "medium"}, Case{WhisperModel::largeV1, "large-v1"}}) {
    EXPECT_EQ(modelName(c.model), c.name);
    EXPECT_EQ(getPath(c.model, "/lib"), QString("/lib/ggml-") + c.name + ".bin");
  }
}

TEST(WhisperRecordsTest, FailureTextsCarryTheMessage) {
  EXPECT_STREQ(WhisperException("boom").what(), "Exception: boom");
  // Without a message the text is the bare prefix, with no colon.
  EXPECT_STREQ(WhisperException().what(), "Exception");
}

}  // namespace
}  // namespace tovra
