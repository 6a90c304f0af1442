// Every operation against a real HTTP service on loopback: the request exactly as
// sent, and how each kind of answer turns into a result.

#include "api_test_support.h"

#include "app/core_korvel/models_korvel/json_korvel.h"

#include <QJsonArray>

#include <functional>

namespace tovra::test {
namespace {

// One row per client call: the request it must send, the texts it must give on failure, and the
// answers that exercise its payload reading. Rows are built with positional braces in field order,
// so a new field must be added to every row in `operations()` at the same place.
struct Operation {
  const char* name;
  // Takes the fixture's client and the path of its recording; only the upload rows use the path.
  std::function<Ending(ApiClientKorvel&, const QString& recordingPath)> run;
  QByteArray method;
  QByteArray rawPath;
  // Compared as an ordered list with the parsed query of the request, so both key order and values
  // must match.
  QList<QPair<QString, QString>> query;
  QByteArray body;  // exact JSON text; empty for no body or a multipart upload
  bool upload = false;
  // The text expected when the service refuses with no message of its own.
  QString fallback;
  // The text a 402 answer must give whatever its body says; nullopt means a 402 is expected to
  // behave like any other error status.
  std::optional<QString> insufficientCredits;
  QJsonObject success;                   // fields of a valid success answer
  std::optional<QJsonObject> malformed;  // a success answer whose payload cannot be read
};

// gtest prints parameters through `PrintTo` in failure messages and test listings; without it a
// row would be dumped as raw bytes.
void PrintTo(const Operation& op, std::ostream* os) { *os << op.name; }

// Wraps a call that yields a typed response in one that yields an `Ending`, so rows with different
// payload types share one vector. Callers must name `T`, because a lambda does not convert during
// template argument deduction.
template <typename T>
std::function<Ending(ApiClientKorvel&, const QString&)> runs(
    std::function<Future<ApiResponseKorvel<T>>(ApiClientKorvel&, const QString&)> op) {
  // `op` is captured by value, so the returned function stays valid after the argument is gone.
  return [op](ApiClientKorvel& client, const QString& path) { return endingOf(op(client, path)); };
}

// One valid transcript, shared by the upload and sync rows as their success payload.
QJsonObject transcript() {
  return {{"transcriptIdKorvel", "t-1"}, {"titleKorvel", "Standup"}, {"textKorvel", "Hello team"}};
}

// Read once when the suite is instantiated; each row becomes its own set of tests named after
// `name`.
std::vector<Operation> operations() {
  using C = ApiClientKorvel&;
  using P = const QString&;
  return {
      {"login",
       runs<UserKorvel>([](C c, P) { return c.loginKorvel("ada@example.org", "s3cret"); }),
       "POST",
       "/api-korvel/auth-korvel/login",
       {},
       R"({"emailKorvel":"ada@example.org","passwordKorvel":"s3cret"})",
       false,
       "Login failed",
       std::nullopt,
       {{"userKorvel", answers::user()}, {"accessTokenKorvel", "a1"}, {"refreshTokenKorvel", "r1"}},
       QJsonObject{{"userKorvel", QJsonObject{{"emailKorvel", "ada@example.org"}}}}},
      {"registerWithName",
       runs<UserKorvel>([](C c, P) { return c.registerKorvel("ada@example.org", "s3cret", QString("Ada")); }),
       "POST",
       "/api-korvel/auth-korvel/register",
       {},
       R"({"emailKorvel":"ada@example.org","passwordKorvel":"s3cret","displayNameKorvel":"Ada"})",
       false,
       "Registration failed",
       std::nullopt,
       {{"userKorvel", answers::user()}},
       QJsonObject{{"userKorvel", "ada"}}},
      {"registerWithoutName",
       runs<UserKorvel>([](C c, P) { return c.registerKorvel("ada@example.org", "s3cret"); }),
       "POST",
       "/api-korvel/auth-korvel/register",
       {},
       R"({"emailKorvel":"ada@example.org","passwordKorvel":"s3cret","displayNameKorvel":null})",
       false,
       "Registration failed",
       std::nullopt,
       {{"userKorvel", answers::user()}},
       std::nullopt},
      {"passwordReset",
       runs<bool>([](C c, P) { return c.requestPasswordResetKorvel("ada@example.org"); }),
       "POST",
       "/api-korvel/auth-korvel/forgot-password",
       {},
       R"({"emailKorvel":"ada@example.org"})",
       false,
       "Unable to send reset email",
       std::nullopt,
       {},
       std::nullopt},
      {"currentUser",
       runs<UserKorvel>([](C c, P) { return c.getCurrentUserKorvel(); }),
       "GET",
       "/api-korvel/users-korvel/me",
       {},
       "",
       false,
       "Failed to get user",
       std::nullopt,
       {{"userKorvel", answers::user()}},
       QJsonObject{}},
      {"billingPortal",
       runs<QString>([](C c, P) { return c.createBillingPortalSessionKorvel(); }),
       "POST",
       "/api-korvel/billing-korvel/portal",
       {},
       R"({"returnUrlKorvel":"tovra://billing"})",
       false,
       "Failed to create portal session",
       std::nullopt,
       {{"portalUrlKorvel", "https://pay.example/portal"}},
       QJsonObject{{"portalUrlKorvel", QJsonValue::Null}}},
      {"checkout",
       runs<QString>([](C c, P) { return c.createCheckoutSessionKorvel("price_pro_month"); }),
       "POST",
       "/api-korvel/billing-korvel/checkout",
       {},
       R"({"priceIdKorvel":"price_pro_month","successUrlKorvel":"tovra://billing/success","cancelUrlKorvel":"tovra://billing/cancel"})",
       false,
       "Failed to create checkout",
       std::nullopt,
       {{"checkoutUrlKorvel", "https://pay.example/c"}},
       QJsonObject{{"checkoutUrlKorvel", 5}}},
      {"prices",
       runs<QList<PriceOptionKorvel>>([](C c, P) { return c.getPricesKorvel(); }),
       "GET",
       "/api-korvel/billing-korvel/prices",
       {},
       "",
       false,
       "Failed to get prices",
       std::nullopt,
       {{"pricesKorvel", QJsonArray{}}},
       QJsonObject{{"pricesKorvel", QJsonArray{1}}}},
      {"subscription",
       runs<BillingStateKorvel>([](C c, P) { return c.getSubscriptionKorvel(); }),
       "GET",
       "/api-korvel/billing-korvel/subscription",
       {},
       "",
       false,
       "Failed to get subscription",
       std::nullopt,
       {{"subscriptionKorvel", QJsonObject{}}, {"usageKorvel", QJsonObject{}}},
       QJsonObject{{"subscriptionKorvel", QJsonObject{}}}},
      {"credits",
       runs<CreditBalanceKorvel>([](C c, P) { return c.getCreditBalanceKorvel(); }),
       "GET",
       "/api-korvel/transcription-korvel/credits",
       {},
       "",
       false,
       "Failed to get credits",
       std::nullopt,
       {{"creditsKorvel",
         QJsonObject{{"balanceKorvel", 25}, {"tierKorvel", "pro"}, {"monthlyAllowanceKorvel", 100}}}},
       QJsonObject{
           {"creditsKorvel",
            QJsonObject{{"balanceKorvel", 2.5}, {"tierKorvel", "pro"}, {"monthlyAllowanceKorvel", 100}}}}},
      {"transcribeCloud",
       runs<TranscriptionResultKorvel>(
           [](C c, P path) { return c.transcribeCloudKorvel(path, QString("de")); }),
       "POST",
       "/api-korvel/transcription-korvel/cloud",
       {},
       "",
       true,
       "Transcription failed",
       QString("Insufficient credits. Please purchase more credits."),
       {{"transcriptKorvel", transcript()}},
       QJsonObject{{"transcriptKorvel", QJsonObject{{"titleKorvel", "x"}, {"textKorvel", "y"}}}}},
      {"transcribeByok",
       runs<TranscriptionResultKorvel>([](C c, P path) { return c.transcribeByokKorvel(path); }),
       "POST",
       "/api-korvel/transcription-korvel/byok",
       {},
       "",
       true,
       "Transcription failed",
       std::nullopt,
       {{"transcriptKorvel", transcript()}},
       QJsonObject{{"transcriptKorvel", QJsonObject{}}}},
      {"syncWithNotes",
       runs<QVariantMap>([](C c, P) {
         // The expected body shows fields the call is not given: `languageKorvel` as "en" and
         // `segmentsKorvel` as null. It also shows the metadata object with its key order kept.
         return c.syncTranscriptionKorvel("Hello team", "Standup", 95, "Notes",
                                          json::OrderedObjectKorvel().add("sampleRate", 16000));
       }),
       "POST",
       "/api-korvel/transcription-korvel/sync",
       {},
       R"({"textKorvel":"Hello team","titleKorvel":"Standup","languageKorvel":"en","durationSecondsKorvel":95,"segmentsKorvel":null,"meetingNotesKorvel":"Notes","recordingMetadataKorvel":{"sampleRate":16000}})",
       false,
       "Sync failed",
       std::nullopt,
       {{"transcriptKorvel", transcript()}},
       QJsonObject{{"transcriptKorvel", QJsonArray{}}}},
      {"syncWithoutNotes",
       runs<QVariantMap>([](C c, P) {
         // With empty notes the expected body leaves `meetingNotesKorvel` out entirely rather than
         // sending an empty string, and empty metadata is sent as `{}`.
         return c.syncTranscriptionKorvel("Hello team", "Standup", 95, "", json::OrderedObjectKorvel());
       }),
       "POST",
       "/api-korvel/transcription-korvel/sync",
       {},
       R"({"textKorvel":"Hello team","titleKorvel":"Standup","languageKorvel":"en","durationSecondsKorvel":95,"segmentsKorvel":null,"recordingMetadataKorvel":{}})",
       false,
       "Sync failed",
       std::nullopt,
       {{"transcriptKorvel", transcript()}},
       QJsonObject{}},
      {"transcripts",
       runs<QVariantMap>([](C c, P) { return c.getTranscriptsKorvel(40); }),
       "GET",
       "/api-korvel/transcripts-korvel",
       {{"limitKorvel", "20"}, {"offsetKorvel", "40"}},
       "",
       false,
       "Failed to get transcripts",
       std::nullopt,
       {{"transcriptsKorvel", QJsonArray{}}},
       std::nullopt},
      {"deleteTranscript",
       runs<bool>([](C c, P) { return c.deleteTranscriptKorvel("t-42"); }),
       "DELETE",
       "/api-korvel/transcripts-korvel/t-42",
       {},
       "",
       false,
       "Failed to delete transcript",
       std::nullopt,
       {},
       std::nullopt},
      {"chat",
       runs<ChatResponseKorvel>([](C c, P) {
         // The history is expected as an array of role/content objects in the order given, before
         // the new message is appended elsewhere in the body.
         return c.chatWithTranscriptKorvel(
             {ChatMessageKorvel::userKorvel("Hi"), ChatMessageKorvel::assistantKorvel("Hello")}, "Who spoke?",
             "Hello team");
       }),
       "POST",
       "/api-korvel/llm-korvel/chat",
       {},
       R"({"transcriptTextKorvel":"Hello team","messageKorvel":"Who spoke?","historyKorvel":[{"role":"user","content":"Hi"},{"role":"assistant","content":"Hello"}]})",
       false,
       "Chat failed",
       QString("Insufficient credits"),
       {{"responseKorvel", "Ada did."}},
       QJsonObject{{"responseKorvel", 5}}},
      {"chatWithoutHistory",
       runs<ChatResponseKorvel>(
           [](C c, P) { return c.chatWithTranscriptKorvel({}, "Who spoke?", "Hello team"); }),
       "POST",
       "/api-korvel/llm-korvel/chat",
       {},
       R"({"transcriptTextKorvel":"Hello team","messageKorvel":"Who spoke?","historyKorvel":[]})",
       false,
       "Chat failed",
       QString("Insufficient credits"),
       {},
       std::nullopt},
      {"summarize",
       runs<SummaryResultKorvel>(
           [](C c, P) { return c.summarizeKorvel(SummaryStyleKorvel::action_items, "Hello team"); }),
       "POST",
       "/api-korvel/llm-korvel/summarize",
       {},
       R"({"transcriptTextKorvel":"Hello team","styleKorvel":"action_items"})",
       false,
       "Summarization failed",
       QString("Insufficient credits"),
       {{"summaryKorvel", "Short."}},
       QJsonObject{{"actionItemsKorvel", QJsonArray{"a", 1}}}},
  };
}

// Combines the loopback fixture with one `Operation` row per test instance.
class EndpointTest : public ApiClientTest, public ::testing::WithParamInterface<Operation> {
 protected:
  // The base `SetUp` must run first: it creates the server, store and client, and checks the
  // temporary directory `recording` writes into.
  void SetUp() override {
    ApiClientTest::SetUp();
    // The nested `a/b` path makes `recording` create its parent directories. The content is a
    // short header followed by 3000 filler bytes.
    audio = recording("a/b/rec.wav", QByteArray("RIFF....WAVEfmt ") + QByteArray(3000, '\x11'));
  }
  // Runs the current row against this test's client and recording.
  Ending run() { return GetParam().run(*client, audio); }
  QString audio;
};

// Tokens are stored first so calls that need them find them. One queued success answer then pairs
// with the single request the call must make.
TEST_P(EndpointTest, SendsTheRequestExactly) {
  const Operation& op = GetParam();
  storeTokens("a-token", "r-token");
  server->enqueue(answers::success(op.success));

  const Ending ending = run();
  EXPECT_FALSE(ending.raised) << ending.raisedText.toStdString();
  EXPECT_TRUE(ending.success) << ending.errorText.toStdString();

  // Exactly one request: a second would mean a retry or a token refresh that this answer does not
  // call for.
  ASSERT_EQ(server->requestCount(), 1);
  const LoopbackRequest request = server->lastRequest();
  EXPECT_EQ(request.method, op.method);
  EXPECT_EQ(request.rawPath, op.rawPath);
  EXPECT_EQ(request.query, op.query);
  // The multipart boundary is chosen by the client, so only the type prefix is checked, and the
  // body is not compared byte for byte.
  if (op.upload) {
    EXPECT_TRUE(request.header("Content-Type").startsWith("multipart/form-data; boundary="))
        << request.header("Content-Type").toStdString();
    EXPECT_FALSE(request.parts.empty());
  } else {
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.body, op.body);
  }
}

// The store is left empty here, so the call runs without tokens. A refusal with status 200 and no
// message must give the row's own fallback text.
TEST_P(EndpointTest, RefusalWithoutMessageGivesTheFallbackText) {
  server->enqueue(answers::refusal(200));
  const Ending ending = run();
  EXPECT_FALSE(ending.success);
  EXPECT_EQ(ending.errorText, GetParam().fallback);
}

// Each answer that is not a success, with the text it must give (an empty expectation
// stands for the operation's fallback text, "402" for its insufficient-credits text).
struct FailureCase {
  // Also compared by value further down to tell the two 402 cases apart, so renaming a 402 case
  // changes the expectation.
  const char* name;
  // A factory rather than a value, so each case builds its response when it is enqueued.
  std::function<LoopbackResponse()> answer;
  // Besides real texts, it may hold the `<fallback>` sentinel or "402", which are resolved per row
  // below.
  QString expected;
};

// All 14 answers go through the same client one after another. Each is queued just before its
// call, so queue order pairs answers with requests.
TEST_P(EndpointTest, FailedAnswersGiveTheirTexts) {
  const Operation& op = GetParam();
  // A sentinel no real answer text uses; it is replaced by the row's own fallback text.
  const QString fallback = "<fallback>";
  const std::vector<FailureCase> cases = {
      {"refusal with message", [] { return answers::failure(200, "Quota reached", "QUOTA"); },
       "Quota reached"},
      {"refusal with null message",
       [] { return LoopbackResponse::jsonText(200, R"({"successKorvel":false,"errorKorvel":null})"); },
       fallback},
      {"success not the boolean true",
       [] { return LoopbackResponse::jsonText(200, R"({"successKorvel":"true"})"); }, fallback},
      {"HTML page with 200", [] { return answers::htmlPage(200); }, fallback},
      {"JSON array with 200", [] { return LoopbackResponse::jsonText(200, "[1,2,3]"); }, fallback},
      {"empty body with 200", [] { return LoopbackResponse::jsonText(200, ""); }, fallback},
      {"broken JSON with 200", [] { return LoopbackResponse::jsonText(200, R"({"successKorvel":true,)"); },
       fallback},
      {"JSON sent as plain text", [] { return LoopbackResponse::text(200, R"({"successKorvel":true})"); },
       fallback},
      {"error status with message", [] { return answers::failure(400, "Email already registered"); },
       "Email already registered"},
      {"error status without message", [] { return answers::refusal(500); }, "Network error"},
      {"HTML page with 502", [] { return answers::htmlPage(502); }, "Network error"},
      {"JSON array with 500", [] { return LoopbackResponse::jsonText(500, R"(["errorKorvel"])"); },
       "Network error"},
      {"402 with message", [] { return answers::failure(402, "Pay up"); }, "402"},
      {"402 without message", [] { return answers::htmlPage(402); }, "402"},
  };
  // Cases share the client and server, so a case that left an unconsumed answer in the queue would
  // shift every later pairing.
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    server->enqueue(c.answer());
    const Ending ending = run();
    // For example, "broken JSON with 200" on the login row expects "Login failed".
    QString expected = c.expected == fallback ? op.fallback : c.expected;
    // For "transcribeCloud", both 402 cases expect its credits text. For "login" (nullopt), "402
    // with message" expects "Pay up" and "402 without message" expects "Network error", like other
    // error statuses.
    if (c.expected == "402") {
      const bool hasMessage = QString(c.name) == "402 with message";
      expected = op.insufficientCredits.value_or(hasMessage ? "Pay up" : "Network error");
    }
    // None of these answers may turn the future into an exception; each must end as an
    // unsuccessful response.
    EXPECT_FALSE(ending.raised) << ending.raisedText.toStdString();
    EXPECT_FALSE(ending.success);
    EXPECT_EQ(ending.errorText, expected);
  }
}

