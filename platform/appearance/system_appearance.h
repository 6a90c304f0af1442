#pragma once
// The desktop's light/dark preference, read from the desktop portal's settings
// ("org.freedesktop.appearance" / "color-scheme", 1 = prefer dark) on the session bus
// and followed through its SettingChanged signal. Without a portal (or a bus) the
// preference stays light. The read is asynchronous: nothing waits for the bus.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>

namespace tovra::appearance {

class SystemAppearance : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool prefersDark READ prefersDark NOTIFY prefersDarkChanged)
 public:
  explicit SystemAppearance(QObject* parent = nullptr);
  SystemAppearance(const QDBusConnection& bus, QObject* parent = nullptr);

  bool prefersDark() const { return prefersDark_; }

  // Maps the portal's color-scheme value (0 no preference, 1 dark, 2 light).
  static bool isDarkScheme(uint value) { return value == 1; }

 signals:
  // A live change of the preference.
  void prefersDarkChanged(bool dark);
  // The answer to the first read, which may come after the first frame was drawn.
  void initialPreferenceRead(bool dark);

 private slots:
  void onSettingChanged(const QDBusMessage& message);

 private:
  void start();
  void apply(const QVariant& value, bool initial);

  QDBusConnection bus_;
  bool prefersDark_ = false;
};

}  // namespace tovra::appearance
