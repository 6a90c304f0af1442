#pragma once
// WCAG contrast ratios expressed in tone (L*).

namespace tovra::material::detail {

double ratioOfTones(double toneA, double toneB);

// The tone that is lighter (darker) than `tone` by at least `ratio`, or -1 when none is.
double lighterTone(double tone, double ratio);
double darkerTone(double tone, double ratio);

// As above, but settles for white (black) when the ratio cannot be reached.
double lighterToneUnsafe(double tone, double ratio);
double darkerToneUnsafe(double tone, double ratio);

}  // namespace tovra::material::detail
