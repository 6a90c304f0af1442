// The theme follows the desktop's light/dark setting live: a fake desktop portal on a
// private session bus changes "color-scheme" while a page is open.
#include "app/core_korvel/theme_korvel/app_theme_korvel.h"
#include "app/core_korvel/theme_korvel/theme_korvel.h"
#include "tests/support/app_harness.h"
#include "tests/support/private_dbus.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>

using namespace tovra;

namespace {

// Plays the desktop's settings portal on the private bus. Read answers the color-scheme key with
// the current value, and change() updates it and broadcasts SettingChanged.
class FakePortal : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
 public:
  explicit FakePortal(QDBusConnection bus) : bus_(bus) {}
  // The test expects 1 to show the dark theme and 0 the light one, and starts at 1.
  uint scheme = 1;

 public slots:
  // Exported as a D-Bus method because the object is registered with ExportAllSlots. Any other
  // namespace or key gets an empty variant.
  QDBusVariant Read(const QString& ns, const QString& key) {
    if (ns == QLatin1String("org.freedesktop.appearance") && key == QLatin1String("color-scheme")) {
      // The portal's Read wraps the value in a second variant.
      return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme)));
    }
    return QDBusVariant(QVariant());
  }

 public:
  // The value is stored before the signal is sent, so a Read that follows the signal returns the
  // new value.
  void change(uint value) {
    scheme = value;
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                     QStringLiteral("org.freedesktop.portal.Settings"),
                                                     QStringLiteral("SettingChanged"));
    signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
           << QVariant::fromValue(QDBusVariant(value));
    // The signal goes out on the portal's own connection, from the same object path the app reads
    // from.
    bus_.send(signal);
  }

 private:
  QDBusConnection bus_;
};

QColor colorOf(QQuickItem* item) { return item->property("color").value<QColor>(); }

}  // namespace

TEST(SystemAppearance, ThemeFollowsThePortalLive) {
  test::PrivateDbusSession bus;
  ASSERT_TRUE(bus.isRunning()) << "dbus-daemon could not be started";
  // A separately named connection, so the portal is a peer of the app on the bus and not part of
  // its connection.
  QDBusConnection portalBus = QDBusConnection::connectToBus(bus.address(), QStringLiteral("fake-portal"));
  ASSERT_TRUE(portalBus.isConnected());
  FakePortal portal(portalBus);
  // The object is registered first and the well-known name claimed after it, so anything that
  // finds the name also finds the object.
  ASSERT_TRUE(portalBus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                       QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(portalBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

  // The expected colours come from the theme data itself, not from literals.
  const QColor lightSurface = QColor::fromRgba(app::AppThemeKorvel::lightThemeKorvel().colorScheme.surface);
  const QColor darkSurface = QColor::fromRgba(app::AppThemeKorvel::darkThemeKorvel().colorScheme.surface);

  // The app starts only after the portal is on the bus, so its first read of the setting finds the
  // portal.
  test::AppHarness harness;
  ASSERT_TRUE(harness.start());
  QQuickItem* home = harness.find(QStringLiteral("homeScreen"));
  ASSERT_NE(home, nullptr);
  // The app bar's colour shows what the open page actually draws.
  QQuickItem* bar = qvariant_cast<QQuickItem*>(home->property("header"));
  ASSERT_NE(bar, nullptr);

  // The desktop prefers dark from the start.
  ASSERT_TRUE(test::waitUntil([&] { return colorOf(bar) == darkSurface; }));
  // The theme singleton must agree with what is drawn.
  EXPECT_TRUE(app::ThemeKorvel::instance()->dark());

  portal.change(0);
  // The theme flag is checked first. The colour is only polled afterwards, because it follows
  // through an animation.
  ASSERT_TRUE(test::waitUntil([&] { return !app::ThemeKorvel::instance()->dark(); }));
  // The open page goes through in-between colours before it settles on the light one.
  bool sawBlend = false;
  // Each poll notes any colour that is neither surface. The loop stops once the light surface is
  // drawn.
  ASSERT_TRUE(test::waitUntil([&] {
    const QColor c = colorOf(bar);
    if (c != lightSurface && c != darkSurface) sawBlend = true;
    return c == lightSurface;
  }));
  EXPECT_TRUE(sawBlend);

  // Switching back must return the bar to the dark surface.
  portal.change(1);
  ASSERT_TRUE(test::waitUntil([&] { return colorOf(bar) == darkSurface; }));
}

#include "appearance_live_test.moc"