// The handler answers every request, replacing the queue, so a retry would be dropped too.
TEST_P(EndpointTest, DroppedConnectionGivesNetworkError) {
  server->setHandler([](const LoopbackRequest&) { return LoopbackResponse::connectionDropped(); });
  const Ending ending = run();
  EXPECT_FALSE(ending.raised) << ending.raisedText.toStdString();
  EXPECT_FALSE(ending.success);
  EXPECT_EQ(ending.errorText, "Network error");
}

// Cut after 10 bytes, the 400 answer never delivers its message, so "Network error" is expected
// instead of "never whole".
TEST_P(EndpointTest, AnswerCutOffMidBodyGivesNetworkError) {
  server->setHandler(
      [](const LoopbackRequest&) { return answers::failure(400, "never whole").cutAfter(10); });
  const Ending ending = run();
  EXPECT_FALSE(ending.success);
  EXPECT_EQ(ending.errorText, "Network error");
}

// A success answer whose payload cannot be read must fail the future itself, not end as an
// unsuccessful response. Rows with no `malformed` shape are skipped.
TEST_P(EndpointTest, MalformedSuccessPayloadRaises) {
  const Operation& op = GetParam();
  if (!op.malformed) GTEST_SKIP() << "the payload of " << op.name << " has no shape to break";
  server->enqueue(answers::success(*op.malformed));
  const Ending ending = run();
  EXPECT_TRUE(ending.raised);
}

