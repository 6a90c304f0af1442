// Pixels of a themed card on a real display (Xvfb): a 1 px border of the theme's
// border colour drawn inside the card, the card's own colour right inside it and
// nothing (no shadow) outside.
#include "app/core_korvel/theme_korvel/app_theme_korvel.h"
#include "app/core_korvel/theme_korvel/theme_korvel.h"
#include "tests/support/app_harness.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>

using namespace tovra;

class CardPixels : public ::testing::TestWithParam<bool> {};

TEST_P(CardPixels, BorderInsideAndNoShadow) {
  const bool dark = GetParam();
  app::ThemeKorvel::setForcedDark(dark);
  test::AppHarness harness({}, QSize(400, 300));
  ASSERT_TRUE(harness.start());

  QQmlComponent component(harness.controller()->engine());
  component.setData("import QtQuick\nimport Tovra\nCardKorvel { x: 40; y: 40; width: 200; height: 120 }",
                    QUrl());
  auto* card = qobject_cast<QQuickItem*>(component.create());
  ASSERT_NE(card, nullptr) << qPrintable(component.errorString());
  card->setParentItem(harness.root());
  QImage image;
  ASSERT_TRUE(test::waitUntil([&] {
    image = harness.grab();
    return !image.isNull() && image.pixelColor(40, 100) == QColor::fromRgba(dark ? 0xFF334155 : 0xFFE2E8F0);
  })) << "border pixel was "
      << qPrintable(harness.grab().pixelColor(40, 100).name(QColor::HexArgb));

  const auto theme = dark ? app::AppThemeKorvel::darkThemeKorvel() : app::AppThemeKorvel::lightThemeKorvel();
  const QColor border = QColor::fromRgba(theme.cardBorderColor);
  const QColor fill = QColor::fromRgba(theme.colorScheme.surfaceContainerLow);
  const QColor page = QColor::fromRgba(theme.colorScheme.surface);
  // Left, right, top and bottom edges at their middle.
  EXPECT_EQ(image.pixelColor(40, 100), border);
  EXPECT_EQ(image.pixelColor(239, 100), border);
  EXPECT_EQ(image.pixelColor(140, 40), border);
  EXPECT_EQ(image.pixelColor(140, 159), border);
  // Exactly one pixel wide: the next one in is the card.
  EXPECT_EQ(image.pixelColor(41, 100), fill);
  EXPECT_EQ(image.pixelColor(140, 158), fill);
  // No shadow: just outside the card is the page.
  EXPECT_EQ(image.pixelColor(39, 100), page);
  EXPECT_EQ(image.pixelColor(140, 161), page);
  EXPECT_EQ(image.pixelColor(242, 100), page);
  delete card;
  app::ThemeKorvel::setForcedDark(std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(BothThemes, CardPixels, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "dark" : "light"; });
