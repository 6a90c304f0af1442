#pragma once
// What every rendered-screen fixture shares: the application harness (see app_harness.h)
// and the questions a test asks of the window: whether an item is shown to the user,
// whether the navigator has come to rest, and the window's picture once it has settled.

#include "tests/support/app_harness.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>
#include <QSGRendererInterface>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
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

  // The popup (sheet, dialog, drop-down list) that holds the item has finished opening;
  // true for an item on no popup.
  static bool popupOpened(QQuickItem* inside) {
    for (QQuickItem* i = inside; i; i = i->parentItem()) {
      if (!i->inherits("QQuickPopupItem")) continue;
      QObject* popup = i->parent();
      return popup && popup->property("opened").toBool();
    }
    return inside != nullptr;
  }

  // No popup is open or still closing in the window.
  bool popupsClosed() const {
    for (QQuickItem* i : visualItems(harness->window()->contentItem())) {
      if (i->inherits("QQuickPopupItem") && i->isVisible()) return false;
    }
    return true;
  }

  // The item of the tooltip open in the window (its popup's item), or null.
  QQuickItem* openedTooltip() const {
    for (QQuickItem* i : visualItems(harness->window()->contentItem())) {
      QObject* popup = i->inherits("QQuickPopupItem") ? i->parent() : nullptr;
      if (popup && popup->inherits("QQuickToolTip") && popup->property("opened").toBool()) return i;
    }
    return nullptr;
  }

  // Rests the pointer on the item's centre, coming from elsewhere: a move to where the
  // pointer already is brings no hover.
  void restPointerOn(QQuickItem* target) {
    QTest::mouseMove(harness->window(), QPoint(4, harness->window()->height() - 4));
    QTest::mouseMove(harness->window(),
                     target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
  }

  // The navigator exists and is not in the middle of a page transition.
  bool navigatorIdle() const {
    if (!harness) return false;
    QQuickItem* nav = findItem(harness->window()->contentItem(), QStringLiteral("navigator"));
    return nav && !nav->property("busy").toBool();
  }

  // The window's picture once it has come to rest (AppHarness::settledGrab), kept as
  // <name>.png in $TOVRA_SCREENSHOT_DIR, else ./screenshots, for review. A picture that
  // never comes to rest fails the test, and the last one grabbed is kept to show why.
  QImage keptPicture(const QString& name) {
    const QString refusal = pictureRefusal();
    if (!refusal.isEmpty()) {
      ADD_FAILURE() << name.toStdString() << ": " << refusal.toStdString();
      return QImage();
    }
    QImage last;
    const QImage settled = harness->settledGrab(700, 20000, &last);
    EXPECT_FALSE(settled.isNull()) << name.toStdString() << ": the picture never came to rest";
    const QString dir = qEnvironmentVariableIsSet("TOVRA_SCREENSHOT_DIR")
                            ? qEnvironmentVariable("TOVRA_SCREENSHOT_DIR")
                            : QDir::currentPath() + "/screenshots";
    QDir().mkpath(dir);
    last.save(QStringLiteral("%1/%2.png").arg(dir, name));
    return settled;
  }

  // Why the window's pictures are not what a person sees, or empty when they are. Only
  // the X display with the OpenGL scene graph draws as the application does for its
  // users; the software renderer that other platforms fall back to leaves parts out (a
  // switch's thumb), so a picture from it would pass or fail for the wrong reasons.
  QString pictureRefusal() const {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
      return QStringLiteral(
                 "pixel tests run only on an X display (QT_QPA_PLATFORM=xcb, e.g. Xvfb); "
                 "this run uses the \"%1\" platform")
          .arg(QGuiApplication::platformName());
    }
    QSGRendererInterface* renderer = harness ? harness->window()->rendererInterface() : nullptr;
    if (renderer && renderer->graphicsApi() == QSGRendererInterface::Software) {
      return QStringLiteral(
          "pixel tests need the OpenGL scene graph; this run uses the software "
          "renderer (unset QT_QUICK_BACKEND)");
    }
    return QString();
  }

  std::unique_ptr<AppHarness> harness;
};

}  // namespace tovra::test
