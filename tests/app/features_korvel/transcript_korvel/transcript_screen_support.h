#pragma once
// The transcript screens in the real window: the application started signed in against
// the loopback service with stored transcripts, and helpers to open the screens and to
// swipe with the real mouse.

#include "transcript_service.h"

#include "app/core_korvel/widgets_korvel/messenger_korvel.h"
#include "app/features_korvel/transcript_korvel/transcript_providers_korvel.h"
#include "tests/app/features_korvel/screen_fixture.h"

#include <QGuiApplication>
#include <QJSEngine>
#include <QQmlComponent>
#include <QQmlEngine>

#include <memory>

namespace tovra::test {

class TranscriptScreenTest : public ScreenTest {
 protected:
  void SetUp() override { app::MessengerKorvel::instance()->clearAll(); }
  void TearDown() override {
    app::MessengerKorvel::instance()->clearAll();
    ScreenTest::TearDown();
  }

  void startSignedIn() {
    service.storeTokens("a1", "r1");
    harness = std::make_unique<AppHarness>(service.overrides(), windowSize);
    ASSERT_TRUE(harness->start());
    ASSERT_TRUE(waitShown("homeBody"));
    ASSERT_TRUE(
        waitUntil([&] { return status() == app::AuthStatusKorvel::authenticatedKorvel; }, kScreenWaitMs));
  }
  void openList() {
    click("viewAllButton");
    ASSERT_TRUE(waitForPage("transcriptListScreen", 2));
  }
  // Opens the detail screen as the recording screen does: the navigator's typed call
  // from the page on top.
  void openDetail(const QString& text, const QString& title) {
    QQmlEngine* engine = harness->controller()->engine();
    QQmlComponent component(engine);
    component.setData("import Tovra\nNavigatorKorvel {}", QUrl(QStringLiteral("qrc:/test/OpenDetail.qml")));
    std::unique_ptr<QObject> nav(component.create());
    ASSERT_NE(nav, nullptr) << component.errorString().toStdString();
    nav->setProperty("page", QVariant::fromValue(harness->currentPage()));
    const int depth = harness->pageDepth();
    QVariant pushed;
    ASSERT_TRUE(QMetaObject::invokeMethod(nav.get(), "openTranscriptDetail", Q_RETURN_ARG(QVariant, pushed),
                                          Q_ARG(QString, text), Q_ARG(QString, title)));
    ASSERT_TRUE(waitForPage("transcriptDetailScreen", depth + 1));
  }
  void resize(int width) {
    harness->window()->resize(width, windowSize.height());
    // Laid out anew: the page has taken the window's new width.
    ASSERT_TRUE(waitUntil(
        [&] {
          QQuickItem* page = harness->currentPage();
          return harness->window()->width() == width && page && page->width() == width;
        },
        kScreenWaitMs));
  }

  QQuickItem* row(const QString& id) { return lookUp("transcriptRow_" + id); }
  QQuickItem* cardOf(const QString& id) {
    QQuickItem* r = row(id);
    return r ? findItem(r, "transcriptCard") : nullptr;
  }
  int rowCount() {
    QQuickItem* list = item("transcriptList");
    return list ? list->property("count").toInt() : -1;
  }
  // Drags the card from near its end towards its start by `fraction` of its width.
  void swipe(const QString& id, double fraction) {
    QQuickItem* card = cardOf(id);
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(waitSettled(card));
    // Start on the side the drag leaves, so that the whole move stays in the window.
    const QPointF start =
        card->mapToScene(QPointF(card->width() * (fraction > 0 ? 0.9 : 0.1), card->height() / 2));
    const QPoint from = start.toPoint();
    QTest::mousePress(harness->window(), Qt::LeftButton, Qt::NoModifier, from);
    const int steps = 12;
    for (int i = 1; i <= steps; ++i) {
      const QPoint at(int(start.x() - card->width() * fraction * i / steps), from.y());
      QTest::mouseMove(harness->window(), at, 10);
    }
    const QPoint end(int(start.x() - card->width() * fraction), from.y());
    QTest::mouseRelease(harness->window(), Qt::LeftButton, Qt::NoModifier, end);
  }
  // The card is back at its place in the row.
  bool cardAtRest(const QString& id) {
    return waitUntil(
        [&] {
          QQuickItem* card = cardOf(id);
          return card && qAbs(card->x() - 16) < 0.5;
        },
        kScreenWaitMs);
  }
  void goBackToHome() {
    click("appBarBack");
    ASSERT_TRUE(waitForPage("homeScreen", 1));
  }
  static QString textOf(QQuickItem* item) { return item ? item->property("text").toString() : QString(); }
  QString message() { return app::MessengerKorvel::instance()->text(); }

  QSize windowSize{1100, 780};
  TranscriptService transcripts{service};
};

}  // namespace tovra::test
