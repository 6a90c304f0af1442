// Where the first window goes: the main interface file's size on screens of every size
// and scale, shrunk to the screen's free area, never below the smallest size, and wholly
// on it with room for a title bar; and where a framed window is moved once its real frame
// is known.
#include "platform/embedder/window_description.h"

#include <gtest/gtest.h>

#include <QtMath>

#include <ostream>

inline void PrintTo(const QRect& r, std::ostream* os) {
  *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

namespace tovra::embedder {
namespace {

WindowDescription mainWindow() {
  const auto description = WindowDescription::load(QStringLiteral(TOVRA_MAIN_WINDOW_FILE));
  EXPECT_TRUE(description.has_value());
  return description.value_or(WindowDescription{});
}

// A screen's free area in device pixels as Qt gives it at a scale: in logical pixels,
// its size rounded.
QRect logical(const QRect& devicePixels, qreal scale) {
  return {QPoint(qRound(devicePixels.x() / scale), qRound(devicePixels.y() / scale)),
          QSize(qRound(devicePixels.width() / scale), qRound(devicePixels.height() / scale))};
}

TEST(WindowPlacement, TheFirstWindowFitsTheScreensFreeArea) {
  const WindowDescription description = mainWindow();
  ASSERT_EQ(QSize(description.width, description.height), QSize(1100, 780));
  ASSERT_EQ(QSize(description.minimumWidth, description.minimumHeight), QSize(480, 280));
  struct Case {
    const char* what;
    QRect available;  // device pixels
    qreal scale;
    QRect expected;  // logical pixels
  };
  const Case cases[] = {
      {"1920 x 1080 at 1: the described size, centred", {0, 0, 1920, 1080}, 1.0, {410, 150, 1100, 780}},
      {"1366 x 768 at 1.5: shrunk to the free area below a title bar",
       {0, 0, 1366, 768},
       1.5,
       {8, 40, 895, 464}},
      {"1024 x 640 at 2: the smallest height, the title bar on the screen",
       {0, 0, 1024, 640},
       2.0,
       {8, 40, 496, 280}},
      {"1024 x 640 at 1: shrunk, Settings and New Note on the screen",
       {0, 0, 1024, 640},
       1.0,
       {8, 40, 1008, 592}},
      {"a screen smaller than the smallest window: its top left on the screen",
       {0, 0, 800, 480},
       2.0,
       {8, 40, 480, 280}},
      {"a panel along the top: below it", {0, 32, 1366, 736}, 1.0, {133, 72, 1100, 688}},
      {"a second screen right of the first: centred on it",
       {1920, 0, 1280, 1024},
       1.0,
       {2010, 122, 1100, 780}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QRect available = logical(c.available, c.scale);
    const QRect placed = description.placeOn(available);
    EXPECT_EQ(placed, c.expected);
    EXPECT_GE(placed.width(), description.minimumWidth);
    EXPECT_GE(placed.height(), description.minimumHeight);
    // The title bar's room above the window is on the screen, whatever else is not.
    EXPECT_TRUE(available.contains(placed.topLeft() - QPoint(kFrameAllowance.left(), kFrameAllowance.top())));
    const bool fits =
        available.width() >= description.minimumWidth + kFrameAllowance.left() + kFrameAllowance.right() &&
        available.height() >= description.minimumHeight + kFrameAllowance.top() + kFrameAllowance.bottom();
    if (fits) {
      EXPECT_TRUE(available.contains(placed.marginsAdded(kFrameAllowance)));
    }
  }
}

TEST(WindowPlacement, AFramedWindowIsMovedAndShrunkOntoTheFreeArea) {
  const QSize smallest(480, 280);
  const QRect screen(0, 0, 1366, 768);
  struct Case {
    const char* what;
    QRect window;
    QMargins frame;
    QRect available;
    QRect expected;
  };
  const Case cases[] = {
      {"already on the area", {100, 100, 800, 500}, {1, 24, 1, 1}, screen, {100, 100, 800, 500}},
      {"a title bar above the top edge", {100, 10, 800, 500}, {1, 24, 1, 1}, screen, {100, 24, 800, 500}},
      {"past the right and bottom edges", {900, 600, 800, 500}, {4, 30, 4, 4}, screen, {562, 264, 800, 500}},
      {"larger than the area: shrunk", {-140, -181, 1650, 1170}, {1, 24, 1, 1}, screen, {1, 24, 1364, 743}},
      {"a frame taller than the allowance", {8, 40, 1350, 720}, {2, 60, 2, 2}, screen, {8, 60, 1350, 706}},
      {"an area smaller than the smallest window",
       {0, 0, 600, 400},
       {1, 24, 1, 1},
       {0, 0, 400, 240},
       {1, 24, 480, 280}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(fitFramedWindow(c.window, c.frame, c.available, smallest), c.expected);
  }
}

}  // namespace
}  // namespace tovra::embedder
