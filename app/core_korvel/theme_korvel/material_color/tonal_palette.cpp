#include "app/core_korvel/theme_korvel/material_color/tonal_palette.h"

#include "app/core_korvel/theme_korvel/material_color/hct_solver.h"

namespace tovra::material::detail {

// Always solved from the palette's own hue and chroma, never from a neighbouring
// tone: a light tone that cannot hold the chroma must not pull a darker one down.
uint32_t TonalPalette::tone(double tone) const { return solveToArgb(hue_, chroma_, tone); }

}  // namespace tovra::material::detail
