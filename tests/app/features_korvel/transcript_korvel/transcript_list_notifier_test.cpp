// The transcript list against the web service on loopback: paging and the end of the
// list, refresh, the tolerant reading of entries, deletion, and the list following the
// signed-in user.

#include "transcript_service.h"

#include "app/core_korvel/models_korvel/json_korvel.h"
#include "app/features_korvel/transcript_korvel/text_pieces_korvel.h"
#include "app/features_korvel/transcript_korvel/transcript_list_controller_korvel.h"
#include "app/features_korvel/transcript_korvel/transcript_providers_korvel.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

#include <memory>

namespace tovra::test {
namespace {

using app::DeletionOutcomeKorvel;
using app::transcriptListProviderKorvel;
using app::TranscriptListStateKorvel;
using app::TranscriptSummaryKorvel;

class TranscriptListTest : public SignedInScopeTest {
 protected:
  void SetUp() override {
    SignedInScopeTest::SetUp();
    // Keeps the list provider alive for every test in this fixture.
    keep(transcriptListProviderKorvel);
  }

  const TranscriptListStateKorvel& state() { return container->read(transcriptListProviderKorvel); }
  std::shared_ptr<app::TranscriptListNotifierKorvel> notifier() {
    return container->notifier(transcriptListProviderKorvel);
  }
  // Without refresh this asks for the next page; with refresh it starts again at the first page.
  void load(bool refresh = false) {
    auto done = notifier()->loadTranscriptsKorvel(refresh);
    ASSERT_TRUE(done.waitFor(kWaitMs));
  }
  // Waits for the deletion and returns its outcome, so the caller can compare it with deleted,
  // failed or dropped.
  DeletionOutcomeKorvel remove(const QString& id) {
    auto done = notifier()->deleteTranscriptKorvel(id);
    EXPECT_TRUE(done.waitFor(kWaitMs));
    return done.peek()->value();
  }
  QStringList ids() {
    QStringList out;
    for (const auto& e : state().transcriptsKorvel) out.append(e.idKorvel());
    return out;
  }
  // Both ends are included, so range(1, 20) gives the twenty ids "t1" to "t20" that the stored
  // entries carry.
  static QStringList range(int from, int to) {
    QStringList out;
    for (int n = from; n <= to; ++n) out.append(QStringLiteral("t%1").arg(n));
    return out;
  }
};

// The list screen's controller announces each property only when its own value
// changed, so a binding is evaluated again only for what it shows.
TEST_F(TranscriptListTest, TheControllerAnnouncesOnlyTheValuesThatChanged) {
  providers::ProviderContainer::setRoot(container.get());
  auto controller = std::make_unique<app::TranscriptListControllerKorvel>();
  AnnouncedChanges announced(controller.get());
  struct Step {
    const char* name;
    std::function<void()> act;
    QStringList announced;
  };
  // Each step is compared only with what changed since the previous step. The failed refresh flips
  // the error view on and the empty view off. The page of entries swaps the error view for the
  // list. The empty next page touches only the loading row.
  const std::vector<Step> steps = {
      {"an empty first page", [&] { load(true); }, {"showLoadingView", "showEmptyView"}},
      {"a failed refresh",
       [&] {
         service.account.server.enqueue("GET", kTranscriptsPath, answers::failure(503, "Down"));
         load(true);
       },
       {"showErrorView", "showLoadingView", "showEmptyView", "errorText"}},
      {"a page of entries",
       [&] {
         service.store(3);
         load(true);
       },
       {"showErrorView", "showLoadingView", "showList", "errorText"}},
      {"the next, empty page", [&] { load(); }, {"showLoadingRow"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    EXPECT_EQ(announced.take(), step.announced);
  }

  controller.reset();
  providers::ProviderContainer::setRoot(nullptr);
}

// A failure message as long as the service may send is kept whole in the state, and
// the error view shows only its start.
TEST_F(TranscriptListTest, TheErrorViewShowsTheStartOfALongMessage) {
  providers::ProviderContainer::setRoot(container.get());
  auto controller = std::make_unique<app::TranscriptListControllerKorvel>();
  // A 200000-character message is far longer than the controller shows.
  const QString longMessage(200000, QLatin1Char('m'));
  service.account.server.enqueue("GET", kTranscriptsPath, answers::failure(503, longMessage));
  load(true);
  // The state keeps the message whole; only the controller's text is cut.
  EXPECT_EQ(state().errorKorvel, longMessage);
  const QString shown = controller->errorText();
  EXPECT_LE(shown.size(), app::kShownMessageCharsKorvel);
  // The last shown character is left out of the comparison, so the check holds whether the shown
  // text ends in a marker or in a character of the message.
  EXPECT_TRUE(longMessage.startsWith(shown.chopped(1)));
  controller.reset();
  providers::ProviderContainer::setRoot(nullptr);
}

TEST_F(TranscriptListTest, PagesFollowOneAnotherAtOffsetsOfTwenty) {
  // With 45 entries and a page size of 20, the pages come at offsets 0, 20 and 40 and hold 20, 20
  // and 5 entries. The short third page ends the list, leaving pageKorvel at 3.
  service.store(45);
  load(true);
  EXPECT_EQ(ids(), range(1, 20));
  EXPECT_TRUE(state().hasMoreKorvel);
  EXPECT_EQ(state().pageKorvel, 1);
  load();
  load();
  EXPECT_EQ(ids(), range(1, 45));
  EXPECT_FALSE(state().hasMoreKorvel);
  EXPECT_EQ(state().pageKorvel, 3);
  EXPECT_FALSE(state().isLoadingKorvel);
  EXPECT_EQ(service.listOffsets(), (QList<qint64>{0, 20, 40}));
  // Every list request, including the first one, asks for a limit of 20.
  for (const auto& r : service.account.requestsTo(kTranscriptsPath))
    EXPECT_EQ(r.queryValue("limitKorvel"), "20");

  // A refresh starts again at the first page and replaces the list.
  load(true);
  EXPECT_EQ(ids(), range(1, 20));
  EXPECT_EQ(state().pageKorvel, 1);
  EXPECT_EQ(service.listOffsets().last(), 0);
}

TEST_F(TranscriptListTest, EndOfListFollowsTheSizeOfTheLastPage) {
  struct Case {
    int stored;
    bool hasMoreAfterFirst;
    int pagesUntilEnd;
  };
  // Cases: 19 entries fill one short page and end the list at once. 20 fill a whole page, so one
  // more request, at offset 20, comes back empty and ends it. 0 gives an empty first page.
  for (const Case& c : {Case{19, false, 1}, Case{20, true, 2}, Case{0, false, 1}}) {
    SCOPED_TRACE(c.stored);
    service.store(c.stored);
    load(true);
    EXPECT_EQ(state().hasMoreKorvel, c.hasMoreAfterFirst);
    EXPECT_EQ(state().pageKorvel, 1);
    int pages = 1;
    while (state().hasMoreKorvel && pages < 5) {
      load();
      ++pages;
    }
    EXPECT_EQ(pages, c.pagesUntilEnd);
    EXPECT_EQ(ids().size(), c.stored);
  }
  // After a last page of exactly 20 the next request asks at offset 20 and ends the list.
  EXPECT_EQ(service.listOffsets().mid(1, 2), (QList<qint64>{0, 20}));
}

TEST_F(TranscriptListTest, AnAnswerWithoutTheListIsAnEmptyPage) {
  service.store(20);
  load(true);
  // An answer without the transcripts key counts as an empty page: the list stays, the end is
  // reached, and no error is set.
  service.account.server.enqueue("GET", kTranscriptsPath, answers::success({}));
  load();
  EXPECT_EQ(ids(), range(1, 20));
  EXPECT_FALSE(state().hasMoreKorvel);
  EXPECT_FALSE(state().errorKorvel.has_value());

  // A null list behaves the same, and on a refresh it empties the list while pageKorvel still
  // becomes 1.
  service.account.server.enqueue("GET", kTranscriptsPath,
                                 answers::success({{"transcriptsKorvel", QJsonValue()}}));
  load(true);
  EXPECT_TRUE(ids().isEmpty());
  EXPECT_FALSE(state().hasMoreKorvel);
  EXPECT_EQ(state().pageKorvel, 1);
}

TEST_F(TranscriptListTest, ALoadAskedForWhileOneRunsIsDropped) {
  // 30 entries, so the first page leaves hasMore true; the held answer brings t21 alone.
  service.store(30);
  load(true);
  auto gate = std::make_shared<LoopbackGate>();
  service.account.server.enqueue(
      "GET", kTranscriptsPath,
      answers::success({{"transcriptsKorvel", QJsonArray{storedEntry(21)}}}).heldBy(gate));
  auto running = notifier()->loadTranscriptsKorvel();
  EXPECT_TRUE(state().isLoadingKorvel);
  ASSERT_TRUE(service.account.server.waitForRequestCount(3, kWaitMs));  // /me, first page, this one
  // Both the refresh and the next-page load finish at once without sending a request. The offsets
  // later show only 0 and 20.
  auto refresh = notifier()->loadTranscriptsKorvel(true);
  auto next = notifier()->loadTranscriptsKorvel();
  EXPECT_TRUE(refresh.isFinished());
  EXPECT_TRUE(next.isFinished());
  EXPECT_EQ(ids(), range(1, 20));  // the refresh did not empty the list
  gate->open();
  ASSERT_TRUE(running.waitFor(kWaitMs));
  EXPECT_EQ(ids(), range(1, 21));
  EXPECT_EQ(service.listOffsets(), (QList<qint64>{0, 20}));
}

TEST_F(TranscriptListTest, FailedLoadsKeepTheListAndSayWhy) {
  struct Case {
    const char* name;
    LoopbackResponse answer;
    QString error;
  };
  // When one entry in a page cannot be read, the whole page is rejected, including the readable
  // t21, and the error text starts with "Error: ".
  const std::vector<Case> cases = {
      {"message", answers::failure(500, "Service unavailable"), "Service unavailable"},
      {"no message", answers::refusal(200), "Failed to get transcripts"},
      {"unreadable entry",
       answers::success({{"transcriptsKorvel", QJsonArray{storedEntry(21), QJsonObject{{"title", "x"}}}}}),
       "Error: "},
      {"list is no list", answers::success({{"transcriptsKorvel", "many"}}), "Error: "},
      {"element is no object", answers::success({{"transcriptsKorvel", QJsonArray{1}}}), "Error: "},
  };
  // 25 entries: the first page holds t1 to t20 and leaves hasMore true, which every failing case
  // must keep.
  service.store(25);
  load(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service.account.server.enqueue("GET", kTranscriptsPath, c.answer);
    load();
    ASSERT_TRUE(state().errorKorvel.has_value());
    EXPECT_TRUE(state().errorKorvel->startsWith(c.error)) << state().errorKorvel->toStdString();
    EXPECT_EQ(ids(), range(1, 20));
    EXPECT_EQ(state().pageKorvel, 1);
    EXPECT_TRUE(state().hasMoreKorvel);
    EXPECT_FALSE(state().isLoadingKorvel);
  }
  // The next load clears the error and retries the same page.
  load();
  EXPECT_FALSE(state().errorKorvel.has_value());
  EXPECT_EQ(ids(), range(1, 25));
  EXPECT_EQ(service.listOffsets().last(), 20);
}

// Entries as the service may send them, read one by one.
TEST(TranscriptSummaryReading, FieldsComeFromEitherKeyOrTheirDefault) {
  struct Case {
    const char* json;
    QString title;
    QString preview;
    qint64 duration;
    qint64 words;
    bool hasSummary;
  };
  // Korvel keys win over the plain ones. A null Korvel title falls back to the plain title. A
  // missing title becomes "Untitled". Missing numbers and flags default to 0 and false, and a null
  // language is accepted.
  const std::vector<Case> cases = {
      {R"({"id":"a","title":"Old keys","created_at":"2025-03-07T10:00:00Z"})", "Old keys", "", 0, 0, false},
      {R"({"idKorvel":"a","titleKorvel":null,"title":"Fallback"})", "Fallback", "", 0, 0, false},
      {R"({"idKorvel":"a"})", "Untitled", "", 0, 0, false},
      {R"({"idKorvel":"a","titleKorvel":"New","title":"Old","previewKorvel":"p","durationSecondsKorvel":61,
           "wordCountKorvel":7,"hasSummaryKorvel":true,"languageKorvel":"en"})",
       "New", "p", 61, 7, true},
      {R"({"id":"a","preview":"q","duration_seconds":5,"word_count":3,"has_summary":true,"language":null})",
       "Untitled", "q", 5, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // Each case is decoded and read on its own, with no service involved.
    const auto entry = TranscriptSummaryKorvel::fromJsonKorvel(decodeJsonKorvel(c.json)->toMap());
    EXPECT_EQ(entry.idKorvel(), "a");
    EXPECT_EQ(entry.titleKorvel(), c.title);
    EXPECT_EQ(entry.previewKorvel(), c.preview);
    EXPECT_EQ(entry.durationSecondsKorvel(), c.duration);
    EXPECT_EQ(entry.wordCountKorvel(), c.words);
    EXPECT_EQ(entry.hasSummaryKorvel(), c.hasSummary);
  }
}

TEST(TranscriptSummaryReading, CreationTimeKeepsItsZoneOrIsNow) {
  const auto read = [](const char* json) {
    return TranscriptSummaryKorvel::fromJsonKorvel(decodeJsonKorvel(json)->toMap()).createdAtKorvel();
  };
  // An offset is applied and the result is kept in UTC: 23:30 at +02:00 becomes 21:30 UTC.
  const QDateTime zoned = read(R"({"id":"a","createdAtKorvel":"2025-03-07T23:30:00+02:00"})");
  EXPECT_EQ(zoned.timeSpec(), Qt::UTC);
  EXPECT_EQ(zoned, QDateTime(QDate(2025, 3, 7), QTime(21, 30), Qt::UTC));
  // Without an offset, the time is read as local time and left unchanged.
  const QDateTime local = read(R"({"id":"a","created_at":"2025-03-07T23:30:00"})");
  EXPECT_EQ(local.timeSpec(), Qt::LocalTime);
  EXPECT_EQ(local, QDateTime(QDate(2025, 3, 7), QTime(23, 30), Qt::LocalTime));
  // A null creation time becomes the current time, so it must lie between two reads of the clock.
  const QDateTime before = QDateTime::currentDateTime();
  const QDateTime now = read(R"({"id":"a","createdAtKorvel":null})");
  EXPECT_GE(now, before);
  EXPECT_LE(now, QDateTime::currentDateTime());
}

TEST(TranscriptSummaryReading, WronglyTypedValuesMakeTheEntryUnreadable) {
  // The fallback to the plain key applies only to a missing or null value. A wrongly typed Korvel
  // value throws even when the plain key is valid, as do a fractional count, numbers or flags sent
  // as strings, and an unreadable date.
  const char* cases[] = {
      R"({"title":"no id"})",
      R"({"idKorvel":null,"id":null})",
      R"({"idKorvel":7})",
      R"({"idKorvel":"a","wordCountKorvel":2.5})",
      R"({"idKorvel":"a","durationSecondsKorvel":"60"})",
      R"({"idKorvel":"a","hasSummaryKorvel":"true"})",
      R"({"idKorvel":"a","titleKorvel":3,"title":"valid fallback"})",
      R"({"idKorvel":"a","createdAtKorvel":"yesterday"})",
      R"({"idKorvel":"a","languageKorvel":1})",
  };
  for (const char* json : cases) {
    SCOPED_TRACE(json);
    EXPECT_THROW(TranscriptSummaryKorvel::fromJsonKorvel(decodeJsonKorvel(json)->toMap()),
                 JsonFormatErrorKorvel);
  }
}

TEST_F(TranscriptListTest, DeletionRemovesEveryEntryWithTheIdOnlyWhenTheServiceAgrees) {
  QList<QJsonObject> entries;
  for (int n = 1; n <= 4; ++n) entries.append(storedEntry(n));
  // The list keeps both entries with id t2, so one deletion has to remove both.
  entries.append(storedEntry(2));  // the same id twice
  service.storeEntries(entries);
  load(true);
  ASSERT_EQ(ids(), (QStringList{"t1", "t2", "t3", "t4", "t2"}));

  EXPECT_EQ(remove("t2"), DeletionOutcomeKorvel::deletedKorvel);
  EXPECT_EQ(ids(), (QStringList{"t1", "t3", "t4"}));
  // The first request to the entry's own path is a DELETE.
  EXPECT_EQ(service.account.requestsTo(kTranscriptsPath + "/t2").front().method, "DELETE");

  struct Case {
    const char* name;
    LoopbackResponse refusal;
    QString error;
  };
  // A refused deletion keeps every entry. The error is the service's message if it gave one, or
  // else "Failed to delete transcript".
  for (const Case& c : {Case{"message", answers::failure(403, "Not yours"), "Not yours"},
                        Case{"no message", answers::refusal(200), "Failed to delete transcript"}}) {
    SCOPED_TRACE(c.name);
    service.refuseDeletions(c.refusal);
    EXPECT_EQ(remove("t3"), DeletionOutcomeKorvel::failedKorvel);
    EXPECT_EQ(ids(), (QStringList{"t1", "t3", "t4"}));
    EXPECT_EQ(state().errorKorvel, c.error);
  }
  // A later success leaves the earlier error in place.
  service.refuseDeletions(std::nullopt);
  EXPECT_EQ(remove("t4"), DeletionOutcomeKorvel::deletedKorvel);
  EXPECT_EQ(ids(), (QStringList{"t1", "t3"}));
  EXPECT_EQ(state().errorKorvel, QString("Failed to delete transcript"));
}

// Deleting shifts the service's later entries up; the next page starts that much
// earlier so that nothing is skipped and nothing shows twice.
TEST_F(TranscriptListTest, PagingAfterDeletionsSkipsNothing) {
  // The trace runs as follows. The first page is t1 to t20. Two deletions make the next offset 20
  // - 2 = 18, which is t21 on the shrunken service. After one more deletion, the third offset is
  // 40 - 3 = 37, which brings t41 to t45, for 42 entries in all.
  service.store(45);
  load(true);
  ASSERT_EQ(remove("t3"), DeletionOutcomeKorvel::deletedKorvel);
  ASSERT_EQ(remove("t20"), DeletionOutcomeKorvel::deletedKorvel);
  load();
  ASSERT_EQ(remove("t25"), DeletionOutcomeKorvel::deletedKorvel);
  load();
  EXPECT_EQ(ids(), service.storedIds());
  EXPECT_EQ(ids().size(), 42);
  EXPECT_FALSE(state().hasMoreKorvel);
  EXPECT_EQ(service.listOffsets(), (QList<qint64>{0, 18, 37}));

  // A refresh forgets the deletions.
  load(true);
  // A refresh sets the deletion count back to 0, so the next page is asked for at offset 20 again.
  EXPECT_EQ(state().deletedKorvel, 0);
  load();
  EXPECT_EQ(service.listOffsets().last(), 20);
}

// Nobody sees another account's titles: the list empties when the user changes, and
// answers to requests sent before are ignored.
TEST_F(TranscriptListTest, AChangeOfUserClearsTheListAndIgnoresEarlierAnswers) {
  service.store(30);
  load(true);
  ASSERT_EQ(ids().size(), 20);

  // One gate holds back both the next page and the deletion of t1, so both are still open when the
  // user signs out.
  auto gate = std::make_shared<LoopbackGate>();
  service.account.server.enqueue(
      "GET", kTranscriptsPath,
      answers::success({{"transcriptsKorvel", QJsonArray{storedEntry(21)}}}).heldBy(gate));
  service.account.server.enqueue("DELETE", kTranscriptsPath + "/t1", answers::success().heldBy(gate));
  auto running = notifier()->loadTranscriptsKorvel();
  auto deleting = notifier()->deleteTranscriptKorvel("t1");
  // Four requests: /me, the first page, the held page and the held deletion.
  ASSERT_TRUE(service.account.server.waitForRequestCount(4, kWaitMs));

  auto out = container->notifier(app::authProviderKorvel)->logoutKorvel();
  ASSERT_TRUE(out.waitFor(kWaitMs));
  EXPECT_TRUE(ids().isEmpty());
  EXPECT_FALSE(state().isLoadingKorvel);
  // Signing out empties the list and sets pageKorvel back to 0, not 1.
  EXPECT_EQ(state().pageKorvel, 0);

  gate->open();
  ASSERT_TRUE(running.waitFor(kWaitMs));
  ASSERT_TRUE(deleting.waitFor(kWaitMs));
  // The late deletion reports dropped. Neither late answer brings back entries or sets an error.
  EXPECT_EQ(deleting.peek()->value(), DeletionOutcomeKorvel::droppedKorvel);
  EXPECT_TRUE(ids().isEmpty());
  EXPECT_FALSE(state().errorKorvel.has_value());

  // Another user signs in: whatever was loaded meanwhile goes too (this service lists
  // without asking who is asking).
  load(true);
  ASSERT_EQ(ids().size(), 20);
  // The service now answers /me as a different user before the login.
  service.setUser(answers::user("grace@example.org", "pro", "Grace"));
  auto in = container->notifier(app::authProviderKorvel)->loginKorvel("grace@example.org", "pw");
  ASSERT_TRUE(in.waitFor(kWaitMs));
  ASSERT_TRUE(signedIn());
  // The list loaded under the previous user is replaced by the default state as soon as the new
  // user is signed in.
  EXPECT_EQ(state(), TranscriptListStateKorvel{});
  load(true);
  EXPECT_EQ(ids().size(), 20);
}

}  // namespace
}  // namespace tovra::test
