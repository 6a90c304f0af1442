/*
 * Tracks the portal's color-scheme setting. Construction subscribes to SettingChanged and sends
 * one asynchronous Read. Both the Read reply and later change signals pass through apply, which
 * unwraps the value and updates prefersDark_. The Read answer is reported as initialPreferenceRead
 * whether or not it flips the value. Later answers are reported as prefersDarkChanged only when
 * the value differs.
 */
#include "platform/appearance/system_appearance.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace tovra::appearance {

namespace {
const char kService[] = "org.freedesktop.portal.Desktop";
const char kPath[] = "/org/freedesktop/portal/desktop";
const char kInterface[] = "org.freedesktop.portal.Settings";
const char kNamespace[] = "org.freedesktop.appearance";
const char kKey[] = "color-scheme";

// The portal wraps the value in one or two variant layers depending on the method.
QVariant unwrap(QVariant v) {
  // At most three layers are peeled, and anything that is not a QDBusVariant stops the loop at
  // once.
  for (int i = 0; i < 3 && v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>(); ++i) {
    v = qvariant_cast<QDBusVariant>(v).variant();
  }
  return v;
}
}  // namespace

SystemAppearance::SystemAppearance(QObject* parent)
    : SystemAppearance(QDBusConnection::sessionBus(), parent) {}

SystemAppearance::SystemAppearance(const QDBusConnection& bus, QObject* parent) : QObject(parent), bus_(bus) {
  start();
}

void SystemAppearance::start() {
  // Without a connection nothing is subscribed or read, so prefersDark_ stays false.
  if (!bus_.isConnected()) return;
  // A slot taking the whole message: the portal's signature varies between versions.
  bus_.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
               SLOT(onSettingChanged(QDBusMessage)));
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
  call << QString::fromLatin1(kNamespace) << QString::fromLatin1(kKey);
  // The reply is awaited for up to 2000 ms. A timeout or error reply leaves the preference
  // untouched and emits nothing.
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, 2000), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    QDBusPendingReply<QDBusVariant> reply = *w;
    if (!reply.isError()) apply(reply.argumentAt(0), true);
    w->deleteLater();
  });
}

void SystemAppearance::onSettingChanged(const QDBusMessage& message) {
  const QList<QVariant> args = message.arguments();
  // SettingChanged carries namespace, key and value, so shorter messages are ignored.
  if (args.size() < 3) return;
  if (args[0].toString() == QLatin1String(kNamespace) && args[1].toString() == QLatin1String(kKey)) {
    apply(args[2], false);
  }
}

void SystemAppearance::apply(const QVariant& raw, bool initial) {
  const QVariant v = unwrap(raw);
  bool ok = false;
  // A value that does not convert to a number gives ok false and counts as not dark.
  const uint scheme = v.toUInt(&ok);
  const bool dark = ok && isDarkScheme(scheme);
  const bool changed = dark != prefersDark_;
  prefersDark_ = dark;
  if (initial) {
    emit initialPreferenceRead(dark);
  } else if (changed) {
    emit prefersDarkChanged(dark);
  }
}

}  // namespace tovra::appearance
