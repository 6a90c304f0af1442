// The AI assistant's state against the web service on loopback: summaries in every
// style, the chat history sent with each question, the failure texts, the credit
// balance fetched again only after credits were spent, and answers that arrive after
// the state was given up.

#include "transcript_service.h"

#include "app/features_korvel/transcript_korvel/ai_panel_controller_korvel.h"
#include "app/features_korvel/transcript_korvel/transcript_providers_korvel.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QJsonArray>

#include <memory>

namespace tovra::test {
namespace {

using app::aiPanelProviderKorvel;
using app::AiPanelStateKorvel;

// Builds a successful summarize answer. The action-items key is added only when a list is passed,
// so calling without one sends an answer that lacks the key entirely, not an empty list. That
// difference is what ActionItemsStayUntilAnAnswerBringsAList relies on.
LoopbackResponse summaryAnswer(const QString& text, std::optional<QJsonArray> items = std::nullopt) {
  QJsonObject fields{{"summaryKorvel", text}};
  if (items) fields.insert("actionItemsKorvel", *items);
  return answers::success(fields);
}
// Builds a successful chat answer that carries only the reply text under responseKorvel.
LoopbackResponse chatAnswer(const QString& text) { return answers::success({{"responseKorvel", text}}); }

class AiPanelTest : public SignedInScopeTest {
 protected:
  void SetUp() override {
    // The base sets up the signed-in scope first, so the container exists before the panel
    // provider is listened to.
    SignedInScopeTest::SetUp();
    // The empty callback only keeps the panel state alive for the whole test; closing this
    // subscription lets the provider go away, as AnswersAfterTheStateWasGivenUpAreDropped shows.
    panel = container->listen(aiPanelProviderKorvel, [] {});
  }
  void TearDown() override {
    // The panel subscription is closed before the base tears the scope down, so the listener is
    // gone before the container it belongs to.
    panel.close();
    SignedInScopeTest::TearDown();
  }

  const AiPanelStateKorvel& state() { return container->read(aiPanelProviderKorvel); }
  std::shared_ptr<app::AiPanelNotifierKorvel> notifier() {
    return container->notifier(aiPanelProviderKorvel);
  }
  // The answer is queued before the request is sent, so the loopback server already has it when
  // the POST arrives. A failed ASSERT_TRUE in this void helper returns only from the helper, and
  // the calling test goes on to its own checks.
  void summarize(const LoopbackResponse& answer) {
    service.account.server.enqueue("POST", kSummarizePath, answer);
    ASSERT_TRUE(notifier()->summarizeKorvel("The meeting text").waitFor(kWaitMs));
  }
  void ask(const QString& question, const LoopbackResponse& answer) {
    service.account.server.enqueue("POST", kChatPath, answer);
    ASSERT_TRUE(notifier()->sendChatMessageKorvel(question, "The meeting text").waitFor(kWaitMs));
  }
  // The turns sent as history with each chat request, as "role:content".
  std::vector<QStringList> sentHistories() {
    std::vector<QStringList> out;
    // There is one entry per chat request, in the order the requests reached the server; the test
    // compares the history each question carried.
    for (const auto& r : service.account.requestsTo(kChatPath)) {
      QStringList turns;
      for (const auto& t : r.jsonObject().value("historyKorvel").toArray())
        turns.append(t.toObject().value("role").toString() + ":" + t.toObject().value("content").toString());
      out.push_back(turns);
    }
    return out;
  }
  QStringList turns() {
    QStringList out;
    // Reads the history the panel holds now, in the same "role:content" form as sentHistories, so
    // the two can be compared directly.
    for (const auto& t : state().chatHistoryKorvel) out.append(t.roleKorvel() + ":" + t.contentKorvel());
    return out;
  }

