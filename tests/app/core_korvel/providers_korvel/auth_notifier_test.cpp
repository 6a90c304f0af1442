// Who is signed in, against a real HTTP service on loopback with an in-memory token
// store: every transition of the authentication notifier, and the credit balance that
// follows it.

#include "account_service_fixture.h"

#include "app/core_korvel/providers_korvel/providers_korvel.h"
#include "support/qt_printers.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace tovra::app {
// Google Test finds these printers by argument-dependent lookup, so they must live in the
// namespace of the types they print. A failed EXPECT_EQ then shows the status name rather than raw
// bytes.
void PrintTo(AuthStatusKorvel status, std::ostream* os) { *os << toString(status).toStdString(); }
void PrintTo(const AuthStateKorvel& state, std::ostream* os) {
  *os << toString(state.statusKorvel()).toStdString();
  // The error text is appended only when the state carries one. A state without error text prints
  // only its status.
  if (state.errorTextKorvel()) *os << " (" << state.errorTextKorvel()->toStdString() << ")";
}
}  // namespace tovra::app

namespace tovra::test {
namespace {

using app::authProviderKorvel;
using app::AuthStateKorvel;
using app::AuthStatusKorvel;
using app::creditBalanceProviderKorvel;
using Balance = std::optional<CreditBalanceKorvel>;

// The upper bound in milliseconds passed to every wait in this file: the notifier's futures,
// waitUntil and waitForStatus.
constexpr int kWaitMs = 20000;

// Each test gets a fresh service but creates the container itself by calling start(). This lets a
// test store tokens and script answers before the notifier makes its first check.
class AuthNotifierTest : public ::testing::Test {
 protected:
  // The two subscriptions are closed before the container is destroyed, because their listeners
  // capture this and read from container_. ResultsArrivingAfterTheScopeIsGoneAreDropped calls
  // TearDown by hand and Google Test calls it again afterwards, so it runs twice in that test.
  void TearDown() override {
    subscription_.close();
    credits_.close();
    container_.reset();
  }

  // Creates the scope and the notifier, and records every state it publishes from then on.
  void start() {
    // The container is built from the service's overrides, so the providers inside it reach this
    // test's loopback server and token store.
    container_ = std::make_unique<providers::ProviderContainer>(service.overrides());
    // The first state is read by hand before listening; in every test here it is loadingKorvel.
    // The listener adds only the states published after it.
    states.push_back(container_->read(authProviderKorvel));
    subscription_ = container_->listen(authProviderKorvel,
                                       [this] { states.push_back(container_->read(authProviderKorvel)); });
  }
  // Keeps the credit balance alive and records each outcome it settles on.
  void watchCredits() {
    // Holding this subscription keeps the credit provider alive.
    // BalanceIsDroppedWhenNothingWatchesIt relies on that.
    credits_ = container_->listen(creditBalanceProviderKorvel, [this] {
      const auto& value = container_->read(creditBalanceProviderKorvel);
      // Loading notifications are skipped. A settled value is recorded as its Balance, and an
      // error is recorded as an empty Balance, so a refusal and a failure look alike in balances.
      if (!value.isLoading) balances.push_back(value.hasValue() ? *value.value : Balance());
    });
  }

  // After this the container may drop the balance provider, because nothing listens to it any
  // more.
  void stopWatchingCredits() { credits_.close(); }
  const AuthStateKorvel& state() { return container_->read(authProviderKorvel); }
  std::shared_ptr<app::AuthNotifierKorvel> notifier() { return container_->notifier(authProviderKorvel); }
  // True once the notifier has decided, whatever the outcome. It is used where a test must check
  // the end status instead of waiting for one particular status.
  bool settled() {
    return state().statusKorvel() != AuthStatusKorvel::loadingKorvel &&
           state().statusKorvel() != AuthStatusKorvel::initialKorvel;
  }
  // Polls the current status until it equals the given one or kWaitMs runs out. It returns false
  // on timeout.
  bool waitForStatus(AuthStatusKorvel status) {
    return waitUntil([&] { return state().statusKorvel() == status; }, kWaitMs);
  }
  // Reduces the recorded states to their statuses, so a whole sequence can be compared with one
  // vector.
  std::vector<AuthStatusKorvel> statuses() const {
    std::vector<AuthStatusKorvel> out;
    for (const auto& s : states) out.push_back(s.statusKorvel());
    return out;
  }
  // A fatal ASSERT here ends only this helper, not the test that called it. A failed sign-in
  // therefore shows up both here and in that test's later checks.
  void signIn() {
    // The login answer is scripted before the request is sent, so the request finds it.
    service.answer("POST", kLoginPath, answers::signedIn("a1", "r1"));
    auto done = notifier()->loginKorvel("ada@example.org", "s3cret");
    ASSERT_TRUE(done.waitFor(kWaitMs));
    // A value of true means the attempt ended signed in; SignInAttempt checks the same flag.
    ASSERT_TRUE(done.peek()->value());
  }

