// The shared view components as rendered: transient messages at window level, the
// busy state of buttons, text from outside shown as plain text, the text field's
// error line, accessible names.

#include "app/core_korvel/theme_korvel/legibility_korvel.h"
#include "app/core_korvel/theme_korvel/theme_korvel.h"
#include "app/core_korvel/widgets_korvel/box_shadow_korvel.h"
#include "app/core_korvel/widgets_korvel/gradient_box_korvel.h"
#include "app/core_korvel/widgets_korvel/linear_bar_korvel.h"
#include "app/core_korvel/widgets_korvel/messenger_korvel.h"
#include "app/core_korvel/widgets_korvel/outline_korvel.h"
#include "app/core_korvel/widgets_korvel/progress_ring_korvel.h"
#include "app/core_korvel/widgets_korvel/screens_korvel.h"
#include "tests/app/features_korvel/screen_fixture.h"
#include "tests/support/announcements.h"
#include "tests/support/qt_printers.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QQmlComponent>

#include <QQuickPaintedItem>

#include <functional>
#include <memory>

namespace tovra::test {
namespace {

namespace MessageKindKorvel = app::MessageKindKorvel;
using app::MessageKorvel;
using app::MessengerKorvel;
using app::ThemeKorvel;

// Builds a message with only its text and duration set; kind, action and action label keep their
// defaults.
MessageKorvel message(const QString& text, int durationMs = MessengerKorvel::kDefaultDurationMs) {
  MessageKorvel m;
  m.text = text;
  m.durationMs = durationMs;
  return m;
}

class SharedComponentsTest : public ScreenTest {
 protected:
  // Every test in this fixture starts the app with no user.
  void SetUp() override { startApp(); }
  MessengerKorvel& messenger() { return *MessengerKorvel::instance(); }
  QString shownMessage() {
    // Text counts as shown only while both the bar is visible and the messenger reports a message;
    // otherwise the result is empty.
    return isShown("messageBar") && messenger().showing() ? text("messageText") : QString();
  }
};

TEST_F(SharedComponentsTest, MessagesQueueAndShowOneAtATime) {
  messenger().show(message("First"));
  messenger().show(message("Second", 30000));
  ASSERT_TRUE(waitUntil([&] { return shownMessage() == "First"; }, kScreenWaitMs));
  // The first message uses kDefaultDurationMs, which is 4000, while "Second" waits in the queue.
  EXPECT_EQ(messenger().durationMs(), 4000);
  EXPECT_EQ(messenger().queuedCount(), 1);
  // hideCurrent moves on to the queued message and brings its own duration with it.
  messenger().hideCurrent();
  ASSERT_TRUE(waitUntil([&] { return shownMessage() == "Second"; }, kScreenWaitMs));
  EXPECT_EQ(messenger().durationMs(), 30000);
  messenger().hideCurrent();
  EXPECT_TRUE(waitUntil([&] { return !messenger().showing(); }, kScreenWaitMs));
}

TEST_F(SharedComponentsTest, AMessageEndsAfterItsDuration) {
  QElapsedTimer clock;
  clock.start();
  // Each message lasts 400 ms. "Next" can appear only after "Brief" ends, and the bar empties only
  // after "Next" ends: 2 × 400 = 800. The 10 ms slack allows for timer granularity.
  messenger().show(message("Brief", 400));
  messenger().show(message("Next", 400));
  ASSERT_TRUE(waitUntil([&] { return messenger().text() == "Next"; }, kScreenWaitMs));
  EXPECT_GE(clock.elapsed(), 390);
  ASSERT_TRUE(waitUntil([&] { return !messenger().showing(); }, kScreenWaitMs));
  EXPECT_GE(clock.elapsed(), 780);
}

TEST_F(SharedComponentsTest, TheActionRunsAndHidesTheMessage) {
  int runs = 0;
  MessageKorvel withAction = message("Sign in to sync");
  withAction.actionLabel = "Sign In";
  // The action captures runs by reference, so the click's effect is visible to the test.
  withAction.action = [&] { ++runs; };
  messenger().show(withAction);
  ASSERT_TRUE(waitUntil([&] { return shownMessage() == "Sign in to sync"; }, kScreenWaitMs));
  EXPECT_EQ(text("messageAction"), "Sign In");
  click("messageAction");
  // A single click must both run the action once and hide the message.
  EXPECT_TRUE(waitUntil([&] { return runs == 1 && !messenger().showing(); }, kScreenWaitMs));
}

TEST_F(SharedComponentsTest, TheMessengerAnnouncesEachPropertyOnlyWhenItChanged) {
  // Messages left from earlier steps are cleared before the recorder attaches.
  messenger().clearAll();
  // The recorder is read after each step; an empty faults() list is what a correct messenger
  // produces.
  Announcements check(&messenger());
  MessageKorvel failure = message("Upload failed", 30000);
  failure.kind = MessageKindKorvel::Failure;
  failure.actionLabel = "Retry";
  struct Step {
    const char* what;
    std::function<void()> run;
  };
  // The steps include cases where nothing visible changes: the same text following itself,
  // clearing while empty, and showing then clearing within one step.
  const Step steps[] = {
      {"a message", [&] { messenger().show(message("Saved", 30000)); }},
      {"the same words queued behind it", [&] { messenger().show(message("Saved", 30000)); }},
      {"a failure with an action queued", [&] { messenger().show(failure); }},
      {"the same words follow", [&] { messenger().hideCurrent(); }},
      {"the failure follows", [&] { messenger().hideCurrent(); }},
      {"nothing left", [&] { messenger().hideCurrent(); }},
      {"cleared while empty", [&] { messenger().clearAll(); }},
      {"a message, then all cleared",
       [&] {
         messenger().show(message("Saving...", 30000));
         messenger().show(message("Saved", 30000));
         messenger().clearAll();
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.run();
    EXPECT_EQ(check.faults(), QStringList());
  }
}

// The drawn components tell a binding about each of their properties on a signal of its
// own, so that a change of one colour re-evaluates only what depends on that colour.
TEST(PaintedComponentsTest, EachPropertyIsAnnouncedOnItsOwnAndOnlyWhenItChanged) {
  std::vector<std::unique_ptr<QQuickPaintedItem>> items;
  items.push_back(std::make_unique<app::BoxShadowKorvel>());
  items.push_back(std::make_unique<app::GradientBoxKorvel>());
  items.push_back(std::make_unique<app::LinearBarKorvel>());
  items.push_back(std::make_unique<app::OutlineKorvel>());
  items.push_back(std::make_unique<app::ProgressRingKorvel>());
  for (const auto& item : items) {
    const QMetaObject* meta = item->metaObject();
    SCOPED_TRACE(meta->className());
    Announcements check(item.get());
    // The loop starts after QQuickPaintedItem's own properties, so only the properties each
    // component adds are varied. Read-only ones are skipped.
    for (int i = QQuickPaintedItem::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
      const QMetaProperty property = meta->property(i);
      if (!property.isWritable()) continue;
      SCOPED_TRACE(property.name());
      const QVariant now = property.read(item.get());
      // Colours get a fixed translucent colour. Numbers move to half plus 0.25, so 1.0 becomes
      // 0.75 and 0 becomes 0.25; a negative value becomes 0.5.
      const QVariant next = property.metaType() == QMetaType::fromType<QColor>()
                                ? QVariant(QColor(0x12, 0x34, 0x56, 0x78))
                                : QVariant(now.toDouble() < 0 ? 0.5 : now.toDouble() / 2 + 0.25);
      ASSERT_TRUE(property.write(item.get(), next));
      ASSERT_NE(property.read(item.get()), now) << "the new value did not take";
      EXPECT_EQ(check.faults(), QStringList());
      // The same value again says nothing.
      ASSERT_TRUE(property.write(item.get(), property.read(item.get())));
      EXPECT_EQ(check.faults(), QStringList());
    }
    // From spinning to a value and back.
    if (auto* ring = qobject_cast<app::ProgressRingKorvel*>(item.get())) {
      // A value of -1 puts the ring into spinning; 0.25 brings it back to a fixed value.
      ring->setValue(-1);
      EXPECT_EQ(check.faults(), QStringList());
      ring->setValue(0.25);
      EXPECT_EQ(check.faults(), QStringList());
    }
  }
}

TEST_F(SharedComponentsTest, TheHostChoosesEachKindsLookFromTheTheme) {
  ThemeKorvel* theme = ThemeKorvel::instance();
  const QColor neutral = theme->colors()->inverseSurface();
  struct Case {
    MessageKindKorvel::Kind kind;
    QColor bar;
    bool ring;
  };
  // Plain and Progress share the neutral inverse-surface bar, and only Progress adds a ring.
  // Success and Failure use the theme's fixed green and red.
  const Case cases[] = {
      {MessageKindKorvel::Plain, neutral, false},
      {MessageKindKorvel::Progress, neutral, true},
      {MessageKindKorvel::Success, theme->fixed().green, false},
      {MessageKindKorvel::Failure, theme->fixed().red, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    messenger().clearAll();
    MessageKorvel m = message(QStringLiteral("Kind %1").arg(c.kind));
    m.kind = c.kind;
    messenger().show(m);
    ASSERT_TRUE(waitUntil([&] { return shownMessage() == m.text; }, kScreenWaitMs));
    EXPECT_EQ(messenger().kind(), c.kind);
    EXPECT_EQ(item("messageBar")->property("color").value<QColor>(), c.bar);
    // The theme's message text colour, moved only as far as the bar's colour needs.
    const QColor text = item("messageText")->property("color").value<QColor>();
    // The text colour is the theme's inverseOnSurface passed through legibleText against that
    // kind's bar. The next line checks a contrast ratio of at least 4.5 to the bar.
    EXPECT_EQ(text, theme->legibleText(theme->colors()->inverseOnSurface(), c.bar));
    EXPECT_GE(app::contrastOverKorvel(text, c.bar), 4.5);
    EXPECT_EQ(isShown("messageProgressRing"), c.ring);
  }
  messenger().clearAll();
}

TEST_F(SharedComponentsTest, MessagesFromViewsCarryTheirKindAndOutliveTheirPage) {
  click("homeSettingsButton");
  // Opening Settings makes the page stack two deep; going back leaves one page.
  ASSERT_TRUE(waitForPage("settingsScreen", 2));
  // A view sends the message from QML with a JavaScript object, giving the kind as an enum value.
  QQuickItem* sender = create(
      "Item { function send() { MessengerKorvel.showMessage({ text: \"Saving...\", durationMs: 30000,"
      " kind: MessageKindKorvel.Progress }) } }");
  QMetaObject::invokeMethod(sender, "send");
  ASSERT_TRUE(waitShown("messageProgressRing"));
  EXPECT_EQ(messenger().kind(), MessageKindKorvel::Progress);
  EXPECT_EQ(messenger().durationMs(), 30000);
  click("appBarBack");
  ASSERT_TRUE(waitForPage("homeScreen", 1));
  // The message survives the Settings page being popped, because it is shown at window level.
  EXPECT_EQ(shownMessage(), "Saving...");
  EXPECT_TRUE(isShown("messageProgressRing"));
  messenger().clearAll();
  EXPECT_TRUE(waitHidden("messageProgressRing"));
}

TEST_F(SharedComponentsTest, AKindThatNamesNoKindShowsPlain) {
  // 42 matches no MessageKindKorvel value, so the messenger shows the message as Plain.
  QQuickItem* sender =
      create("Item { function send() { MessengerKorvel.showMessage({ text: \"Odd\", kind: 42 }) } }");
  QMetaObject::invokeMethod(sender, "send");
  ASSERT_TRUE(waitUntil([&] { return shownMessage() == "Odd"; }, kScreenWaitMs));
  EXPECT_EQ(messenger().kind(), MessageKindKorvel::Plain);
  messenger().clearAll();
}

// Pages are opened only through the route table, so a route that leads nowhere, or to a
// page that does not compile, would show up only when the user taps its button.
TEST_F(SharedComponentsTest, EveryRouteLeadsToAPageThatCompiles) {
  app::ScreensKorvel screens;
  const QMetaObject* meta = screens.metaObject();
  // At least one route must exist, so an empty table cannot pass the loop without checking
  // anything.
  ASSERT_GT(meta->propertyCount(), meta->propertyOffset());
  for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
    SCOPED_TRACE(meta->property(i).name());
    // Each ScreensKorvel property past the offset holds a page URL, which is compiled with the
    // app's own engine.
    QQmlComponent page(harness->controller()->engine(), meta->property(i).read(&screens).toUrl());
    EXPECT_TRUE(page.isReady()) << page.errorString().toStdString();
  }
}

TEST_F(SharedComponentsTest, ABusyButtonShowsItsRingInsteadOfTheLabelAndIgnoresClicks) {
  QQuickItem* button = create(
      "ButtonKorvel { property int clicks: 0; text: \"Save\"; iconName: \"save\"; busy: true; busySize: 28;"
      " busyStroke: 3; onClicked: clicks++ }");
  QQuickItem* ring = findItem(button, "buttonBusyRing");
  ASSERT_NE(ring, nullptr);
  EXPECT_TRUE(ring->isVisible());
  EXPECT_EQ(ring->width(), 28);
  EXPECT_EQ(ring->property("strokeWidth").toDouble(), 3);
  EXPECT_TRUE(ring->property("spinning").toBool());
  // Among the visible items inside the button, none may show the "Save" label while busy.
  for (QQuickItem* inside : visualItems(button)) {
    if (inside != button && inside->isVisible()) {
      EXPECT_NE(inside->property("text").toString(), "Save");
    }
  }
  // This click lands while busy. The count of 1 at the end proves it was ignored and only the
  // later click counted.
  harness->click(button);
  button->setProperty("busy", false);
  EXPECT_FALSE(ring->isVisible());
  EXPECT_FALSE(ring->property("spinning").toBool());
  harness->click(button);
  EXPECT_TRUE(waitUntil([&] { return button->property("clicks").toInt() == 1; }, kScreenWaitMs));
}

TEST_F(SharedComponentsTest, TextFromOutsideIsNeverReadAsMarkup) {
  const QString markup = "<b>Ada</b> &amp; <img src=\"file:///etc/hostname\">";
  QQuickItem* banner = create("ErrorBannerKorvel { width: 900 }");
  banner->setProperty("message", markup);
  QQuickItem* shownText = findItem(banner, "");
  // Looks for the item whose text is the markup exactly as given, without any rich-text
  // conversion.
  for (QQuickItem* i : visualItems(banner)) {
    if (i->property("text").toString() == markup) shownText = i;
  }
  ASSERT_NE(shownText, nullptr);
  // Rendered as typed, every character of it: far wider than the rich rendering "Ada &".
  QQuickItem* rich = create("Text { textFormat: Text.RichText; font.pixelSize: 14 }");
  rich->setProperty("text", markup);
  // A rich rendering shows only "Ada &", so plain text more than three times its width proves the
  // markup was drawn as typed.
  EXPECT_GT(shownText->property("implicitWidth").toDouble(), 3 * rich->property("implicitWidth").toDouble());
}

TEST_F(SharedComponentsTest, TextFieldShowsItsErrorUnderTheFieldAndNamesItself) {
  QQuickItem* field = create(
      "TextFieldKorvel { objectName: \"probe\"; width: 300; label: \"Email\"; hint: \"Enter your email\" }");
  // The field's height without an error line, for comparison below.
  const double bare = field->implicitHeight();
  EXPECT_FALSE(isShown("probeError"));
  field->setProperty("errorText", "Please enter your email");
  ASSERT_TRUE(waitShown("probeError"));
  EXPECT_GT(field->implicitHeight(), bare);
  // The error line must start below the input's bottom edge; the 1 px allows for rounding.
  EXPECT_GT(item("probeError")->y(), item("probeInput")->y() + item("probeInput")->height() - 1);
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item("probeInput"));
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->text(QAccessible::Name), "Email");
}

TEST_F(SharedComponentsTest, ControlsCarryAccessibleNames) {
  // Object names of controls on the home screen, each with the accessible name it must carry.
  const std::pair<const char*, const char*> controls[] = {
      {"homeSettingsButton", "Settings"},
      {"avatarSignInButton", "Sign in"},
      {"viewAllButton", "View All"},
      {"newNoteCard", "New Note"},
  };
  for (const auto& [name, expected] : controls) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item(name));
    ASSERT_NE(accessible, nullptr) << name;
    EXPECT_EQ(accessible->text(QAccessible::Name), expected) << name;
  }
}

