#pragma once
// What every dialog shares, read from the window's picture: round corners of the
// Material 3 radius on all four sides, a headline title inset as the content is, a width
// within the design's bounds, and the last action inset from the dialog's corner.

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QRect>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace tovra::test {

inline int colourGap(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

inline QRect sceneRectOf(const QQuickItem* i) {
  return i ? i->mapRectToScene(QRectF(0, 0, i->width(), i->height())).toAlignedRect() : QRect();
}

// The frame of the dialog that holds `inside`: the popup's own item.
inline QQuickItem* dialogFrameOf(QQuickItem* inside) {
  for (QQuickItem* i = inside; i; i = i->parentItem()) {
    if (i->inherits("QQuickPopupItem")) return i;
  }
  return nullptr;
}

// The height and left edge of the first glyph drawn in `area` (ink: pixels far from the
// surface colour). Every title starts with a capital without a descender, so its height
// is the type's cap height.
struct FirstGlyph {
  int left = -1;
  int height = 0;
};
inline FirstGlyph firstGlyph(const QImage& picture, const QRect& area, const QColor& surface) {
  auto ink = [&](int x, int y) { return colourGap(picture.pixelColor(x, y), surface) > 150; };
  FirstGlyph glyph;
  int right = -1;
  for (int x = area.left(); x <= area.right() && right < 0; ++x) {
    bool any = false;
    for (int y = area.top(); y <= area.bottom() && !any; ++y) any = ink(x, y);
    if (any && glyph.left < 0) glyph.left = x;
    if (!any && glyph.left >= 0) right = x - 1;
  }
  if (glyph.left < 0) return glyph;
  int top = -1;
  int bottom = -1;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = glyph.left; x <= right; ++x) {
      if (!ink(x, y)) continue;
      if (top < 0) top = y;
      bottom = y;
    }
  }
  glyph.height = top < 0 ? 0 : bottom - top + 1;
  return glyph;
}

struct DialogShape {
  QString what;
  // The item whose dialog is measured.
  QQuickItem* inside = nullptr;
  // Its last action, or null for a dialog without actions.
  QQuickItem* lastAction = nullptr;
  bool titled = true;
  // The width it must have, when the content decides it exactly.
  std::optional<int> width;
};

// Checks the shape of the dialog in the picture; `surface` is the dialog's colour.
inline void expectDialogShape(const QImage& picture, const DialogShape& d, const QColor& surface) {
  const std::string what = d.what.toStdString();
  QQuickItem* frameItem = dialogFrameOf(d.inside);
  ASSERT_NE(frameItem, nullptr) << what << ": not on a dialog";
  const QRect frame = sceneRectOf(frameItem);
  ASSERT_TRUE(picture.rect().contains(frame)) << what << ": the dialog leaves the window";

  // Material 3's 28-pixel radius: 7 pixels in along the corner's diagonal is outside the
  // curve (it would be inside for a radius under 24), 12 in is on the dialog's surface.
  const QPoint corners[] = {frame.topLeft(), frame.topRight(), frame.bottomLeft(), frame.bottomRight()};
  const char* names[] = {"top left", "top right", "bottom left", "bottom right"};
  for (int c = 0; c < 4; ++c) {
    const int dx = c % 2 == 0 ? 1 : -1;
    const int dy = c < 2 ? 1 : -1;
    const QColor outside = picture.pixelColor(corners[c] + QPoint(7 * dx, 7 * dy));
    const QColor inside = picture.pixelColor(corners[c] + QPoint(12 * dx, 12 * dy));
    EXPECT_GT(colourGap(outside, surface), 20) << what << ": the " << names[c] << " corner is not round";
    EXPECT_LT(colourGap(inside, surface), 8) << what << ": the " << names[c] << " corner is cut too deep";
  }

  EXPECT_GE(frame.width(), 280) << what;
  EXPECT_LE(frame.width(), 560) << what;
  if (d.width) {
    EXPECT_NEAR(frame.width(), *d.width, 1) << what;
  }

  if (d.titled) {
    // The dialog's header: the popup item's owner is the dialog.
    QObject* dialog = frameItem->parent();
    QQuickItem* title = dialog ? dialog->property("header").value<QQuickItem*>() : nullptr;
    ASSERT_TRUE(title && title->isVisible()) << what << ": no title";
    // Headline small is 24 pixels: Inter's capitals are 17 to 18 pixels tall in it (a
    // 16-pixel title's are 12).
    // Clear of the round corners, which show what lies under the dialog.
    const FirstGlyph glyph =
        firstGlyph(picture, sceneRectOf(title).intersected(frame.adjusted(12, 8, -12, 0)), surface);
    EXPECT_GE(glyph.height, 16) << what << ": the title's capital is " << glyph.height << " pixels tall";
    EXPECT_LE(glyph.height, 19) << what << ": the title's capital is " << glyph.height << " pixels tall";
    EXPECT_NEAR(glyph.left - frame.left(), 25, 2) << what << ": the title is not inset as the content";
  }
  if (d.lastAction) {
    const QRect action = sceneRectOf(d.lastAction);
    EXPECT_NEAR(frame.right() - action.right(), 24, 1) << what << ": the last action's right inset";
    EXPECT_NEAR(frame.bottom() - action.bottom(), 24, 1) << what << ": the actions' bottom inset";
  }
}

}  // namespace tovra::test
