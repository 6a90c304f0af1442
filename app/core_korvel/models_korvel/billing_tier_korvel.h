#pragma once

#include <QString>

#include <array>
#include <optional>

namespace tovra::billing {

// The plan as the billing records carry it: matched by value name, no wire strings.
// (The user record has its own tovra::SubscriptionTierKorvel.)
class SubscriptionTierKorvel {
 public:
  enum Value { free, pro, team, byok };

  constexpr SubscriptionTierKorvel(Value value = free) : value_(value) {}
  constexpr operator Value() const { return value_; }

  static std::array<SubscriptionTierKorvel, 4> values();
  // The value named exactly `name`, if any.
  static std::optional<SubscriptionTierKorvel> byName(const QString& name);

  QString name() const;      // "pro"
  QString toString() const;  // "SubscriptionTierKorvel.pro"

 private:
  Value value_;
};

}  // namespace tovra::billing
