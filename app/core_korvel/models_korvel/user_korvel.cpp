/*
 * Reads a user from a decoded JSON map through the json helpers, checking every required key, and
 * keeps only the email, display name, avatar address and tier.
 */
#include "app/core_korvel/models_korvel/user_korvel.h"

#include "app/core_korvel/models_korvel/json_korvel.h"

namespace tovra {

UserKorvel::UserKorvel(QString email, std::optional<QString> displayName, std::optional<QString> avatarUrl,
                       SubscriptionTierKorvel subscriptionTier)
    : email_(std::move(email)),
      displayName_(std::move(displayName)),
      avatarUrl_(std::move(avatarUrl)),
      subscriptionTier_(subscriptionTier) {}

UserKorvel UserKorvel::fromJsonKorvel(const QVariantMap& json) {
  // The id is read only so that a missing or wrongly typed id still raises; its value is dropped,
  // as is the creation time on the later line.
  json::requiredText(json, QStringLiteral("userIdKorvel"));
  QString email = json::requiredText(json, QStringLiteral("emailKorvel"));
  auto displayName = json::optionalText(json, QStringLiteral("displayNameKorvel"));
  auto avatarUrl = json::optionalText(json, QStringLiteral("avatarUrlKorvel"));
  // An absent tier key counts as the word "free"; whatever word results is then turned into a tier
  // by SubscriptionTierKorvel::fromStringKorvel.
  const QString tier = json::optionalText(json, QStringLiteral("subscriptionTierKorvel")).value_or("free");
  json::requiredDateTime(json, QStringLiteral("createdAtKorvel"));
  return UserKorvel(std::move(email), std::move(displayName), std::move(avatarUrl),
                    SubscriptionTierKorvel::fromStringKorvel(tier));
}

}  // namespace tovra