TEST_F(SharedComponentsTest, EachButtonVariantHasItsOwnLook) {
  ThemeKorvel* theme = ThemeKorvel::instance();
  auto* colors = theme->colors();
  struct Case {
    const char* variant;
    bool container;
    QColor fill;
    QColor label;
    double horizontalPadding;
  };
  // Each case gives the variant, whether it has a container, its fill and label colours, and its
  // horizontal padding. Only Text narrows the padding to 12, and Elevated takes its padding from
  // the theme's measures.
  const Case cases[] = {
      {"Filled", true, colors->primary(), colors->onPrimary(), 24},
      {"Tonal", true, colors->secondaryContainer(), colors->onSecondaryContainer(), 24},
      {"Outlined", false, QColor(Qt::transparent), colors->primary(), 24},
      {"Text", false, QColor(Qt::transparent), colors->primary(), 12},
      {"Elevated", true, colors->surfaceContainerLow(), colors->primary(),
       theme->measures().elevatedButtonPaddingHorizontal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variant);
    QQuickItem* button =
        create(QByteArray("ButtonKorvel { text: \"Go\"; variant: ButtonVariantKorvel.") + c.variant + " }");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->property("hasContainer").toBool(), c.container);
    EXPECT_EQ(button->property("containerColor").value<QColor>(), c.fill);
    EXPECT_EQ(button->property("contentColor").value<QColor>(), c.label);
    EXPECT_EQ(button->property("horizontalPadding").toDouble(), c.horizontalPadding);
  }
}

