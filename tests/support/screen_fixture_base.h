#pragma once
// What every rendered-screen fixture shares: the application harness (see app_harness.h)
// and the questions a test asks of the window: whether an item is shown to the user,
// and whether the navigator has come to rest.

#include "tests/support/app_harness.h"

#include <QQuickItem>

#include <gtest/gtest.h>

#include <memory>

namespace tovra::test {

class ScreenFixtureBase : public ::testing::Test {
 protected:
  // Visible with every parent, and none of them transparent: what a user can see.
  static bool shown(QQuickItem* item) {
    if (!item) return false;
    for (QQuickItem* i = item; i; i = i->parentItem()) {
      if (!i->isVisible() || i->opacity() <= 0) return false;
    }
    return true;
  }

  // The navigator exists and is not in the middle of a page transition.
  bool navigatorIdle() const {
    if (!harness) return false;
    QQuickItem* nav = findItem(harness->window()->contentItem(), QStringLiteral("navigator"));
    return nav && !nav->property("busy").toBool();
  }

  std::unique_ptr<AppHarness> harness;
};

}  // namespace tovra::test
