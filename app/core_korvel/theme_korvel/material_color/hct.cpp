/*
 * Converts ARGB to HCT, taking hue and chroma from CAM16 and tone from L*. The reverse goes back
 * through the solver, which keeps hue and tone.
 */
#include "app/core_korvel/theme_korvel/material_color/hct.h"

#include "app/core_korvel/theme_korvel/material_color/cam16.h"
#include "app/core_korvel/theme_korvel/material_color/color_utils.h"
#include "app/core_korvel/theme_korvel/material_color/hct_solver.h"

namespace tovra::material {

Hct hctFromArgb(uint32_t argb) {
  const detail::Cam16 cam = detail::Cam16::fromArgb(argb);
  return Hct{cam.hue, cam.chroma, detail::lstarFromArgb(argb)};
}

uint32_t argbFromHct(const Hct& hct) { return detail::solveToArgb(hct.hue, hct.chroma, hct.tone); }

}  // namespace tovra::material
