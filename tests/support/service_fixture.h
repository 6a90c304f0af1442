#pragma once
// The web service on loopback and an in-memory token store, put into a provider scope in
// place of the real service address and the desktop keyring. The service answers by
// method and path, the same answer until told otherwise (answers enqueued on the server
// for one request come first), and 404 to anything it was not told.
//
//   ServiceFixture service({{"GET", kCreditsPath, creditsAnswer(42, "pro", 100)}});
//   ProviderContainer scope(service.overrides());
//   service.signIn();  // a stored sign-in that the authentication check finds valid

#include "app/core_korvel/api_korvel/memory_secure_store_korvel.h"
#include "app/core_korvel/providers_korvel/providers_korvel.h"
#include "support/loopback_http_server.h"

#include <QJsonObject>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace tovra::test {

inline const QString kLoginPath = QStringLiteral("/api-korvel/auth-korvel/login");
inline const QString kRegisterPath = QStringLiteral("/api-korvel/auth-korvel/register");
inline const QString kLogoutPath = QStringLiteral("/api-korvel/auth-korvel/logout");
inline const QString kRefreshPath = QStringLiteral("/api-korvel/auth-korvel/refresh");
inline const QString kMePath = QStringLiteral("/api-korvel/users-korvel/me");
inline const QString kCreditsPath = QStringLiteral("/api-korvel/transcription-korvel/credits");
inline const QString kCloudPath = QStringLiteral("/api-korvel/transcription-korvel/cloud");
inline const QString kByokPath = QStringLiteral("/api-korvel/transcription-korvel/byok");
inline const QString kSyncPath = QStringLiteral("/api-korvel/transcription-korvel/sync");

// {"successKorvel": true, "creditsKorvel": {...}}
inline LoopbackResponse creditsAnswer(qint64 balance, const QString& tier, qint64 allowance) {
  return answers::success({{"creditsKorvel", QJsonObject{{"balanceKorvel", balance},
                                                         {"tierKorvel", tier},
                                                         {"monthlyAllowanceKorvel", allowance}}}});
}

// {"successKorvel": true, "userKorvel": {...}}
inline LoopbackResponse meAnswer(const QJsonObject& user = answers::user()) {
  return answers::success({{"userKorvel", user}});
}

class ServiceFixture {
 public:
  struct Route {
    QByteArray method;
    QString path;
    LoopbackResponse response;
  };

  explicit ServiceFixture(std::vector<Route> routes = {})
      : store(std::make_shared<MemorySecureStoreKorvel>()) {
    for (Route& route : routes) answer(route.method, route.path, std::move(route.response));
    server.setHandler([this](const LoopbackRequest& request) {
      std::lock_guard lock(mutex_);
      const auto it = routes_.find({request.method, request.path});
      if (it != routes_.end()) return it->second;
      return answers::failure(404, QStringLiteral("Not found"));
    });
  }

  void answer(const QByteArray& method, const QString& path, LoopbackResponse response) {
    std::lock_guard lock(mutex_);
    routes_.insert_or_assign(std::make_pair(method, path), std::move(response));
  }

  std::vector<providers::Override> overrides() const {
    return {app::secureStoreProviderKorvel.overrideWithValue(std::shared_ptr<SecureStoreKorvel>(store)),
            app::apiBaseUrlProviderKorvel.overrideWithValue(server.baseUrl())};
  }

  void storeTokens(const std::optional<QString>& access, const std::optional<QString>& refresh) {
    store->setValue(SecureStoreKorvel::accessTokenKey, access);
    store->setValue(SecureStoreKorvel::refreshTokenKey, refresh);
  }
  std::optional<QString> accessToken() const { return store->value(SecureStoreKorvel::accessTokenKey); }
  std::optional<QString> refreshToken() const { return store->value(SecureStoreKorvel::refreshTokenKey); }

  // The stored sign-in that the authentication check finds valid.
  void signIn() {
    storeTokens(QStringLiteral("access-1"), QStringLiteral("refresh-1"));
    answer("GET", kMePath, meAnswer());
  }

  // {"successKorvel": true, "transcriptKorvel": {...}} with this text.
  static LoopbackResponse transcript(const QString& text) {
    return answers::success(
        {{"transcriptKorvel",
          QJsonObject{{"transcriptIdKorvel", "t-1"}, {"titleKorvel", "Recording"}, {"textKorvel", text}}}});
  }

  // Requests that reached the service for this path.
  int count(const QString& path) const {
    int n = 0;
    for (const auto& r : server.requests()) n += r.path == path ? 1 : 0;
    return n;
  }
  std::vector<LoopbackRequest> requestsTo(const QString& path) const {
    std::vector<LoopbackRequest> out;
    for (const auto& r : server.requests()) {
      if (r.path == path) out.push_back(r);
    }
    return out;
  }

 private:
  std::mutex mutex_;
  std::map<std::pair<QByteArray, QString>, LoopbackResponse> routes_;

 public:
  LoopbackHttpServer server;
  std::shared_ptr<MemorySecureStoreKorvel> store;
};

}  // namespace tovra::test
