#pragma once
// What every rendered-screen fixture shares: the application harness (see app_harness.h)
// and the questions a test asks of the window: whether an item is shown to the user,
// and whether the navigator has come to rest.

#include "tests/support/app_harness.h"

#include <QQuickItem>

#include <gtest/gtest.h>

#include <memory>

#include <algorithm>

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

  // Scrolls every list that holds the item so that it comes into view.
  static void scrollIntoView(QQuickItem* target) {
    for (QQuickItem* p = target ? target->parentItem() : nullptr; p; p = p->parentItem()) {
      if (!p->inherits("QQuickFlickable")) continue;
      auto* content = p->property("contentItem").value<QQuickItem*>();
      const qreal y = target->mapToItem(content, QPointF(0, 0)).y();
      const qreal most = std::max(0.0, p->property("contentHeight").toReal() - p->height());
      p->setProperty("contentY", std::clamp(y - 120, 0.0, most));
    }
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
