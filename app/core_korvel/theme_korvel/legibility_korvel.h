#pragma once
// How legible one colour is over another, by the WCAG 2 contrast ratio, and the least
// change that makes a colour legible where a fixed colour of the design is not.

#include <QColor>

namespace tovra::app {

// The contrast a reader needs: body text 4.5:1; large text (24 px, or 18.66 px bold)
// and icons, bars and other graphics that carry meaning 3:1.
enum class LegibilityKorvel { text, largeText, graphic };

double minimumRatioKorvel(LegibilityKorvel kind);

// top drawn over bottom by its opacity; the result has bottom's opacity.
QColor compositeKorvel(const QColor& top, const QColor& bottom);

// The WCAG contrast ratio of two opaque colours, 1 to 21.
double contrastRatioKorvel(const QColor& a, const QColor& b);

// The contrast foreground (which may be translucent) has over an opaque background.
double contrastOverKorvel(const QColor& foreground, const QColor& background);

// foreground itself where it already has the contrast over background; otherwise the
// same hue, chroma and opacity at the nearest tone that has it (black or white at the
// same opacity when no tone does).
QColor legibleOverKorvel(const QColor& foreground, const QColor& background, LegibilityKorvel kind);

}  // namespace tovra::app