TEST_F(SharedComponentsTest, AButtonVariantWrittenAsAWordIsRefused) {
  QQmlComponent component(harness->controller()->engine());
  // The component is built from inline QML with a string variant; creation must fail rather than
  // turn the word into a variant.
  component.setData("import QtQuick\nimport Tovra\nButtonKorvel { variant: \"text\" }",
                    QUrl(QStringLiteral("qrc:/test/WordVariant.qml")));
  std::unique_ptr<QObject> made(component.create());
  EXPECT_EQ(made, nullptr) << "a variant given as a word was taken";
  EXPECT_TRUE(component.isError());
}

TEST_F(SharedComponentsTest, AScrollPageSetsItsColumnInsideItsMarginAndScrollsWithinIt) {
  struct Case {
    double margin;
    double contentHeight;
  };
  // With a 500 high page: 200 leaves room to spare, 900 overflows, and 24 + 452 + 24 fills it
  // exactly.
  const Case cases[] = {{0, 200}, {16, 900}, {24, 452}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "margin " << c.margin << ", content " << c.contentHeight);
    QQuickItem* page = create(QStringLiteral("ScrollPageKorvel { width: 400; height: 500; margin: %1\n"
                                             "  Item { objectName: \"scrollProbe\"; implicitHeight: %2 } }")
                                  .arg(c.margin)
                                  .arg(c.contentHeight)
                                  .toUtf8());
    ASSERT_NE(page, nullptr);
    QQuickItem* probe = findItem(page, "scrollProbe");
    ASSERT_NE(probe, nullptr);
    QQuickItem* column = probe->parentItem();
    ASSERT_TRUE(waitUntil([&] { return column->height() == c.contentHeight; }, kScreenWaitMs));
    const QRectF placed = column->mapRectToItem(page, QRectF(0, 0, column->width(), column->height()));
    // The column sits inset by the margin on every side, so its width is 400 minus twice the
    // margin, for example 368 for a margin of 16.
    EXPECT_EQ(placed, QRectF(c.margin, c.margin, 400 - 2 * c.margin, c.contentHeight));
    // The margin stays below the column's end too, and scrolling stops at the ends.
    EXPECT_EQ(page->property("contentHeight").toDouble(), c.contentHeight + 2 * c.margin);
    EXPECT_EQ(page->property("contentWidth").toDouble(), 400);
    EXPECT_EQ(page->property("boundsBehavior").toInt(), 0);  // Flickable.StopAtBounds
    EXPECT_TRUE(page->clip());
    // Each page is deleted before the next case creates its own.
    delete page;
  }
}

}  // namespace
}  // namespace tovra::test
