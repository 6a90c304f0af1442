/*
 * Builds a complete Scheme from one seed colour by walking a single table that pairs each role's
 * name, its Scheme field and its DynamicColor accessor. schemeFromSeed turns the seed into HCT,
 * derives the tonal-spot palettes for light or dark, and writes each role's resolved ARGB through
 * the table's member pointer. schemeRoles publishes the same table without the accessors, so the
 * theme layer can walk all roles by name. The table, the Scheme struct and the public role list
 * are kept in the same order and at the same length.
 */
#include "app/core_korvel/theme_korvel/material_color/scheme.h"

#include "app/core_korvel/theme_korvel/material_color/color_utils.h"
#include "app/core_korvel/theme_korvel/material_color/dynamic_color.h"
#include "app/core_korvel/theme_korvel/material_color/hct.h"
#include "app/core_korvel/theme_korvel/material_color/material_dynamic_colors.h"

#include <array>

namespace tovra::material {

namespace {

using detail::DynamicColor;
namespace roles = detail::roles;

// One row of the role table. The name views a string literal, so it stays valid for the whole
// program.
struct RoleEntry {
  std::string_view name;
  uint32_t Scheme::*field;
  const DynamicColor& (*color)();
};

// The rows follow Scheme's declaration order, and schemeRoles hands that order on unchanged. The
// length 49 is also spelled out in scheme.h and must change in step with this table.
constexpr std::array<RoleEntry, 49> kRoles = {{
    {"primary", &Scheme::primary, roles::primary},
    {"onPrimary", &Scheme::onPrimary, roles::onPrimary},
    {"primaryContainer", &Scheme::primaryContainer, roles::primaryContainer},
    {"onPrimaryContainer", &Scheme::onPrimaryContainer, roles::onPrimaryContainer},
    {"secondary", &Scheme::secondary, roles::secondary},
    {"onSecondary", &Scheme::onSecondary, roles::onSecondary},
    {"secondaryContainer", &Scheme::secondaryContainer, roles::secondaryContainer},
    {"onSecondaryContainer", &Scheme::onSecondaryContainer, roles::onSecondaryContainer},
    {"tertiary", &Scheme::tertiary, roles::tertiary},
    {"onTertiary", &Scheme::onTertiary, roles::onTertiary},
    {"tertiaryContainer", &Scheme::tertiaryContainer, roles::tertiaryContainer},
    {"onTertiaryContainer", &Scheme::onTertiaryContainer, roles::onTertiaryContainer},
    {"error", &Scheme::error, roles::error},
    {"onError", &Scheme::onError, roles::onError},
    {"errorContainer", &Scheme::errorContainer, roles::errorContainer},
    {"onErrorContainer", &Scheme::onErrorContainer, roles::onErrorContainer},
    {"background", &Scheme::background, roles::background},
    {"onBackground", &Scheme::onBackground, roles::onBackground},
    {"surface", &Scheme::surface, roles::surface},
    {"onSurface", &Scheme::onSurface, roles::onSurface},
    {"surfaceVariant", &Scheme::surfaceVariant, roles::surfaceVariant},
    {"onSurfaceVariant", &Scheme::onSurfaceVariant, roles::onSurfaceVariant},
    {"outline", &Scheme::outline, roles::outline},
    {"outlineVariant", &Scheme::outlineVariant, roles::outlineVariant},
    {"shadow", &Scheme::shadow, roles::shadow},
    {"scrim", &Scheme::scrim, roles::scrim},
    {"inverseSurface", &Scheme::inverseSurface, roles::inverseSurface},
    {"inverseOnSurface", &Scheme::inverseOnSurface, roles::inverseOnSurface},
    {"inversePrimary", &Scheme::inversePrimary, roles::inversePrimary},
    {"surfaceDim", &Scheme::surfaceDim, roles::surfaceDim},
    {"surfaceBright", &Scheme::surfaceBright, roles::surfaceBright},
    {"surfaceContainerLowest", &Scheme::surfaceContainerLowest, roles::surfaceContainerLowest},
    {"surfaceContainerLow", &Scheme::surfaceContainerLow, roles::surfaceContainerLow},
    {"surfaceContainer", &Scheme::surfaceContainer, roles::surfaceContainer},
    {"surfaceContainerHigh", &Scheme::surfaceContainerHigh, roles::surfaceContainerHigh},
    {"surfaceContainerHighest", &Scheme::surfaceContainerHighest, roles::surfaceContainerHighest},
    {"surfaceTint", &Scheme::surfaceTint, roles::surfaceTint},
    {"primaryFixed", &Scheme::primaryFixed, roles::primaryFixed},
    {"primaryFixedDim", &Scheme::primaryFixedDim, roles::primaryFixedDim},
    {"onPrimaryFixed", &Scheme::onPrimaryFixed, roles::onPrimaryFixed},
    {"onPrimaryFixedVariant", &Scheme::onPrimaryFixedVariant, roles::onPrimaryFixedVariant},
    {"secondaryFixed", &Scheme::secondaryFixed, roles::secondaryFixed},
    {"secondaryFixedDim", &Scheme::secondaryFixedDim, roles::secondaryFixedDim},
    {"onSecondaryFixed", &Scheme::onSecondaryFixed, roles::onSecondaryFixed},
    {"onSecondaryFixedVariant", &Scheme::onSecondaryFixedVariant, roles::onSecondaryFixedVariant},
    {"tertiaryFixed", &Scheme::tertiaryFixed, roles::tertiaryFixed},
    {"tertiaryFixedDim", &Scheme::tertiaryFixedDim, roles::tertiaryFixedDim},
    {"onTertiaryFixed", &Scheme::onTertiaryFixed, roles::onTertiaryFixed},
    {"onTertiaryFixedVariant", &Scheme::onTertiaryFixedVariant, roles::onTertiaryFixedVariant},
}};

// Every Scheme field is a uint32_t, so this ties the number of fields to the number of rows.
// Adding a field without adding a 50th row stops the build. The check counts rows only; it does
// not look at which field each row names.
static_assert(sizeof(Scheme) == kRoles.size() * sizeof(uint32_t), "every Scheme field needs a role entry");

// Tonal spot: a calm primary of the seed's hue, a greyer secondary, a tertiary a
// sixth of the way round the hue circle, and near-grey neutrals tinted by the seed.
detail::SchemeContext tonalSpot(const Hct& source, bool dark) {
  // Designated initializers must follow SchemeContext's declaration order. A contrast level of 0
  // is standard contrast, and the error palette does not depend on the seed. The tertiary hue is
  // passed through sanitizeDegrees, since a seed hue of 330 would give 390 before wrapping.
  return detail::SchemeContext{
      .dark = dark,
      .contrastLevel = 0.0,
      .primary = {source.hue, 36.0},
      .secondary = {source.hue, 16.0},
      .tertiary = {detail::sanitizeDegrees(source.hue + 60.0), 24.0},
      .neutral = {source.hue, 6.0},
      .neutralVariant = {source.hue, 8.0},
      .error = {25.0, 84.0},
  };
}

}  // namespace

Scheme schemeFromSeed(uint32_t seedArgb, bool dark) {
  // The seed is converted to HCT only once, and every role then reads the same context.
  const detail::SchemeContext context = tonalSpot(hctFromArgb(seedArgb), dark);
  Scheme scheme;
  // The member pointer decides where each colour lands, so a row's position in the table does not
  // affect which field it fills.
  for (const RoleEntry& role : kRoles) {
    scheme.*role.field = role.color().argbIn(context);
  }
  return scheme;
}

const std::array<SchemeRole, 49>& schemeRoles() {
  // Built once at compile time from kRoles by index, keeping each name and field and dropping the
  // accessor. The returned reference points to this static and stays valid for the life of the
  // program.
  static constexpr std::array<SchemeRole, 49> kPublic = [] {
    std::array<SchemeRole, 49> result{};
    for (size_t i = 0; i < kRoles.size(); ++i) {
      result[i] = {kRoles[i].name, kRoles[i].field};
    }
    return result;
  }();
  return kPublic;
}

}  // namespace tovra::material
