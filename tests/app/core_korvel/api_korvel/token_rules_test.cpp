// The bearer token, the one refresh and the one retry on 401, and the stored tokens.

#include "api_test_support.h"

#include <QJsonArray>

namespace tovra::test {
namespace {

const QByteArray kRefreshPath = "/api-korvel/auth-korvel/refresh";

using TokenTest = ApiClientTest;

// Which requests carry the bearer token when one is stored.
TEST_F(TokenTest, BearerGoesOnEveryRequestButSignInRegistrationAndRefresh) {
  struct Case {
    const char* name;
    std::function<void(ApiClientKorvel&)> call;
    bool bearer;
  };
  const std::vector<Case> cases = {
      {"login", [](ApiClientKorvel& c) { endingOf(c.loginKorvel("a@b.c", "pw")); }, false},
      {"register", [](ApiClientKorvel& c) { endingOf(c.registerKorvel("a@b.c", "pw")); }, false},
      {"password reset", [](ApiClientKorvel& c) { endingOf(c.requestPasswordResetKorvel("a@b.c")); }, true},
      {"current user", [](ApiClientKorvel& c) { endingOf(c.getCurrentUserKorvel()); }, true},
      {"credits", [](ApiClientKorvel& c) { endingOf(c.getCreditBalanceKorvel()); }, true},
      {"transcripts", [](ApiClientKorvel& c) { endingOf(c.getTranscriptsKorvel(0)); }, true},
      {"delete", [](ApiClientKorvel& c) { endingOf(c.deleteTranscriptKorvel("t")); }, true},
      {"summary", [](ApiClientKorvel& c) { endingOf(c.summarizeKorvel(SummaryStyleKorvel::paragraph, "t")); },
       true},
  };
  server->setHandler([](const LoopbackRequest&) { return answers::refusal(200); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    storeTokens("tok-1", "ref-1");
    server->clearRequests();
    c.call(*client);
    ASSERT_EQ(server->requestCount(), 1);
    if (c.bearer) {
      EXPECT_EQ(server->lastRequest().header("Authorization"), "Bearer tok-1");
    } else {
      EXPECT_FALSE(server->lastRequest().hasHeader("Authorization"));
    }
  }

  // Sign-out too, while a token is stored.
  storeTokens("tok-1", "ref-1");
  server->clearRequests();
  valueOf(client->logoutKorvel());
  ASSERT_EQ(server->requestCount(), 1);
  EXPECT_EQ(server->lastRequest().rawPath, "/api-korvel/auth-korvel/logout");
  EXPECT_EQ(server->lastRequest().header("Authorization"), "Bearer tok-1");
}

TEST_F(TokenTest, WithoutStoredTokenNoRequestCarriesAuthorization) {
  server->setHandler([](const LoopbackRequest&) { return answers::refusal(200); });
  endingOf(client->getCurrentUserKorvel());
  endingOf(client->requestPasswordResetKorvel("a@b.c"));
  valueOf(client->logoutKorvel());
  ASSERT_EQ(server->requestCount(), 3);
  for (const auto& request : server->requests())
    EXPECT_FALSE(request.hasHeader("Authorization")) << request.target.toStdString();
}

TEST_F(TokenTest, TokenIsReadAfreshForEachRequest) {
  server->setHandler([](const LoopbackRequest&) { return answers::refusal(200); });
  store->setValue(SecureStoreKorvel::accessTokenKey, QString("first"));
  endingOf(client->getCurrentUserKorvel());
  store->setValue(SecureStoreKorvel::accessTokenKey, QString("second"));
  endingOf(client->getCurrentUserKorvel());
  store->setValue(SecureStoreKorvel::accessTokenKey, std::nullopt);
  endingOf(client->getCurrentUserKorvel());
  ASSERT_EQ(server->requestCount(), 3);
  EXPECT_EQ(server->request(0).header("Authorization"), "Bearer first");
  EXPECT_EQ(server->request(1).header("Authorization"), "Bearer second");
  EXPECT_FALSE(server->request(2).hasHeader("Authorization"));
}

TEST_F(TokenTest, IsLoggedInFollowsTheStoredAccessToken) {
  EXPECT_FALSE(valueOf(client->isLoggedInKorvel()));
  storeTokens(std::nullopt, "only-refresh");
  EXPECT_FALSE(valueOf(client->isLoggedInKorvel()));
  storeTokens("a", std::nullopt);
  EXPECT_TRUE(valueOf(client->isLoggedInKorvel()));
  EXPECT_EQ(server->requestCount(), 0);
}

TEST_F(TokenTest, RefreshThenRetryRecoversTheCall) {
  storeTokens("old", "ref-1");
  server->enqueue(answers::failure(401, "Token expired"));
  server->enqueue(answers::refreshed("new"));
  server->enqueue(answers::success({{"transcriptsKorvel", QJsonArray{}}}));

  const Ending ending = endingOf(client->getTranscriptsKorvel(40));
  EXPECT_TRUE(ending.success) << ending.errorText.toStdString();

  ASSERT_EQ(server->requestCount(), 3);
  const LoopbackRequest first = server->request(0);
  const LoopbackRequest refresh = server->request(1);
  const LoopbackRequest retry = server->request(2);
  EXPECT_EQ(first.header("Authorization"), "Bearer old");

  EXPECT_EQ(refresh.method, "POST");
  EXPECT_EQ(refresh.rawPath, kRefreshPath);
  EXPECT_EQ(refresh.body, R"({"refreshTokenKorvel":"ref-1"})");
  EXPECT_EQ(refresh.header("Content-Type"), "application/json");
  // The refresh carries an empty Authorization (Qt sends none): never a bearer token.
  EXPECT_EQ(refresh.header("Authorization"), "");

  EXPECT_EQ(retry.method, first.method);
  EXPECT_EQ(retry.target, first.target);
  EXPECT_EQ(retry.body, first.body);
  EXPECT_EQ(retry.header("Authorization"), "Bearer new");

  // Only the access token is replaced.
  EXPECT_EQ(accessToken(), QString("new"));
  EXPECT_EQ(refreshToken(), QString("ref-1"));
  // The next sign-out removes both.
  server->enqueue(answers::success());
  valueOf(client->logoutKorvel());
  EXPECT_FALSE(accessToken().has_value());
  EXPECT_FALSE(refreshToken().has_value());
}

TEST_F(TokenTest, ChallengeHeaderOnTheUnauthorizedAnswerChangesNothing) {
  storeTokens("old", "ref");
  server->enqueue(answers::failure(401, "expired").withHeader("WWW-Authenticate", "Bearer realm=\"tovra\""));
  server->enqueue(answers::refreshed("new"));
  server->enqueue(answers::success({{"userKorvel", answers::user()}}));
  EXPECT_TRUE(endingOf(client->getCurrentUserKorvel()).success);
  ASSERT_EQ(server->requestCount(), 3);
  EXPECT_EQ(server->request(2).header("Authorization"), "Bearer new");
}

TEST_F(TokenTest, RetryResendsTheSameJsonBody) {
  storeTokens("old", "ref-1");
  server->enqueue(answers::failure(401, "expired"));
  server->enqueue(answers::refreshed("new"));
  server->enqueue(answers::success({{"summaryKorvel", "S"}}));
  const Ending ending = endingOf(client->summarizeKorvel(SummaryStyleKorvel::key_points, "Hello"));
  EXPECT_TRUE(ending.success);
  ASSERT_EQ(server->requestCount(), 3);
  EXPECT_EQ(server->request(2).body, R"({"transcriptTextKorvel":"Hello","styleKorvel":"key_points"})");
  EXPECT_EQ(server->request(2).body, server->request(0).body);
}

// A 401 that is not recovered: what is sent, and the text the call gives.
TEST_F(TokenTest, UnrecoveredUnauthorizedGivesTheFirstFailure) {
  struct Case {
    const char* name;
    std::optional<QString> refreshToken;
    LoopbackResponse first;
    std::vector<LoopbackResponse> then;  // answers to the requests that follow
    QList<QByteArray> expectedPaths;     // every request sent, in order
    QString expectedText;
    std::optional<QString> accessAfter;
  };
  const QByteArray me = "/api-korvel/users-korvel/me";
  const std::vector<Case> cases = {
      {"no refresh token, message",
       std::nullopt,
       answers::failure(401, "Session expired"),
       {},
       {me},
       "Session expired",
       QString("old")},
      {"no refresh token, no message",
       std::nullopt,
       answers::htmlPage(401),
       {},
       {me},
       "Network error",
       QString("old")},
      {"refresh answered 401",
       QString("ref"),
       answers::failure(401, "Session expired"),
       {answers::failure(401, "Refresh token revoked")},
       {me, kRefreshPath},
       "Session expired",
       QString("old")},
      {"refresh refused",
       QString("ref"),
       answers::failure(401, "Session expired"),
       {answers::refusal(200)},
       {me, kRefreshPath},
       "Session expired",
       QString("old")},
      {"refresh answered HTML",
       QString("ref"),
       answers::failure(401, "Session expired"),
       {answers::htmlPage(200)},
       {me, kRefreshPath},
       "Session expired",
       QString("old")},
      {"refresh token not text",
       QString("ref"),
       answers::failure(401, "Session expired"),
       {answers::success({{"accessTokenKorvel", 12}})},
       {me, kRefreshPath},
       "Session expired",
       QString("old")},
      {"refresh connection dropped",
       QString("ref"),
       answers::failure(401, "Session expired"),
       {LoopbackResponse::connectionDropped()},
       {},
       "Session expired",
       QString("old")},
      {"retry answered 401",
       QString("ref"),
       answers::failure(401, "Session expired"),
       {answers::refreshed("new"), answers::failure(401, "Still expired")},
       {me, kRefreshPath, me},
       "Session expired",
       QString("new")},
      {"retry answered 500",
       QString("ref"),
       answers::refusal(401),
       {answers::refreshed("new"), answers::failure(500, "Boom")},
       {me, kRefreshPath, me},
       "Network error",
       QString("new")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    storeTokens("old", c.refreshToken);
    server->clearRequests();
    std::vector<LoopbackResponse> script{c.first};
    script.insert(script.end(), c.then.begin(), c.then.end());
    auto remaining = std::make_shared<std::vector<LoopbackResponse>>(script);
    auto mutex = std::make_shared<std::mutex>();
    // Qt may resend a request whose connection dropped, so the last answer repeats.
    server->setHandler([remaining, mutex](const LoopbackRequest&) {
      std::lock_guard lock(*mutex);
      LoopbackResponse next = remaining->front();
      if (remaining->size() > 1) remaining->erase(remaining->begin());
      return next;
    });

    const Ending ending = endingOf(client->getCurrentUserKorvel());
    EXPECT_FALSE(ending.success);
    EXPECT_EQ(ending.errorText, c.expectedText);
    if (!c.expectedPaths.isEmpty()) {
      QList<QByteArray> paths;
      for (const auto& r : server->requests()) paths.append(r.rawPath);
      EXPECT_EQ(paths, c.expectedPaths);
    } else {
      for (const auto& r : server->requests()) {
        EXPECT_TRUE(r.rawPath == me || r.rawPath == kRefreshPath) << r.rawPath.toStdString();
        if (r.rawPath == me) {
          EXPECT_EQ(r.header("Authorization"), "Bearer old");
        }
      }
    }
    EXPECT_EQ(accessToken(), c.accessAfter);
    EXPECT_EQ(refreshToken(), c.refreshToken);
  }
}

TEST_F(TokenTest, RefreshWithoutAccessTokenRemovesItAndRetriesWithoutBearer) {
  storeTokens("old", "ref");
  server->enqueue(answers::failure(401, "expired"));
  server->enqueue(answers::refreshed(""));
  server->enqueue(answers::failure(401, "who are you"));
  const Ending ending = endingOf(client->getCurrentUserKorvel());
  EXPECT_EQ(ending.errorText, "expired");
  ASSERT_EQ(server->requestCount(), 3);
  EXPECT_FALSE(server->request(2).hasHeader("Authorization"));
  EXPECT_FALSE(accessToken().has_value());
  EXPECT_EQ(refreshToken(), QString("ref"));
}

TEST_F(TokenTest, StoreFailureDuringRefreshLeavesTheFirstFailure) {
  storeTokens("old", "ref");
  // The store fails once the first request has gone out.
  auto gate = std::make_shared<LoopbackGate>();
  server->enqueue(answers::failure(401, "expired").heldBy(gate));
  server->setHandler([](const LoopbackRequest&) { return answers::refreshed("new"); });
  auto future = client->getCurrentUserKorvel();
  ASSERT_TRUE(server->waitForRequestCount(1));
  store->setFailing(true);
  gate->open();
  const Ending ending = endingOf(future);
  store->setFailing(false);
  EXPECT_FALSE(ending.raised);
  EXPECT_EQ(ending.errorText, "expired");
  EXPECT_EQ(server->requestCount(), 1) << "no refresh without a readable refresh token";
}

TEST_F(TokenTest, StoreFailureBeforeARequestGivesNetworkErrorWithoutSending) {
  storeTokens("a", "r");
  store->setFailing(true);
  const Ending ending = endingOf(client->getCreditBalanceKorvel());
  EXPECT_FALSE(ending.raised);
  EXPECT_EQ(ending.errorText, "Network error");
  EXPECT_EQ(server->requestCount(), 0);
}

TEST_F(TokenTest, SignInAnsweredUnauthorizedIsRefreshedAndRetriedOnce) {
  storeTokens("old", "ref");
  server->enqueue(answers::failure(401, "Wrong password"));
  server->enqueue(answers::refreshed("new"));
  server->enqueue(answers::failure(401, "Wrong password again"));
  const Ending ending = endingOf(client->loginKorvel("a@b.c", "bad"));
  EXPECT_EQ(ending.errorText, "Wrong password");
  ASSERT_EQ(server->requestCount(), 3);
  EXPECT_EQ(server->request(1).rawPath, kRefreshPath);
  EXPECT_EQ(server->request(2).rawPath, "/api-korvel/auth-korvel/login");
  EXPECT_FALSE(server->request(2).hasHeader("Authorization"));
  EXPECT_EQ(server->request(2).body, server->request(0).body);
}

TEST_F(TokenTest, SignInStoresBothTokensAndAMissingOneIsRemoved) {
  storeTokens("stale-a", "stale-r");
  server->enqueue(answers::signedIn("a1", "r1"));
  EXPECT_TRUE(endingOf(client->loginKorvel("a@b.c", "pw")).success);
  EXPECT_EQ(accessToken(), QString("a1"));
  EXPECT_EQ(refreshToken(), QString("r1"));

  server->enqueue(answers::signedIn("a2", ""));
  EXPECT_TRUE(endingOf(client->registerKorvel("a@b.c", "pw", QString("Ada"))).success);
  EXPECT_EQ(accessToken(), QString("a2"));
  EXPECT_FALSE(refreshToken().has_value());
}

TEST_F(TokenTest, RefusedSignInLeavesTheTokensAlone) {
  storeTokens("a", "r");
  server->enqueue(answers::failure(200, "Account locked"));
  EXPECT_EQ(endingOf(client->loginKorvel("a@b.c", "pw")).errorText, "Account locked");
  EXPECT_EQ(accessToken(), QString("a"));
  EXPECT_EQ(refreshToken(), QString("r"));
}

TEST_F(TokenTest, MalformedUserRaisesAfterBothTokensAreStored) {
  server->enqueue(answers::signedIn("a1", "r1", QJsonObject{{"emailKorvel", "a@b.c"}}));
  const Ending ending = endingOf(client->loginKorvel("a@b.c", "pw"));
  EXPECT_TRUE(ending.raised);
  EXPECT_EQ(accessToken(), QString("a1"));
  EXPECT_EQ(refreshToken(), QString("r1"));
}

TEST_F(TokenTest, SignInWithUnwritableStoreRaises) {
  server->enqueue(answers::signedIn("a1", "r1"));
  // Only writes fail here: the sign-in request reads nothing from the store.
  store->setFailing(true);
  const Ending ending = endingOf(client->loginKorvel("a@b.c", "pw"));
  store->setFailing(false);
  EXPECT_TRUE(ending.raised);
  EXPECT_FALSE(accessToken().has_value());
}

TEST_F(TokenTest, SignOutRemovesBothTokensWhateverTheServiceSays) {
  struct Case {
    const char* name;
    std::function<void(LoopbackHttpServer&)> script;
  };
  const std::vector<Case> cases = {
      {"success", [](LoopbackHttpServer& s) { s.enqueue(answers::success()); }},
      {"error answer", [](LoopbackHttpServer& s) { s.enqueue(answers::failure(500, "down")); }},
      {"HTML page", [](LoopbackHttpServer& s) { s.enqueue(answers::htmlPage(502)); }},
      {"dropped",
       [](LoopbackHttpServer& s) {
         s.setHandler([](const LoopbackRequest&) { return LoopbackResponse::connectionDropped(); });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    storeTokens("a", "r");
    c.script(*server);
    valueOf(client->logoutKorvel());
    EXPECT_FALSE(accessToken().has_value());
    EXPECT_FALSE(refreshToken().has_value());
  }
}

TEST_F(TokenTest, SignOutWithoutNetworkStillRemovesBothTokens) {
  storeTokens("a", "r");
  const QUrl unreachable = server->baseUrl();
  client.reset();
  server.reset();  // nothing listens on that port any more
  ApiClientKorvel offline(unreachable, store);
  valueOf(offline.logoutKorvel());
  EXPECT_FALSE(accessToken().has_value());
  EXPECT_FALSE(refreshToken().has_value());
}

TEST_F(TokenTest, SignOutReportsAStoreThatCannotRemoveTheTokens) {
  storeTokens("a", "r");
  auto gate = std::make_shared<LoopbackGate>();
  server->enqueue(answers::success().heldBy(gate));
  auto future = client->logoutKorvel();
  ASSERT_TRUE(server->waitForRequestCount(1));
  store->setFailing(true);
  gate->open();
  EXPECT_NE(errorOf(future), nullptr);
  store->setFailing(false);
  EXPECT_EQ(accessToken(), QString("a"));
}

}  // namespace
}  // namespace tovra::test
