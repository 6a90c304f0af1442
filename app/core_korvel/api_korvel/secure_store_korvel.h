#pragma once

#include "platform/async/async.h"

#include <QString>

#include <optional>
#include <stdexcept>

namespace tovra {

// Raised (inside the future) when the store cannot be reached: no keyring service is
// running, or it is locked and cannot be unlocked.
class SecureStoreUnavailableKorvel : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The secure key-value store that holds the sign-in tokens. Nothing else keeps them:
// the web-service client reads the store for every request.
class SecureStoreKorvel {
 public:
  static inline const QString accessTokenKey = QStringLiteral("access_token_korvel");
  static inline const QString refreshTokenKey = QStringLiteral("refresh_token_korvel");

  virtual ~SecureStoreKorvel() = default;

  // The value under `key`; nothing when there is no entry. A store that cannot be
  // reached fails the future with SecureStoreUnavailableKorvel.
  virtual Future<std::optional<QString>> read(const QString& key) = 0;
  // Stores `value` under `key`; an absent value removes the entry.
  virtual Future<void> write(const QString& key, const std::optional<QString>& value) = 0;
  // Removes the entry; removing one that does not exist succeeds.
  virtual Future<void> remove(const QString& key) = 0;
};

}  // namespace tovra