  // Reassigned in AnswersAfterTheStateWasGivenUpAreDropped to listen again after the first state
  // was given up.
  providers::Subscription panel;
};

// The panel's controller announces each property only when its own value changed, so
// a binding is evaluated again only for what it shows.
TEST_F(AiPanelTest, TheControllerAnnouncesOnlyTheValuesThatChanged) {
  // The controller is built without arguments and reaches the state through the root container;
  // the root is cleared only after the controller is reset.
  providers::ProviderContainer::setRoot(container.get());
  auto controller = std::make_unique<app::AiPanelControllerKorvel>();
  controller->setProperty("transcriptText", "The meeting text");
  // Collects the property names the controller announces; each step takes them, so a step is
  // checked only against what it announced itself.
  AnnouncedChanges announced(controller.get());
  // The request count alone is not enough: a request can reach the server before its answer is
  // applied, so the wait also needs busy to have gone back to false.
  auto until = [&](const QString& path, int count) {
    return waitUntil([&] { return service.account.count(path) == count && !controller->busy(); }, kWaitMs);
  };
  struct Step {
    const char* name;
    std::function<void()> act;
    QStringList announced;
  };
  // Order matters. The second step picks style 2 again and must announce nothing. The failed
  // summary announces the error properties, and dismissing it announces them a second time.
  const std::vector<Step> steps = {
      {"a style chosen", [&] { controller->selectStyle(2); }, {"selectedStyle"}},
      {"the same style again", [&] { controller->selectStyle(2); }, {}},
      {"a summary",
       [&] {
         service.account.server.enqueue("POST", kSummarizePath, summaryAnswer("Ship Friday."));
         controller->summarize();
         ASSERT_TRUE(until(kSummarizePath, 1));
       },
       {"busy"}},
      {"a failed summary",
       [&] {
         service.account.server.enqueue("POST", kSummarizePath, answers::failure(500, "Down"));
         controller->summarize();
         ASSERT_TRUE(until(kSummarizePath, 2));
       },
       {"busy", "hasError", "errorText"}},
      {"the error dismissed", [&] { controller->clearError(); }, {"hasError", "errorText"}},
      {"a question",
       [&] {
         service.account.server.enqueue("POST", kChatPath, chatAnswer("Friday."));
         controller->send("When?");
         ASSERT_TRUE(until(kChatPath, 1));
       },
       {"busy", "chatEmpty"}},
  };
  for (const Step& step : steps) {
    // Names the step in any failure message, so a mismatch points at the step that caused it.
    SCOPED_TRACE(step.name);
    step.act();
    EXPECT_EQ(announced.take(), step.announced);
  }
  controller.reset();
  providers::ProviderContainer::setRoot(nullptr);
}

TEST_F(AiPanelTest, EveryStyleIsSentByItsName) {
  const std::vector<std::pair<SummaryStyleKorvel, QString>> cases = {
      {SummaryStyleKorvel::bullets, "bullets"},
      {SummaryStyleKorvel::paragraph, "paragraph"},
      {SummaryStyleKorvel::action_items, "action_items"},
      {SummaryStyleKorvel::key_points, "key_points"}};
  // Bullets is the starting style; it is checked before the loop changes it.
  EXPECT_EQ(state().selectedStyleKorvel, SummaryStyleKorvel::bullets);
  for (const auto& [style, name] : cases) {
    notifier()->setStyleKorvel(style);
    summarize(summaryAnswer("S"));
    // Each pass sends exactly one summarize request, so the last one recorded belongs to the
    // current style.
    const auto body = service.account.requestsTo(kSummarizePath).back().jsonObject();
    EXPECT_EQ(body.value("styleKorvel").toString(), name);
    EXPECT_EQ(body.value("transcriptTextKorvel").toString(), "The meeting text");
  }
}

TEST_F(AiPanelTest, ActionItemsStayUntilAnAnswerBringsAList) {
  notifier()->setStyleKorvel(SummaryStyleKorvel::action_items);
  // The list items are compared as they arrive; a "- [ ] " prefix is kept as part of the text.
  summarize(summaryAnswer("First", QJsonArray{"- [ ] Send notes", "Book room"}));
  EXPECT_EQ(state().summaryKorvel, QString("First"));
  EXPECT_EQ(state().actionItemsKorvel, (QStringList{"- [ ] Send notes", "Book room"}));
  EXPECT_FALSE(state().isLoadingKorvel);

  notifier()->setStyleKorvel(SummaryStyleKorvel::paragraph);
  // This answer carries no item list, so the earlier items survive even though the style changed
  // to paragraph.
  summarize(summaryAnswer("Second"));
  EXPECT_EQ(state().summaryKorvel, QString("Second"));
  EXPECT_EQ(state().actionItemsKorvel, (QStringList{"- [ ] Send notes", "Book room"}));

  // An empty list is still a list, so it replaces the items; the empty summary text replaces the
  // old one too.
  summarize(summaryAnswer("", QJsonArray{}));
  EXPECT_EQ(state().summaryKorvel, QString(""));
  EXPECT_EQ(state().actionItemsKorvel, QStringList{});
}

TEST_F(AiPanelTest, FailedRequestsKeepWhatWasThereAndSayWhy) {
  // This establishes the summary and items that every failing case below must leave untouched.
  summarize(summaryAnswer("Kept", QJsonArray{"Item"}));
  struct Case {
    const char* name;
    LoopbackResponse answer;
    QString error;
  };
  // A 402 always shows "Insufficient credits", whatever message the service sent. A 500 shows the
  // service's own message. An answer that gives no message falls back to "Summarization failed".
  const std::vector<Case> cases = {
      {"message", answers::failure(500, "Model overloaded"), "Model overloaded"},
      {"no credits", answers::failure(402, "Payment required"), "Insufficient credits"},
      {"no message", answers::refusal(200), "Summarization failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    summarize(c.answer);
    EXPECT_EQ(state().errorKorvel, c.error);
    EXPECT_EQ(state().summaryKorvel, QString("Kept"));
    EXPECT_EQ(state().actionItemsKorvel, QStringList{"Item"});
    EXPECT_FALSE(state().isLoadingKorvel);
  }
  // A chat failing with 402 gets the same credit text. The question stays in the history, with no
  // assistant turn after it.
  ask("Why?", answers::failure(402, "Payment required"));
  EXPECT_EQ(state().errorKorvel, QString("Insufficient credits"));
  EXPECT_EQ(turns(), QStringList{"user:Why?"});

  // The next request clears the error; so does closing the banner.
  summarize(summaryAnswer("New"));
  EXPECT_FALSE(state().errorKorvel.has_value());
  // A refusal sets the error again; clearing it by hand must not touch the summary from the last
  // success.
  summarize(answers::refusal(200));
  notifier()->clearErrorKorvel();
  EXPECT_FALSE(state().errorKorvel.has_value());
  EXPECT_EQ(state().summaryKorvel, QString("New"));
}

TEST_F(AiPanelTest, EachQuestionCarriesEveryEarlierTurnButItself) {
  // In this trace, the first request carries no history. Each later one carries every turn before
  // it. The failed "Who pays?" stays as a user turn with no answer, and the repeated "When?" shows
  // up twice in the final history.
  ask("What was decided?", chatAnswer("To ship."));
  ask("When?", chatAnswer("Friday."));
  ask("Who pays?", answers::failure(500, "Chat is down"));
  ask("When?", chatAnswer("Still Friday."));

  const std::vector<QStringList> expected = {
      {},
      {"user:What was decided?", "assistant:To ship."},
      {"user:What was decided?", "assistant:To ship.", "user:When?", "assistant:Friday."},
      {"user:What was decided?", "assistant:To ship.", "user:When?", "assistant:Friday.", "user:Who pays?"},
  };
  EXPECT_EQ(sentHistories(), expected);
  EXPECT_EQ(turns(),
            (QStringList{"user:What was decided?", "assistant:To ship.", "user:When?", "assistant:Friday.",
                         "user:Who pays?", "user:When?", "assistant:Still Friday."}));
  // The question being asked travels in messageKorvel, never as the last entry of the history.
  EXPECT_EQ(service.account.requestsTo(kChatPath).back().jsonObject().value("messageKorvel").toString(),
            "When?");
  // The success after the failed question leaves no error behind.
  EXPECT_FALSE(state().errorKorvel.has_value());
}

TEST_F(AiPanelTest, TheQuestionShowsAtOnceAndFailuresHaveTheirOwnText) {
  // The gate holds the answer back, so the test can look at the state while the request is still
  // open.
  auto gate = std::make_shared<LoopbackGate>();
  service.account.server.enqueue("POST", kChatPath, answers::refusal(200).heldBy(gate));
  auto pending = notifier()->sendChatMessageKorvel("Anything?", "text");
  // The user's turn is in the history before any answer arrives, and loading is on.
  EXPECT_EQ(turns(), QStringList{"user:Anything?"});
  EXPECT_TRUE(state().isLoadingKorvel);
  gate->open();
  ASSERT_TRUE(pending.waitFor(kWaitMs));
  // A chat that fails without a message has its own fallback text, different from the summary's.
  EXPECT_EQ(state().errorKorvel, QString("Chat failed"));
  EXPECT_FALSE(state().isLoadingKorvel);
  EXPECT_EQ(turns(), QStringList{"user:Anything?"});
}

TEST_F(AiPanelTest, TheBalanceIsFetchedAgainOnlyAfterCreditsWereSpent) {
  // Keeps the balance provider alive. The initial fetch is awaited so that the baseline count is
  // not read while that fetch is still under way.
  keep(app::creditBalanceProviderKorvel);
  ASSERT_TRUE(
      waitUntil([&] { return !container->read(app::creditBalanceProviderKorvel).isLoading; }, kWaitMs));
  const auto fetches = [&] { return service.account.count(kCreditsPath); };
  const int before = fetches();

  // A 402 summary and a 500 chat spend nothing, so neither may cause a new balance fetch.
  summarize(answers::failure(402, "No"));
  ask("Q1", answers::failure(500, "No"));
  // Waits for posted work and for every request to be answered. Without this, a refetch could
  // still be on its way and the equality check would pass only by timing.
  ASSERT_TRUE(waitForPostedWork());
  ASSERT_TRUE(waitUntil(
      [&] { return service.account.server.answeredCount() == service.account.server.requestCount(); },
      kWaitMs));
  EXPECT_EQ(fetches(), before);

  // Each successful request causes exactly one more balance fetch, whether it was a summary or a
  // chat.
  summarize(summaryAnswer("S"));
  EXPECT_TRUE(waitUntil([&] { return fetches() == before + 1; }, kWaitMs));
  ask("Q2", chatAnswer("A"));
  EXPECT_TRUE(waitUntil([&] { return fetches() == before + 2; }, kWaitMs));
}

// The panel went away while the service was still thinking: the answer is dropped and
// the next panel starts from nothing.
TEST_F(AiPanelTest, AnswersAfterTheStateWasGivenUpAreDropped) {
  keep(app::creditBalanceProviderKorvel);
  ASSERT_TRUE(
      waitUntil([&] { return !container->read(app::creditBalanceProviderKorvel).isLoading; }, kWaitMs));
  const int fetches = service.account.count(kCreditsPath);
  auto gate = std::make_shared<LoopbackGate>();
  // Both answers are held by one gate, so the summary and the chat are both outstanding when the
  // panel closes.
  service.account.server.enqueue("POST", kSummarizePath, summaryAnswer("Late").heldBy(gate));
  service.account.server.enqueue("POST", kChatPath, chatAnswer("Late too").heldBy(gate));
  notifier()->setStyleKorvel(SummaryStyleKorvel::paragraph);
  const int before = service.account.server.requestCount();
  auto summary = notifier()->summarizeKorvel("text");
  auto chat = notifier()->sendChatMessageKorvel("Q", "text");
  // Closing happens only after both requests have reached the server.
  ASSERT_TRUE(service.account.server.waitForRequestCount(before + 2, kWaitMs));

  panel.close();
  // The provider goes away once its only listener has closed.
  ASSERT_TRUE(waitUntil([&] { return !container->exists(aiPanelProviderKorvel); }, kWaitMs));
  gate->open();
  // The results of these waits are not checked; what matters is the state the next listener sees.
  summary.waitFor(kWaitMs);
  chat.waitFor(kWaitMs);
  ASSERT_TRUE(waitForPostedWork());

  panel = container->listen(aiPanelProviderKorvel, [] {});
  // The new state equals the default, so neither late answer landed in it. The balance count is
  // unchanged, so no refetch followed the late successes either.
  EXPECT_EQ(state(), AiPanelStateKorvel{});
  EXPECT_EQ(service.account.count(kCreditsPath), fetches);
}

}  // namespace
}  // namespace tovra::test
