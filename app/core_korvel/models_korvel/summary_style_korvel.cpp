#include "app/core_korvel/models_korvel/summary_style_korvel.h"

namespace tovra {

std::array<SummaryStyleKorvel, 4> SummaryStyleKorvel::values() {
  return {bullets, paragraph, action_items, key_points};
}

std::optional<SummaryStyleKorvel> SummaryStyleKorvel::byName(const QString& name) {
  for (SummaryStyleKorvel style : values())
    if (style.name() == name) return style;
  return std::nullopt;
}

QString SummaryStyleKorvel::name() const {
  switch (value_) {
    case paragraph:
      return QStringLiteral("paragraph");
    case action_items:
      return QStringLiteral("action_items");
    case key_points:
      return QStringLiteral("key_points");
    case bullets:
      break;
  }
  return QStringLiteral("bullets");
}

QString SummaryStyleKorvel::toString() const { return QStringLiteral("SummaryStyleKorvel.") + name(); }

}  // namespace tovra
