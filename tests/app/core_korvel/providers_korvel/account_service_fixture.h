#pragma once
// The web service on loopback and an in-memory token store, put into a provider scope
// in place of the real service address and the desktop keyring.

#include "app/core_korvel/api_korvel/memory_secure_store_korvel.h"
#include "app/core_korvel/providers_korvel/providers_korvel.h"
#include "support/loopback_http_server.h"

#include <QJsonObject>

#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace tovra::test {

inline const QString kLoginPath = QStringLiteral("/api-korvel/auth-korvel/login");
inline const QString kRegisterPath = QStringLiteral("/api-korvel/auth-korvel/register");
inline const QString kLogoutPath = QStringLiteral("/api-korvel/auth-korvel/logout");
inline const QString kRefreshPath = QStringLiteral("/api-korvel/auth-korvel/refresh");
inline const QString kMePath = QStringLiteral("/api-korvel/users-korvel/me");
inline const QString kCreditsPath = QStringLiteral("/api-korvel/transcription-korvel/credits");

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

class AccountService {
 public:
  AccountService() : store(std::make_shared<MemorySecureStoreKorvel>()) {
    server.setHandler([this](const LoopbackRequest& request) {
      std::lock_guard lock(mutex_);
      auto it = routes_.find({request.method, request.path});
      if (it != routes_.end()) return it->second;
      return answers::failure(404, QStringLiteral("Not found"));
    });
    answer("POST", kLogoutPath, answers::success());
  }

  // Answers every request for method and path like this until told otherwise (answers
  // enqueued on the server for one request come first).
  void answer(const QByteArray& method, const QString& path, LoopbackResponse response) {
    std::lock_guard lock(mutex_);
    routes_.insert_or_assign({method, path}, std::move(response));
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
