#pragma once

#include <QString>

#include <array>
#include <optional>

namespace tovra {

// The style of an AI summary; sent by its name.
class SummaryStyleKorvel {
 public:
  // action_items and key_points keep their snake-case names: they go on the wire as such.
  enum Value { bullets, paragraph, action_items, key_points };

  constexpr SummaryStyleKorvel(Value value = bullets) : value_(value) {}
  constexpr operator Value() const { return value_; }

  static std::array<SummaryStyleKorvel, 4> values();
  static std::optional<SummaryStyleKorvel> byName(const QString& name);

  QString name() const;      // "action_items"
  QString toString() const;  // "SummaryStyleKorvel.action_items"

 private:
  Value value_;
};

}  // namespace tovra
