#pragma once
// Rendered tests of the account screens: the real application views in a window of the
// test process, their provider scope pointed at a web service on loopback and an
// in-memory token store, driven by real mouse and key events.

#include "app/core_korvel/providers_korvel/providers_korvel.h"
#include "tests/app/core_korvel/providers_korvel/account_service_fixture.h"
#include "tests/support/app_harness.h"
#include "tests/support/screen_fixture_base.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

#include <algorithm>
#include <memory>

namespace tovra::test {

inline constexpr int kScreenWaitMs = 20000;

class ScreenTest : public ScreenFixtureBase {
 protected:
  void TearDown() override {
    for (auto& item : created_) delete item.data();
    created_.clear();
    harness.reset();
  }

  // Starts the application; signed in as `user` when given (a stored token that the
  // service accepts), else signed out. Returns once the home screen shows its body.
  void startApp(std::optional<QJsonObject> user = std::nullopt) {
    if (user) {
      service.storeTokens("a1", "r1");
      service.answer("GET", kMePath, meAnswer(*user));
    }
    auto overrides = service.overrides();
    overrides.insert(overrides.end(), extraOverrides.begin(), extraOverrides.end());
    harness = std::make_unique<AppHarness>(std::move(overrides));
    ASSERT_TRUE(harness->start());
    ASSERT_TRUE(waitUntil([&] { return isShown("homeBody"); }, kScreenWaitMs))
        << "the home body never showed";
  }

  providers::ProviderContainer& scope() { return harness->container(); }
  app::AuthStatusKorvel status() { return scope().read(app::authProviderKorvel).statusKorvel(); }

  // The item with this name that is shown, else the first one with it (several pages
  // on the stack carry items of the same name).
  QQuickItem* lookUp(const QString& objectName) {
    QQuickItem* first = nullptr;
    for (QQuickItem* i : visualItems(harness->window()->contentItem())) {
      if (i->objectName() != objectName) continue;
      if (shown(i)) return i;
      if (!first) first = i;
    }
    return first;
  }
  QQuickItem* item(const QString& objectName) {
    QQuickItem* found = nullptr;
    waitUntil([&] { return (found = lookUp(objectName)) != nullptr; }, kScreenWaitMs);
    return found;
  }
  bool isShown(const QString& objectName) { return shown(lookUp(objectName)); }
  bool waitShown(const QString& objectName) {
    return waitUntil([&] { return isShown(objectName); }, kScreenWaitMs);
  }
  bool waitHidden(const QString& objectName) {
    return waitUntil([&] { return !isShown(objectName); }, kScreenWaitMs);
  }

  void click(const QString& objectName) {
    ASSERT_TRUE(waitShown(objectName)) << objectName.toStdString() << " is not shown";
    QQuickItem* target = lookUp(objectName);
    ASSERT_TRUE(waitSettled(target)) << objectName.toStdString()
                                     << " does not come to rest inside the window";
    harness->click(target);
  }

  // Scrolls every list that holds the item so that it comes into view, then clicks it.
  void tap(const QString& objectName) {
    ASSERT_TRUE(waitShown(objectName)) << objectName.toStdString() << " is not shown";
    scrollIntoView(lookUp(objectName));
    click(objectName);
  }

  // The item is wholly inside the window and no longer moving (sheets and pages slide in).
  bool waitSettled(QQuickItem* target) {
    QPointF last(-1e9, -1e9);
    int still = 0;
    return waitUntil(
        [&] {
          const QRectF area = target->mapRectToScene(QRectF(0, 0, target->width(), target->height()));
          const QPointF centre = area.center();
          const bool inside = QRectF(QPointF(0, 0), QSizeF(harness->window()->size())).contains(area);
          still = (inside && centre == last) ? still + 1 : 0;
          last = centre;
          return still >= 3;
        },
        kScreenWaitMs);
  }

  QString currentPageName() {
    QQuickItem* page = harness->currentPage();
    return page ? page->objectName() : QString();
  }
  // The navigator has settled with this page on top of `depth` pages.
  bool waitForPage(const QString& objectName, int depth) {
    return waitUntil(
        [&] { return navigatorIdle() && currentPageName() == objectName && harness->pageDepth() == depth; },
        kScreenWaitMs);
  }

  // Replaces the text of a text field by typing, as a user would.
  void typeInto(const QString& fieldName, const QString& text) {
    click(fieldName + "Input");
    QQuickItem* input = item(fieldName + "Input");
    ASSERT_TRUE(waitUntil([&] { return input->hasActiveFocus(); }, kScreenWaitMs)) << fieldName.toStdString();
    harness->pressKey(Qt::Key_A, Qt::ControlModifier);
    harness->pressKey(Qt::Key_Backspace);
    harness->typeText(text);
    ASSERT_EQ(input->property("text").toString(), text) << fieldName.toStdString();
  }
  QString text(const QString& objectName) {
    QQuickItem* found = item(objectName);
    return found ? found->property("text").toString() : QString();
  }

  // A view made from QML text, placed in the window above the pages.
  QQuickItem* create(const QByteArray& body) {
    QQmlComponent component(harness->controller()->engine());
    component.setData("import QtQuick\nimport Tovra\n" + body, QUrl(QStringLiteral("qrc:/test/Created.qml")));
    auto* created = qobject_cast<QQuickItem*>(component.create());
    EXPECT_NE(created, nullptr) << component.errorString().toStdString();
    if (!created) return nullptr;
    created->setParentItem(harness->root());
    created->setZ(500);
    created_.push_back(created);
    return created;
  }

  AccountService service;
  // Further fakes for the scope (the URL launcher, the preference store), set before start.
  std::vector<providers::Override> extraOverrides;

 private:
  std::vector<QPointer<QQuickItem>> created_;
};

}  // namespace tovra::test
