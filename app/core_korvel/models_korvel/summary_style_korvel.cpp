/*
 * Maps each summary style to the name sent on the wire through one constant word table. byName
 * gives no value for text that names no style, with no fallback to a default.
 */
#include "app/core_korvel/models_korvel/summary_style_korvel.h"

#include "app/core_korvel/models_korvel/word_table_korvel.h"

namespace tovra {

namespace {
using Style = SummaryStyleKorvel;
constexpr WordTableKorvel<Style, 4> kNames({{
    {Style::bullets, "bullets"},
    {Style::paragraph, "paragraph"},
    {Style::action_items, "action_items"},
    {Style::key_points, "key_points"},
}});
}  // namespace

std::array<SummaryStyleKorvel, 4> SummaryStyleKorvel::values() { return kNames.values(); }

std::optional<SummaryStyleKorvel> SummaryStyleKorvel::byName(const QString& name) {
  return kNames.valueOf(name);
}

// Uses the same table that byName searches.
QString SummaryStyleKorvel::name() const { return kNames.wordOf(*this); }

QString SummaryStyleKorvel::toString() const { return QStringLiteral("SummaryStyleKorvel.") + name(); }

}  // namespace tovra
