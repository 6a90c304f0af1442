// The transcription and AI records: what each builder accepts, refuses and keeps.

#include "model_test_support.h"

#include "app/core_korvel/models_korvel/chat_message_korvel.h"
#include "app/core_korvel/models_korvel/chat_response_korvel.h"
#include "app/core_korvel/models_korvel/summary_result_korvel.h"
#include "app/core_korvel/models_korvel/summary_style_korvel.h"
#include "app/core_korvel/models_korvel/transcript_segment_korvel.h"
#include "app/core_korvel/models_korvel/transcription_result_korvel.h"

namespace tovra::test {
namespace {

struct BuildCase {
  const char* name;
  // A std::string, so that rows can be assembled by transcription() below.
  std::string json;
  const char* raisedAbout;  // the key the error names; nullptr when it builds
};

// A null raisedAbout means the build must succeed. Otherwise the error text must contain the named
// key.
template <typename Build>
void expectCases(Build build, const std::vector<BuildCase>& cases) {
  for (const BuildCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto raised = raisedBy(build, c.json.c_str());
    if (!c.raisedAbout) {
      // The streamed message is evaluated only when the expectation fails, which is exactly when
      // raised holds a text.
      EXPECT_FALSE(raised.has_value()) << raised->toStdString();
      continue;
    }
    ASSERT_TRUE(raised.has_value());
    EXPECT_TRUE(raised->contains(c.raisedAbout)) << raised->toStdString();
  }
}

// A transcription answer whose transcript object holds `transcriptExtra` beside its
// three required keys, followed by `rest` at the top level.
std::string transcription(const std::string& transcriptExtra, const std::string& rest = "") {
  // Empty arguments add no commas, so transcription("") is the minimal valid answer. Any rest is
  // appended after the transcript object closes, at the top level beside transcriptKorvel.
  return R"({"successKorvel":true,"transcriptKorvel":{"transcriptIdKorvel":"t1","titleKorvel":"T","textKorvel":"Hello")" +
         (transcriptExtra.empty() ? "" : "," + transcriptExtra) + "}" + (rest.empty() ? "" : "," + rest) +
         "}";
}

TEST(TranscriptionResult, KeepsTheTranscriptText) {
  // A full answer with segments, credits and cost must build, and the result exposes the
  // transcript text.
  const auto result = TranscriptionResultKorvel::fromJsonKorvel(object(
      transcription(
          R"("languageKorvel":"de","durationSecondsKorvel":12,"wordCountKorvel":2,"speakerCountKorvel":1,"meetingNotesKorvel":"n","segmentsKorvel":[{"segmentIndexKorvel":0,"startTimeKorvel":0,"endTimeKorvel":1.5,"textKorvel":"Hello","speakerKorvel":"A","speakerIdKorvel":1,"confidenceKorvel":0.9}])",
          R"("creditsKorvel":{"usedKorvel":1,"remainingKorvel":24},"costKorvel":{"estimatedUsdKorvel":0.02})")
          .c_str()));
  EXPECT_EQ(result.textKorvel(), "Hello");
}

TEST(TranscriptionResult, Cases) {
  // The transcript needs an id, a title and a non-null text. Its counts must be integers written
  // without a fraction, so a duration of 12.0 raises. Segments, credits and cost may be missing or
  // null, and a segment must be an object with an integer index and an end time. A whole-number
  // cost of 1 is accepted where a fractional number is allowed.
  expectCases(
      TranscriptionResultKorvel::fromJsonKorvel,
      {
          {"minimal", transcription(""), nullptr},
          {"no segments key", transcription(R"("durationSecondsKorvel":12)"), nullptr},
          {"empty segments", transcription(R"("segmentsKorvel":[])"), nullptr},
          {"null optional values",
           transcription(R"("languageKorvel":null,"segmentsKorvel":null)",
                         R"("creditsKorvel":null,"costKorvel":null)"),
           nullptr},
          {"whole-number cost", transcription("", R"("costKorvel":{"estimatedUsdKorvel":1})"), nullptr},
          {"no transcript", R"({"successKorvel":true})", "transcriptKorvel"},
          {"transcript not an object", R"({"transcriptKorvel":"Hello"})", "transcriptKorvel"},
          {"no transcript id", R"({"transcriptKorvel":{"titleKorvel":"T","textKorvel":"x"}})",
           "transcriptIdKorvel"},
          {"no title", R"({"transcriptKorvel":{"transcriptIdKorvel":"t","textKorvel":"x"}})", "titleKorvel"},
          {"null text",
           R"({"transcriptKorvel":{"transcriptIdKorvel":"t","titleKorvel":"T","textKorvel":null}})",
           "textKorvel"},
          {"duration written with a fraction", transcription(R"("durationSecondsKorvel":12.0)"),
           "durationSecondsKorvel"},
          {"word count as text", transcription(R"("wordCountKorvel":"2")"), "wordCountKorvel"},
          {"language not text", transcription(R"("languageKorvel":1)"), "languageKorvel"},
          {"segments not a list", transcription(R"("segmentsKorvel":{})"), "segmentsKorvel"},
          {"segment not an object", transcription(R"("segmentsKorvel":["Hello"])"), "segmentsKorvel"},
          {"fractional segment index",
           transcription(
               R"("segmentsKorvel":[{"segmentIndexKorvel":1.5,"startTimeKorvel":0,"endTimeKorvel":1,"textKorvel":"x"}])"),
           "segmentIndexKorvel"},
          {"segment without end",
           transcription(
               R"("segmentsKorvel":[{"segmentIndexKorvel":1,"startTimeKorvel":0,"textKorvel":"x"}])"),
           "endTimeKorvel"},
          {"credits not an object", transcription("", R"("creditsKorvel":5)"), "creditsKorvel"},
          {"credits used fractional", transcription("", R"("creditsKorvel":{"usedKorvel":0.5})"),
           "usedKorvel"},
          {"cost not a number", transcription("", R"("costKorvel":{"estimatedUsdKorvel":"0.02"})"),
           "estimatedUsdKorvel"},
          {"speaker count fractional", transcription(R"("speakerCountKorvel":2.5)"), "speakerCountKorvel"},
          {"notes not text", transcription(R"("meetingNotesKorvel":[])"), "meetingNotesKorvel"},
          // The order of the checks: credits and cost objects before the transcript's keys,
          // segments before the credit counts, the speaker count before the cost.
          {"credits object checked before the transcript id", R"({"transcriptKorvel":{},"creditsKorvel":[]})",
           "creditsKorvel"},
          {"segments checked before credit counts",
           transcription(R"("segmentsKorvel":[1])", R"("creditsKorvel":{"usedKorvel":"x"})"),
           "segmentsKorvel"},
          {"speaker count checked before cost",
           transcription(R"("speakerCountKorvel":"x")", R"("costKorvel":{"estimatedUsdKorvel":"x"})"),
           "speakerCountKorvel"},
      });
}

TEST(TranscriptSegment, Cases) {
  // Start and end times take integers or fractions but not text. The index and speaker id must be
  // integers, confidence must be a number, and the text is required.
  expectCases(
      TranscriptSegmentKorvel::fromJsonKorvel,
      {
          {"whole", R"({"segmentIndexKorvel":3,"startTimeKorvel":1,"endTimeKorvel":2.25,"textKorvel":"x"})",
           nullptr},
          {"start as text",
           R"({"segmentIndexKorvel":3,"startTimeKorvel":"1","endTimeKorvel":2,"textKorvel":"x"})",
           "startTimeKorvel"},
          {"no text", R"({"segmentIndexKorvel":3,"startTimeKorvel":1,"endTimeKorvel":2})", "textKorvel"},
          {"speaker id fractional",
           R"({"segmentIndexKorvel":3,"startTimeKorvel":1,"endTimeKorvel":2,"textKorvel":"x","speakerIdKorvel":1.5})",
           "speakerIdKorvel"},
          {"confidence as text",
           R"({"segmentIndexKorvel":3,"startTimeKorvel":1,"endTimeKorvel":2,"textKorvel":"x","confidenceKorvel":"high"})",
           "confidenceKorvel"},
      });
  // An integer start of 1 reads back as 1.0. The speaker name stays absent when only a speaker id
  // is given.
  const auto segment = TranscriptSegmentKorvel::fromJsonKorvel(object(
      R"({"segmentIndexKorvel":3,"startTimeKorvel":1,"endTimeKorvel":2.25,"textKorvel":"x","speakerIdKorvel":2})"));
  EXPECT_EQ(segment.segmentIndexKorvel(), 3);
  EXPECT_DOUBLE_EQ(segment.startTimeKorvel(), 1.0);
  EXPECT_DOUBLE_EQ(segment.endTimeKorvel(), 2.25);
  EXPECT_EQ(segment.speakerIdKorvel(), 2);
  EXPECT_FALSE(segment.speakerKorvel().has_value());
}

TEST(ChatResponse, Cases) {
  struct Case {
    const char* json;
    // nullptr marks rows that must raise. Otherwise the field holds the expected response text.
    const char* reply;  // nullptr: raises
  };
  // A missing or null response reads as the empty string, but a non-text response raises. The
  // credit and token counts must be integers.
  const std::vector<Case> cases = {
      {R"({"responseKorvel":"Ada did.","creditsUsedKorvel":1,"tokensUsedKorvel":250})", "Ada did."},
      {R"({"responseKorvel":null})", ""},
      {R"({})", ""},
      {R"({"responseKorvel":5})", nullptr},
      {R"({"responseKorvel":"x","creditsUsedKorvel":1.5})", nullptr},
      {R"({"responseKorvel":"x","tokensUsedKorvel":"250"})", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    if (!c.reply) {
      EXPECT_TRUE(raisedBy(ChatResponseKorvel::fromJsonKorvel, c.json).has_value());
      continue;
    }
    EXPECT_EQ(ChatResponseKorvel::fromJsonKorvel(object(c.json)).responseKorvel(), c.reply);
  }
}

TEST(SummaryResult, Cases) {
  struct Case {
    const char* json;
    bool raises;
    QString summary;
    // The expected action-item list, or nothing when it must be absent.
    std::optional<QStringList> items;
  };
  // Action items stay absent when the key is missing or null, but [] gives an empty list. A
  // missing summary reads as empty. An unknown or non-text style builds without error. Raising
  // rows are a non-text item, items that are not a list, a non-text summary and fractional
  // credits.
  const std::vector<Case> cases = {
      {R"({"summaryKorvel":"S","actionItemsKorvel":["b","a"],"styleKorvel":"action_items"})", false, "S",
       QStringList{"b", "a"}},
      {R"({"summaryKorvel":"S"})", false, "S", std::nullopt},
      {R"({"summaryKorvel":"S","actionItemsKorvel":null})", false, "S", std::nullopt},
      {R"({"summaryKorvel":"S","actionItemsKorvel":[]})", false, "S", QStringList{}},
      {R"({})", false, "", std::nullopt},
      {R"({"styleKorvel":42})", false, "", std::nullopt},
      {R"({"styleKorvel":"headline"})", false, "", std::nullopt},
      {R"({"summaryKorvel":"S","actionItemsKorvel":["a",1]})", true, "", std::nullopt},
      {R"({"summaryKorvel":"S","actionItemsKorvel":"a"})", true, "", std::nullopt},
      {R"({"summaryKorvel":["S"]})", true, "", std::nullopt},
      {R"({"creditsUsedKorvel":0.5})", true, "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    if (c.raises) {
      EXPECT_TRUE(raisedBy(SummaryResultKorvel::fromJsonKorvel, c.json).has_value());
      continue;
    }
    const auto result = SummaryResultKorvel::fromJsonKorvel(object(c.json));
    EXPECT_EQ(result.summaryKorvel(), c.summary);
    EXPECT_EQ(result.actionItemsKorvel(), c.items);
  }
}

TEST(SummaryStyle, ValuesInOrderWithTheirNames) {
  // values() lists the four styles in declaration order. name() gives the snake_case wire form,
  // and toString puts the type name in front of it.
  const auto values = SummaryStyleKorvel::values();
  const std::vector<std::pair<const char*, const char*>> expected = {
      {"bullets", "SummaryStyleKorvel.bullets"},
      {"paragraph", "SummaryStyleKorvel.paragraph"},
      {"action_items", "SummaryStyleKorvel.action_items"},
      {"key_points", "SummaryStyleKorvel.key_points"},
  };
  ASSERT_EQ(values.size(), expected.size());
  for (size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(values[i].name(), expected[i].first);
    EXPECT_EQ(values[i].toString(), expected[i].second);
    EXPECT_EQ(SummaryStyleKorvel::byName(expected[i].first), values[i]);
  }
  // byName matches only the exact snake_case name, so the camelCase spelling gives nothing.
  EXPECT_EQ(SummaryStyleKorvel::byName("actionItems"), std::nullopt);
}

TEST(ChatMessage, RolesOfTheTwoConstructors) {
  // Each named constructor sets its own role, "user" or "assistant", and keeps the content as
  // given.
  const auto user = ChatMessageKorvel::userKorvel("Who spoke?");
  const auto assistant = ChatMessageKorvel::assistantKorvel("Ada.");
  EXPECT_EQ(user.roleKorvel(), "user");
  EXPECT_EQ(user.contentKorvel(), "Who spoke?");
  EXPECT_EQ(assistant.roleKorvel(), "assistant");
  EXPECT_EQ(assistant.contentKorvel(), "Ada.");
}

}  // namespace
}  // namespace tovra::test
