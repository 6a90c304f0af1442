#pragma once

#include "app/core_korvel/models_korvel/subscription_tier_korvel.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace tovra {

// The signed-in user.
class UserKorvel {
 public:
  UserKorvel(QString email, std::optional<QString> displayName, std::optional<QString> avatarUrl,
             SubscriptionTierKorvel subscriptionTier);

  // Reads a user object; raises JsonFormatErrorKorvel on the first missing required key
  // or wrongly typed value ("userIdKorvel" and "createdAtKorvel" are checked, not kept).
  static UserKorvel fromJsonKorvel(const QVariantMap& json);

  const QString& emailKorvel() const { return email_; }
  const std::optional<QString>& displayNameKorvel() const { return displayName_; }
  const std::optional<QString>& avatarUrlKorvel() const { return avatarUrl_; }
  SubscriptionTierKorvel subscriptionTierKorvel() const { return subscriptionTier_; }

  bool operator==(const UserKorvel&) const = default;

 private:
  QString email_;
  std::optional<QString> displayName_;
  std::optional<QString> avatarUrl_;
  SubscriptionTierKorvel subscriptionTier_;
};

}  // namespace tovra
