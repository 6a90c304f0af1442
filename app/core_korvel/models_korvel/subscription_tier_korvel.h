#pragma once

#include <QString>

#include <array>

namespace tovra {

// The plan of the signed-in user, as the user record carries it. Each value has a
// wire string ("free", "pro", "team", "byok"). The billing records use a second
// enumeration of the same name, billing::SubscriptionTierKorvel.
class SubscriptionTierKorvel {
 public:
  enum Value { freeKorvel, proKorvel, teamKorvel, byokKorvel };

  constexpr SubscriptionTierKorvel(Value value = freeKorvel) : value_(value) {}
  constexpr operator Value() const { return value_; }

  static std::array<SubscriptionTierKorvel, 4> values();
  // The value whose wire string equals `text` exactly, else freeKorvel.
  static SubscriptionTierKorvel fromStringKorvel(const QString& text);

  QString wireStringKorvel() const;
  QString name() const;      // "proKorvel"
  QString toString() const;  // "SubscriptionTierKorvel.proKorvel"

 private:
  Value value_;
};

}  // namespace tovra