  // Declared before container_, so it is destroyed after the container.
  AccountService service;
  std::vector<AuthStateKorvel> states;
  std::vector<Balance> balances;
  // Protected so that tests can read and invalidate the credit provider directly.
  std::unique_ptr<providers::ProviderContainer> container_;

 private:
  // Private: tests close these only through TearDown and stopWatchingCredits.
  providers::Subscription subscription_;
  providers::Subscription credits_;
};

// --- The check of the stored sign-in ------------------------------------------------

TEST_F(AuthNotifierTest, WithoutStoredTokenEndsSignedOutWithoutAnyRequest) {
  // No tokens are stored, so the notifier must decide without the network. requestCount of 0
  // checks that.
  start();
  ASSERT_TRUE(waitForStatus(AuthStatusKorvel::unauthenticatedKorvel));
  EXPECT_EQ(statuses(),
            (std::vector{AuthStatusKorvel::loadingKorvel, AuthStatusKorvel::unauthenticatedKorvel}));
  EXPECT_EQ(service.server.requestCount(), 0);
}

TEST_F(AuthNotifierTest, WithStoredTokenFetchesTheUser) {
  // Both tokens are in the store before start(), so the notifier's first check finds them.
  service.storeTokens("a1", "r1");
  // The tier string "team" is expected to come out as teamKorvel at the subscriptionTierKorvel
  // check below.
  service.answer("GET", kMePath, meAnswer(answers::user("grace@example.org", "team", "Grace")));
  start();
  ASSERT_TRUE(waitForStatus(AuthStatusKorvel::authenticatedKorvel));
  EXPECT_EQ(statuses(),
            (std::vector{AuthStatusKorvel::loadingKorvel, AuthStatusKorvel::authenticatedKorvel}));
  ASSERT_TRUE(state().userKorvel().has_value());
  EXPECT_EQ(state().userKorvel()->emailKorvel(), "grace@example.org");
  EXPECT_EQ(state().userKorvel()->subscriptionTierKorvel(), SubscriptionTierKorvel::teamKorvel);
  EXPECT_FALSE(state().errorTextKorvel().has_value());
  // The first request to kMePath must carry the stored access token "a1" as a Bearer header.
  EXPECT_EQ(service.requestsTo(kMePath).at(0).header("Authorization"), "Bearer a1");
}

// One way the stored sign-in can fail. refreshToken is stored next to the access token "a1", me
// answers the user fetch, refresh answers kRefreshPath when set, and refreshRequests is how many
// refresh calls to expect.
struct FailedCheck {
  const char* name;
  std::optional<QString> refreshToken;
  LoopbackResponse me;
  std::optional<LoopbackResponse> refresh;
  int refreshRequests;
};
// Prints only the case name, so failure messages stay short.
void PrintTo(const FailedCheck& c, std::ostream* os) { *os << c.name; }

class StoredSignInFails : public AuthNotifierTest, public ::testing::WithParamInterface<FailedCheck> {};

// Every case must end signed out without a user and leave both stored tokens as they were.
TEST_P(StoredSignInFails, EndsSignedOutAndKeepsTheTokens) {
  const FailedCheck& c = GetParam();
  service.storeTokens("a1", c.refreshToken);
  service.answer("GET", kMePath, c.me);
  // Only rejectedAndRefreshRefused scripts a refresh answer; the other cases send no refresh.
  if (c.refresh) service.answer("POST", kRefreshPath, *c.refresh);
  start();
  // The test waits for settled() rather than for unauthenticated. A case that ends in another
  // status then fails the sequence check below with its statuses, not with a timeout.
  ASSERT_TRUE(waitUntil([&] { return settled(); }, kWaitMs)) << "stayed loading";
  EXPECT_EQ(statuses(),
            (std::vector{AuthStatusKorvel::loadingKorvel, AuthStatusKorvel::unauthenticatedKorvel}));
  EXPECT_FALSE(state().userKorvel().has_value());
  // The next start checks them again.
  EXPECT_EQ(service.accessToken(), std::optional<QString>("a1"));
  EXPECT_EQ(service.refreshToken(), c.refreshToken);
  // A refresh is sent once only when a 401 meets a stored refresh token. With no refresh token, a
  // 401 leads to no refresh at all.
  EXPECT_EQ(service.count(kRefreshPath), c.refreshRequests);
}

// The case names become test names. Each name must be unique and made of letters, digits and
// underscores, as Google Test requires.
INSTANTIATE_TEST_SUITE_P(
    Answers, StoredSignInFails,
    ::testing::Values(
        FailedCheck{"rejectedWithoutRefreshToken", std::nullopt, answers::failure(401, "Token expired"),
                    std::nullopt, 0},
        FailedCheck{"rejectedAndRefreshRefused", QString("r1"), answers::failure(401, "Token expired"),
                    answers::failure(401, "Refresh token expired"), 1},
        FailedCheck{"htmlPageWithSuccessStatus", std::nullopt, answers::htmlPage(200), std::nullopt, 0},
        FailedCheck{"htmlPageFromProxy", std::nullopt, answers::htmlPage(502), std::nullopt, 0},
        FailedCheck{"successWithoutUser", std::nullopt, answers::success(), std::nullopt, 0},
        FailedCheck{"refusedWithoutMessage", std::nullopt, answers::refusal(), std::nullopt, 0},
        FailedCheck{"connectionDropped", std::nullopt, LoopbackResponse::connectionDropped(), std::nullopt,
                    0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AuthNotifierTest, LockedTokenStoreAtStartEndsSignedOut) {
  service.storeTokens("a1", "r1");
  // The store fails before start(), so the very first read of the tokens fails. The notifier must
  // then end signed out and send no request.
  service.store->setFailing(true);
  start();
  ASSERT_TRUE(waitUntil([&] { return settled(); }, kWaitMs)) << "stayed loading";
  EXPECT_EQ(state().statusKorvel(), AuthStatusKorvel::unauthenticatedKorvel);
  EXPECT_EQ(service.server.requestCount(), 0);
}

// --- Sign-in and registration ------------------------------------------------------------

const QString kNoKeyring =
    "The sign-in could not be kept because no keyring is available. Tovra needs GNOME Keyring, "
    "KWallet or another Secret Service.";

// One sign-in or registration attempt. It holds the scripted answer, whether the token store
// fails, the expected result, and the error text shown when the attempt fails.
struct Attempt {
  const char* name;
  bool registration;
  LoopbackResponse answer;
  bool storeFails;
  bool signedIn;
  QString errorText;
};
void PrintTo(const Attempt& a, std::ostream* os) { *os << a.name; }

class SignInAttempt : public AuthNotifierTest, public ::testing::WithParamInterface<Attempt> {};

TEST_P(SignInAttempt, EndsSignedInOrWithTheMessage) {
  const Attempt& a = GetParam();
  start();
  // Waiting for the initial check keeps its states apart from the attempt's states.
  ASSERT_TRUE(waitForStatus(AuthStatusKorvel::unauthenticatedKorvel));
  // Only the path of the attempt under test is scripted. An attempt that calls the other path
  // would find no scripted answer there.
  service.answer("POST", a.registration ? kRegisterPath : kLoginPath, a.answer);
  if (a.storeFails) service.store->setFailing(true);
  // The states are cleared so that statuses() holds only what this attempt publishes.
  states.clear();

  auto result = a.registration ? notifier()->registerKorvel("ada@example.org", "s3cret", QString("Ada"))
                               : notifier()->loginKorvel("ada@example.org", "s3cret");
  // Loading at once, before any answer.
  EXPECT_EQ(state().statusKorvel(), AuthStatusKorvel::loadingKorvel);
  // result is a future; waitFor returns false if it has not finished within kWaitMs.
  ASSERT_TRUE(result.waitFor(kWaitMs));
  // Every outcome in the table must resolve with a value. A refused or failed attempt yields false
  // rather than an error, and a raised error prints its message here.
  ASSERT_TRUE(result.peek()->hasValue())
      << "the attempt raised " << result.peek()->errorMessage().toStdString();
  EXPECT_EQ(result.peek()->value(), a.signedIn);
  // A failed attempt ends in errorKorvel, not in unauthenticatedKorvel, so the message can be
  // shown.
  const auto last = a.signedIn ? AuthStatusKorvel::authenticatedKorvel : AuthStatusKorvel::errorKorvel;
  EXPECT_EQ(statuses(), (std::vector{AuthStatusKorvel::loadingKorvel, last}));
  if (a.signedIn) {
    EXPECT_EQ(state().userKorvel()->emailKorvel(), "ada@example.org");
    // A successful attempt must also leave the new access token in the store.
    EXPECT_EQ(service.accessToken(), std::optional<QString>("a1"));
  } else {
    // The error text must match exactly, including the fallback texts "Login failed" and
    // "Registration failed" for refusals without a message.
    EXPECT_EQ(state().errorTextKorvel(), std::optional<QString>(a.errorText));
    EXPECT_FALSE(state().userKorvel().has_value());
  }
}

// A dropped connection and an HTML 502 page both expect "Network error". An answer with tokens but
// no user expects the fallback text. A locked store after an accepted answer expects kNoKeyring.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, SignInAttempt,
    ::testing::Values(
        Attempt{"loginAccepted", false, answers::signedIn("a1", "r1"), false, true, {}},
        Attempt{"loginRefusedWithMessage", false, answers::failure(401, "Invalid email or password"), false,
                false, "Invalid email or password"},
        Attempt{"loginRefusedWithoutMessage", false, answers::refusal(), false, false, "Login failed"},
        Attempt{"loginUnreachable", false, LoopbackResponse::connectionDropped(), false, false,
                "Network error"},
        Attempt{"loginAnswerWithoutUser", false, answers::success({{"accessTokenKorvel", "a1"}}), false,
                false, "Login failed"},
        Attempt{"loginTokenStoreLocked", false, answers::signedIn("a1", "r1"), true, false, kNoKeyring},
        Attempt{"registrationAccepted", true, answers::signedIn("a1", "r1"), false, true, {}},
        Attempt{"registrationRefusedWithMessage", true, answers::failure(409, "Email already registered"),
                false, false, "Email already registered"},
        Attempt{"registrationRefusedWithoutMessage", true, answers::refusal(), false, false,
                "Registration failed"},
        Attempt{"registrationUnreachable", true, answers::htmlPage(502), false, false, "Network error"},
        Attempt{"registrationAnswerWithoutUser", true, answers::success(), false, false,
                "Registration failed"},
        Attempt{"registrationTokenStoreLocked", true, answers::signedIn("a1", "r1"), true, false,
                kNoKeyring}),
    [](const auto& info) { return std::string(info.param.name); });

// The user field is the number 7, so the answer cannot be read as a user. The tokens that arrived
// with it must still be in the store.
TEST_F(AuthNotifierTest, TokensStoredBeforeAnUnreadableUserStayStored) {
  start();
  ASSERT_TRUE(waitForStatus(AuthStatusKorvel::unauthenticatedKorvel));
  service.answer(
      "POST", kLoginPath,
      answers::success({{"accessTokenKorvel", "a9"}, {"refreshTokenKorvel", "r9"}, {"userKorvel", 7}}));
  auto result = notifier()->loginKorvel("ada@example.org", "s3cret");
  ASSERT_TRUE(result.waitFor(kWaitMs));
  // The attempt resolves with false, not with an error.
  EXPECT_FALSE(result.peek()->value());
  EXPECT_EQ(service.accessToken(), std::optional<QString>("a9"));
  EXPECT_EQ(service.refreshToken(), std::optional<QString>("r9"));
}

// Two logins overlap: the first answer is held back until the second has finished. The state must
// end as the first attempt left it.
TEST_F(AuthNotifierTest, TheAttemptThatFinishesLastDecides) {
  start();
  ASSERT_TRUE(waitForStatus(AuthStatusKorvel::unauthenticatedKorvel));
  // The gate holds back any answer tied to it until open() is called.
  auto gate = std::make_shared<LoopbackGate>();
  // Two answers are queued on the same path and served in order, so the first request gets the
  // held refusal and the second gets the sign-in.
  service.server.enqueue("POST", kLoginPath, answers::failure(401, "Slow refusal").heldBy(gate));
  service.server.enqueue("POST", kLoginPath, answers::signedIn("a1", "r1"));
  auto first = notifier()->loginKorvel("ada@example.org", "wrong");
  // Waiting until the first request has reached the server makes sure the first request, not the
  // second, takes the held answer.
  ASSERT_TRUE(service.server.waitForRequestCount(1));
  auto second = notifier()->loginKorvel("ada@example.org", "s3cret");
  ASSERT_TRUE(second.waitFor(kWaitMs));
  // The second attempt has finished and signed in while the first is still held.
  EXPECT_EQ(state().statusKorvel(), AuthStatusKorvel::authenticatedKorvel);
  gate->open();
  ASSERT_TRUE(first.waitFor(kWaitMs));
  // The late refusal overwrites the signed-in state: the attempt that finishes last decides, not
  // the one started last.
  EXPECT_EQ(state().statusKorvel(), AuthStatusKorvel::errorKorvel);
  EXPECT_EQ(state().errorTextKorvel(), std::optional<QString>("Slow refusal"));
}

// --- Clearing the error, signing out ------------------------------------------------------

TEST_F(AuthNotifierTest, ClearErrorSignsOutOnlyFromTheErrorState) {
  start();
  ASSERT_TRUE(waitForStatus(AuthStatusKorvel::unauthenticatedKorvel));
  service.answer("POST", kLoginPath, answers::refusal());
  ASSERT_TRUE(notifier()->loginKorvel("ada@example.org", "x").waitFor(kWaitMs));
  ASSERT_EQ(state().statusKorvel(), AuthStatusKorvel::errorKorvel);
  // From the error state, clearError must publish exactly the plain signed-out state.
  notifier()->clearErrorKorvel();
  EXPECT_EQ(state(), AuthStateKorvel::unauthenticated());

  signIn();
  // Counting the states first shows whether clearError publishes anything while signed in.
  const size_t published = states.size();
  notifier()->clearErrorKorvel();
  EXPECT_EQ(states.size(), published) << "a state was published";
  EXPECT_EQ(state().statusKorvel(), AuthStatusKorvel::authenticatedKorvel);
}

TEST_F(AuthNotifierTest, SignOutForgetsTheTokensWithoutPassingThroughLoading) {
  start();
  ASSERT_TRUE(waitForStatus(AuthStatusKorvel::unauthenticatedKorvel));
  signIn();
  // Only the sign-out's publications are recorded from here.
  states.clear();
  auto done = notifier()->logoutKorvel();
  // Nothing changes until the service and the store are done.
  EXPECT_EQ(state().statusKorvel(), AuthStatusKorvel::authenticatedKorvel);
  ASSERT_TRUE(done.waitFor(kWaitMs));
  // The sign-out succeeds. It publishes one state, unauthenticated, with no loading step in
  // between.
  EXPECT_FALSE(done.peek()->hasError());
  EXPECT_EQ(statuses(), (std::vector{AuthStatusKorvel::unauthenticatedKorvel}));
  // The service is told of the sign-out exactly once, and both tokens are gone from the store.
  EXPECT_EQ(service.count(kLogoutPath), 1);
  EXPECT_FALSE(service.accessToken().has_value());
  EXPECT_FALSE(service.refreshToken().has_value());
}

TEST_F(AuthNotifierTest, SignOutWhenTheServiceIsUnreachableStillSignsOut) {
  start();
  ASSERT_TRUE(waitForStatus(AuthStatusKorvel::unauthenticatedKorvel));
  signIn();
  // The default logout answer is replaced by a dropped connection. The notifier must still sign
  // out and clear the access token.
  service.answer("POST", kLogoutPath, LoopbackResponse::connectionDropped());
  auto done = notifier()->logoutKorvel();
  ASSERT_TRUE(done.waitFor(kWaitMs));
  EXPECT_EQ(state().statusKorvel(), AuthStatusKorvel::unauthenticatedKorvel);
  EXPECT_FALSE(service.accessToken().has_value());
}

TEST_F(AuthNotifierTest, SignOutWithALockedStoreFailsAndKeepsTheUser) {
  start();
  ASSERT_TRUE(waitForStatus(AuthStatusKorvel::unauthenticatedKorvel));
  signIn();
  // The store fails with a message. The sign-out future must carry that message, and the user must
  // stay signed in.
  service.store->setFailing(true, "Keyring locked");
  auto done = notifier()->logoutKorvel();
  ASSERT_TRUE(done.waitFor(kWaitMs));
  ASSERT_TRUE(done.peek()->hasError());
  EXPECT_EQ(done.peek()->errorMessage(), "Keyring locked");
  EXPECT_EQ(state().statusKorvel(), AuthStatusKorvel::authenticatedKorvel);
}

TEST_F(AuthNotifierTest, ResultsArrivingAfterTheScopeIsGoneAreDropped) {
  // There is no refresh token, so only the user fetch is sent.
  service.storeTokens("a1", std::nullopt);
  auto gate = std::make_shared<LoopbackGate>();
  // The user answer is held by the gate, so it is still pending when the scope is torn down.
  service.answer("GET", kMePath, meAnswer().heldBy(gate));
  start();
  // The request has reached the server before the container goes away.
  ASSERT_TRUE(service.server.waitForRequestCount(1));
  // Destroys the container and its subscriptions by hand while the fetch is in flight. Google Test
  // calls TearDown again after the test.
  TearDown();
  gate->open();
  // The answer goes out and arrives at nobody.
  ASSERT_TRUE(waitUntil([&] { return service.server.answeredCount() == 1; }, kWaitMs));
  // Runs the work posted for that answer before the test ends. The test has no expectation beyond
  // getting here.
  ASSERT_TRUE(waitForPostedWork());
  SUCCEED();
}

// --- The credit balance ------------------------------------------------------------------

TEST_F(AuthNotifierTest, SignedOutBalanceIsAbsentWithoutRequest) {
  start();
  ASSERT_TRUE(waitForStatus(AuthStatusKorvel::unauthenticatedKorvel));
  watchCredits();
  // Watching the credits while signed out settles on a value without a request.
  ASSERT_TRUE(waitUntil([&] { return !container_->read(creditBalanceProviderKorvel).isLoading; }, kWaitMs));
  const auto& value = container_->read(creditBalanceProviderKorvel);
  ASSERT_TRUE(value.hasValue());
  // Signed out gives a present value holding no balance, not an error, and kCreditsPath is never
  // requested.
  EXPECT_FALSE(value.value->has_value());
  EXPECT_EQ(service.count(kCreditsPath), 0);
}

TEST_F(AuthNotifierTest, BalanceIsFetchedOncePerReplacementOfTheState) {
  // The credits answer is scripted before start(), so every fetch in this test finds it.
  service.answer("GET", kCreditsPath, creditsAnswer(42, "pro", 100));
  start();
  watchCredits();
  ASSERT_TRUE(waitForStatus(AuthStatusKorvel::unauthenticatedKorvel));
  signIn();
  // The test waits for a present balance, because balances may first hold empty entries from the
  // signed-out state.
  ASSERT_TRUE(waitUntil([&] { return !balances.empty() && balances.back().has_value(); }, kWaitMs));
  EXPECT_EQ(service.count(kCreditsPath), 1);
  // The recorded balance equals the scripted values 42, "pro" and 100.
  EXPECT_EQ(*balances.back(), CreditBalanceKorvel(42, "pro", 100));

  // A new sign-in of the same user: its loading state first gives no balance, then the
  // signed-in state fetches it once more.
  balances.clear();
  signIn();
  // At least two entries are needed: the empty one from the loading state and the fetched one
  // after it.
  ASSERT_TRUE(waitUntil([&] { return balances.size() >= 2 && balances.back().has_value(); }, kWaitMs));
  EXPECT_FALSE(balances.front().has_value());
  // Each new signed-in state costs one fetch, so the count rises from 1 to 2.
  EXPECT_EQ(service.count(kCreditsPath), 2);
}

TEST_F(AuthNotifierTest, InvalidatedBalanceIsFetchedAgain) {
  service.answer("GET", kCreditsPath, creditsAnswer(42, "pro", 100));
  start();
  watchCredits();
  ASSERT_TRUE(waitForStatus(AuthStatusKorvel::unauthenticatedKorvel));
  signIn();
  ASSERT_TRUE(waitUntil([&] { return !balances.empty() && balances.back().has_value(); }, kWaitMs));
  // The new answer is scripted before invalidating, so the refetch gets 17 instead of 42.
  service.answer("GET", kCreditsPath, creditsAnswer(17, "pro", 100));
  // The provider is invalidated without any change in the sign-in state.
  container_->invalidate(creditBalanceProviderKorvel);
  ASSERT_TRUE(
      waitUntil([&] { return balances.back() == Balance(CreditBalanceKorvel(17, "pro", 100)); }, kWaitMs));
  // Exactly one more fetch, two in all.
  EXPECT_EQ(service.count(kCreditsPath), 2);
}

TEST_F(AuthNotifierTest, RefusedBalanceIsAbsentAndUnreadableBalanceFails) {
  service.answer("GET", kCreditsPath, answers::failure(500, "Credits unavailable"));
  start();
  watchCredits();
  ASSERT_TRUE(waitForStatus(AuthStatusKorvel::unauthenticatedKorvel));
  signIn();
  // Before the sign-in the provider had already settled on "no balance", so waiting for !isLoading
  // alone could pass before the fetch. Requiring one request to kCreditsPath rules that out.
  ASSERT_TRUE(waitUntil(
      [&] {
        return service.count(kCreditsPath) == 1 && !container_->read(creditBalanceProviderKorvel).isLoading;
      },
      kWaitMs));
  {
    const auto& value = container_->read(creditBalanceProviderKorvel);
    ASSERT_TRUE(value.hasValue());
    // A 500 refusal gives a present value holding no balance, the same as being signed out.
    EXPECT_FALSE(value.value->has_value());
  }
  service.answer("GET", kCreditsPath,
                 answers::success({{"creditsKorvel", QJsonObject{{"balanceKorvel", "many"}}}}));
  container_->invalidate(creditBalanceProviderKorvel);
  // An answer the client cannot read makes the provider fail, unlike a refusal.
  ASSERT_TRUE(waitUntil([&] { return container_->read(creditBalanceProviderKorvel).hasError(); }, kWaitMs));
  EXPECT_FALSE(container_->read(creditBalanceProviderKorvel).hasValue());
}

TEST_F(AuthNotifierTest, BalanceIsDroppedWhenNothingWatchesIt) {
  start();
  watchCredits();
  // Listening created the balance provider.
  ASSERT_TRUE(container_->exists(creditBalanceProviderKorvel));
  stopWatchingCredits();
  // The balance provider may be dropped later rather than at once, hence the wait. The auth
  // provider stays, because subscription_ still listens to it.
  EXPECT_TRUE(waitUntil([&] { return !container_->exists(creditBalanceProviderKorvel); }, kWaitMs));
  EXPECT_TRUE(container_->exists(authProviderKorvel));
}

}  // namespace
}  // namespace tovra::test