TEST_P(EndpointTest, ErrorKeysOfTheWrongTypeRaise) {
  const Operation& op = GetParam();
  // Copies the valid payload and adds a numeric error code. Even a success answer must raise when
  // that key is not text.
  QJsonObject withCode = op.success;
  withCode.insert("errorCodeKorvel", 17);
  server->enqueue(answers::success(withCode));
  EXPECT_TRUE(run().raised) << "errorCodeKorvel that is not text in a success answer";

  // Three answers queued one at a time, each used by the next `run()`: a refusal with status 200,
  // then an error status with an array message.
  server->enqueue(LoopbackResponse::jsonText(200, R"({"successKorvel":false,"errorKorvel":42})"));
  EXPECT_TRUE(run().raised) << "errorKorvel that is not text in a refusal";

  server->enqueue(LoopbackResponse::jsonText(500, R"({"successKorvel":false,"errorKorvel":["x"]})"));
  EXPECT_TRUE(run().raised) << "errorKorvel that is not text in an error answer";
}

// gtest requires parameter names made of letters, digits and underscores and unique within the
// suite; every row name meets that.
INSTANTIATE_TEST_SUITE_P(AllOperations, EndpointTest, ::testing::ValuesIn(operations()),
                         [](const ::testing::TestParamInfo<Operation>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------
// Payloads

using PayloadTest = ApiClientTest;

// The answer's tier text "team" must map to the team tier, and a success carries no error text.
TEST_F(PayloadTest, SignInGivesTheUser) {
  server->enqueue(answers::signedIn("a1", "r1", answers::user("ada@example.org", "team", "Ada")));
  const auto response = valueOf(client->loginKorvel("ada@example.org", "pw"));
  ASSERT_TRUE(response.isSuccessKorvel());
  EXPECT_EQ(response.dataKorvel()->emailKorvel(), "ada@example.org");
  EXPECT_EQ(response.dataKorvel()->displayNameKorvel(), QString("Ada"));
  EXPECT_EQ(response.dataKorvel()->subscriptionTierKorvel(), SubscriptionTierKorvel::teamKorvel);
  EXPECT_FALSE(response.errorTextKorvel().has_value());
}

// The message of a 400 answer becomes the error text, and no payload is kept.
TEST_F(PayloadTest, ErrorResultCarriesNoPayload) {
  server->enqueue(answers::failure(400, "Nope"));
  const auto response = valueOf(client->getCurrentUserKorvel());
  EXPECT_FALSE(response.isSuccessKorvel());
  EXPECT_FALSE(response.dataKorvel().has_value());
  EXPECT_EQ(response.errorTextKorvel(), QString("Nope"));
}

// Two prices in the answer's order must come back in that order, and an empty array must still be
// a success.
TEST_F(PayloadTest, PricesKeepTheAnswersOrder) {
  const QJsonObject month{
      {"idKorvel", "p-month"}, {"tierKorvel", "pro"}, {"intervalKorvel", "month"}, {"amountKorvel", 999}};
  const QJsonObject year{{"idKorvel", "p-year"},
                         {"tierKorvel", "team"},
                         {"intervalKorvel", "year"},
                         {"amountKorvel", 9900},
                         {"perUserKorvel", true}};
  server->enqueue(answers::success({{"pricesKorvel", QJsonArray{month, year}}}));
  const auto response = valueOf(client->getPricesKorvel());
  ASSERT_TRUE(response.isSuccessKorvel());
  const auto& prices = *response.dataKorvel();
  ASSERT_EQ(prices.size(), 2);
  EXPECT_EQ(prices[0].idKorvel(), "p-month");
  EXPECT_EQ(prices[1].idKorvel(), "p-year");
  // The expectation ties a yearly amount of 9900 marked per user to 8 a month per user: 9900 / 12
  // is 825, and only the 8 appears in the text.
  EXPECT_EQ(prices[1].monthlyEquivalentKorvel(), "$8/mo/user");

  server->enqueue(answers::success({{"pricesKorvel", QJsonArray{}}}));
  const auto empty = valueOf(client->getPricesKorvel());
  ASSERT_TRUE(empty.isSuccessKorvel());
  EXPECT_TRUE(empty.dataKorvel()->isEmpty());
}

TEST_F(PayloadTest, SubscriptionAndCreditsAreRead) {
  server->enqueue(answers::success(
      {{"subscriptionKorvel", QJsonObject{{"tierKorvel", "pro"},
                                          {"statusKorvel", "active"},
                                          {"currentPeriodEndKorvel", "2025-02-28T00:00:00+01:00"}}},
       {"usageKorvel",
        QJsonObject{{"transcriptionMinutesUsedKorvel", 30}, {"transcriptionMinutesLimitKorvel", 60}}}}));
  const auto billing = valueOf(client->getSubscriptionKorvel());
  ASSERT_TRUE(billing.isSuccessKorvel());
  EXPECT_EQ(billing.dataKorvel()->subscriptionKorvel().tierKorvel(), billing::SubscriptionTierKorvel::pro);
  EXPECT_TRUE(billing.dataKorvel()->subscriptionKorvel().isActiveKorvel());
  // The period end is written at offset +01:00; midnight there is 23:00 UTC the day before, which
  // is what must be read.
  EXPECT_EQ(billing.dataKorvel()->subscriptionKorvel().currentPeriodEndKorvel(),
            QDateTime(QDate(2025, 2, 27), QTime(23, 0), Qt::UTC));
  // 30 minutes used of a 60-minute limit gives 30 / 60 = 0.5.
  EXPECT_DOUBLE_EQ(billing.dataKorvel()->usageKorvel().transcriptionPercentUsedKorvel(), 0.5);

  server->enqueue(answers::success(
      {{"creditsKorvel",
        QJsonObject{{"balanceKorvel", 25}, {"tierKorvel", "Pro"}, {"monthlyAllowanceKorvel", 100}}}}));
  const auto credits = valueOf(client->getCreditBalanceKorvel());
  ASSERT_TRUE(credits.isSuccessKorvel());
  // The tier text "Pro" is expected unchanged, capital letter included.
  EXPECT_EQ(*credits.dataKorvel(), CreditBalanceKorvel(25, "Pro", 100));
}

// Both session addresses must come back exactly as the service sent them.
TEST_F(PayloadTest, SessionAddressesAreGiven) {
  server->enqueue(answers::success({{"portalUrlKorvel", "https://pay.example/portal/1"}}));
  EXPECT_EQ(valueOf(client->createBillingPortalSessionKorvel()).dataKorvel(),
            QString("https://pay.example/portal/1"));
  server->enqueue(answers::success({{"checkoutUrlKorvel", "https://pay.example/c/2"}}));
  EXPECT_EQ(valueOf(client->createCheckoutSessionKorvel("p")).dataKorvel(),
            QString("https://pay.example/c/2"));
}

// `12.0` has a whole value but is written with a fraction. It must not count as an integer, while
// `95` must.
TEST_F(PayloadTest, SavedTranscriptAndPageKeepIntegersApartFromFractions) {
  server->enqueue(LoopbackResponse::jsonText(
      200,
      R"({"successKorvel":true,"transcriptKorvel":{"transcriptIdKorvel":"t-9","durationSecondsKorvel":95,"scoreKorvel":12.0}})"));
  // Empty notes and default metadata; only the answer is examined here.
  const auto saved = valueOf(client->syncTranscriptionKorvel("x", "y", 95, "", {}));
  ASSERT_TRUE(saved.isSuccessKorvel());
  const QVariantMap stored = *saved.dataKorvel();
  EXPECT_EQ(stored.value("transcriptIdKorvel").toString(), "t-9");
  EXPECT_TRUE(json::isInteger(stored.value("durationSecondsKorvel")));
  EXPECT_FALSE(json::isInteger(stored.value("scoreKorvel")));

  // The page map holds the whole answer, `successKorvel` included, as the later check shows.
  server->enqueue(LoopbackResponse::jsonText(
      200, R"({"successKorvel":true,"transcriptsKorvel":[{"idKorvel":"t-1"}],"totalKorvel":41})"));
  // Offset 0, the first page.
  const auto page = valueOf(client->getTranscriptsKorvel(0));
  ASSERT_TRUE(page.isSuccessKorvel());
  EXPECT_EQ(page.dataKorvel()->value("successKorvel").toBool(), true);
  EXPECT_EQ(page.dataKorvel()->value("totalKorvel").toLongLong(), 41);
  EXPECT_EQ(page.dataKorvel()->value("transcriptsKorvel").toList().size(), 1);
}

// The extra `creditsUsedKorvel` field must not stop the chat answer from being read.
TEST_F(PayloadTest, ChatAndSummaryAnswersAreRead) {
  server->enqueue(answers::success({{"responseKorvel", "Ada did."}, {"creditsUsedKorvel", 1}}));
  EXPECT_EQ(valueOf(client->chatWithTranscriptKorvel({}, "Who?", "T")).dataKorvel()->responseKorvel(),
            "Ada did.");

  server->enqueue(
      answers::success({{"summaryKorvel", "Short."}, {"actionItemsKorvel", QJsonArray{"Mail Bob"}}}));
  const auto summary = valueOf(client->summarizeKorvel(SummaryStyleKorvel::bullets, "T"));
  ASSERT_TRUE(summary.isSuccessKorvel());
  EXPECT_EQ(summary.dataKorvel()->summaryKorvel(), "Short.");
  EXPECT_EQ(summary.dataKorvel()->actionItemsKorvel(), QStringList{"Mail Bob"});
  // The style enum is expected to travel as the text "bullets".
  EXPECT_EQ(server->lastRequest().jsonObject().value("styleKorvel").toString(), "bullets");
}

// A success answer with no other fields must give `true` for both calls.
TEST_F(PayloadTest, ResetAndDeleteGiveTrue) {
  server->enqueue(answers::success());
  EXPECT_EQ(valueOf(client->requestPasswordResetKorvel("a@b.c")).dataKorvel(), true);
  server->enqueue(answers::success());
  EXPECT_EQ(valueOf(client->deleteTranscriptKorvel("t-1")).dataKorvel(), true);
}

// Spaces, a quote, a backslash, a newline and non-ASCII letters must arrive unchanged, and the
// email must not be trimmed.
TEST_F(PayloadTest, TextsTravelUnchangedThroughJson) {
  const QString password = QString::fromUtf8(" pä\"ss\\wörd\n ");
  server->enqueue(answers::signedIn("a", "r"));
  valueOf(client->loginKorvel(" ada@example.org ", password));
  const QJsonObject sent = server->lastRequest().jsonObject();
  EXPECT_EQ(sent.value("emailKorvel").toString(), " ada@example.org ");
  EXPECT_EQ(sent.value("passwordKorvel").toString(), password);
}

// No server is started; the address is only inspected.
TEST(ApiClientDefaults, BuiltInAddressIsAnHttpsOrigin) {
  // Only looked at: tests never send to the built-in address.
  const QUrl base = ApiClientKorvel::defaultBaseUrl();
  EXPECT_TRUE(base.isValid());
  EXPECT_EQ(base.scheme(), "https");
  EXPECT_FALSE(base.host().isEmpty());
  EXPECT_TRUE(base.path().isEmpty() || base.path() == "/");
  // A client built with no arguments must use the built-in address.
  ApiClientKorvel client;
  EXPECT_EQ(client.baseUrl(), base);
}

// ---------------------------------------------------------------------------------
// The transcript id of a deletion stays one path segment

using DeleteTranscriptTest = ApiClientTest;

// Reserved characters in the id must be percent-encoded, e.g. '/' as %2F, ' ' as %20, '?' as %3F,
// '#' as %23 and '%' as %25. This keeps the id inside its own segment.
TEST_F(DeleteTranscriptTest, IdIsPercentEncodedAsOneSegment) {
  struct Case {
    QString id;
    QByteArray rawPath;
  };
  // An empty `rawPath` marks ids that must not be sent at all.
  const std::vector<Case> cases = {
      {"../users-korvel/me", "/api-korvel/transcripts-korvel/..%2Fusers-korvel%2Fme"},
      {"a b?c#d", "/api-korvel/transcripts-korvel/a%20b%3Fc%23d"},
      {"50%", "/api-korvel/transcripts-korvel/50%25"},
      {"..", ""},
      {".", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id.toStdString());
    // Counting restarts for each case. The handler answers every request with success, so a
    // request that should not have been sent would show up as a count of 1.
    server->clearRequests();
    server->setHandler([](const LoopbackRequest&) { return answers::success(); });
    const Ending ending = endingOf(client->deleteTranscriptKorvel(c.id));
    if (c.rawPath.isEmpty()) {
      // Nothing can name such an id as a segment of its own: no request at all.
      EXPECT_EQ(server->requestCount(), 0);
      EXPECT_FALSE(ending.success);
      EXPECT_EQ(ending.errorText, "Failed to delete transcript");
      continue;
    }
    ASSERT_EQ(server->requestCount(), 1);
    EXPECT_TRUE(ending.success);
    EXPECT_EQ(server->lastRequest().method, "DELETE");
    EXPECT_EQ(server->lastRequest().rawPath, c.rawPath);
    // The decoded path must give back the id exactly, so the encoding loses nothing.
    EXPECT_EQ(server->lastRequest().path, "/api-korvel/transcripts-korvel/" + c.id);
  }
}

}  // namespace
}  // namespace tovra::test
