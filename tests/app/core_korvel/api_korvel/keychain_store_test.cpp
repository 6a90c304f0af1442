// The token store on a real Secret Service: a private D-Bus session bus and a
// gnome-keyring started by the test, so that no keyring of the machine is touched.

#include "app/core_korvel/api_korvel/keychain_secure_store_korvel.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace tovra::test {
namespace {

constexpr int kWaitMs = 30000;

template <typename T>
std::optional<Result<T>> settle(const Future<T>& future) {
  if (!future.waitFor(kWaitMs)) return std::nullopt;
  return future.peek();
}

// Owns the two daemons; stops them when the test ends.
class PrivateSecretService {
 public:
  ~PrivateSecretService() {
    for (QProcess* p : {&keyring_, &bus_}) {
      if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(5000);
      }
    }
  }

  // Gives the reason when no Secret Service could be started.
  std::optional<QString> start() {
    const QString busDaemon = QStandardPaths::findExecutable("dbus-daemon");
    const QString keyringDaemon = QStandardPaths::findExecutable("gnome-keyring-daemon");
    if (busDaemon.isEmpty()) return QString("dbus-daemon is not installed");
    if (keyringDaemon.isEmpty()) return QString("gnome-keyring-daemon is not installed");
    if (!home_.isValid()) return QString("no temporary directory");

    bus_.start(busDaemon, {"--session", "--nofork", "--nopidfile", "--print-address=1"});
    if (!bus_.waitForStarted(kWaitMs)) return "dbus-daemon did not start: " + bus_.errorString();
    while (!bus_.canReadLine()) {
      if (!bus_.waitForReadyRead(kWaitMs)) return QString("dbus-daemon printed no address");
    }
    const QByteArray address = bus_.readLine().trimmed();
    if (address.isEmpty()) return QString("dbus-daemon printed no address");
    // Set before anything in this process talks to a session bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromUtf8(address));
    env.insert("HOME", home_.path());
    env.insert("XDG_DATA_HOME", home_.filePath("data"));
    env.insert("XDG_CONFIG_HOME", home_.filePath("config"));
    env.insert("XDG_CACHE_HOME", home_.filePath("cache"));
    env.insert("XDG_RUNTIME_DIR", home_.path());
    keyring_.setProcessEnvironment(env);
    keyring_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    keyring_.start(keyringDaemon, {"--foreground", "--unlock", "--components=secrets"});
    if (!keyring_.waitForStarted(kWaitMs))
      return "gnome-keyring-daemon did not start: " + keyring_.errorString();
    keyring_.write("test-keyring-password");
    keyring_.closeWriteChannel();

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return "cannot connect to the private bus: " + bus.lastError().message();
    QDeadlineTimer deadline(kWaitMs);
    while (!bus.interface()->isServiceRegistered("org.freedesktop.secrets")) {
      if (keyring_.state() == QProcess::NotRunning)
        return "gnome-keyring-daemon exited: " + QString::number(keyring_.exitCode());
      if (deadline.hasExpired()) return QString("gnome-keyring-daemon never offered org.freedesktop.secrets");
      keyring_.waitForFinished(50);  // wakes early if the daemon dies
    }
    env_ = env;
    return std::nullopt;
  }

  // What the keyring holds under QtKeychain's attributes, read with libsecret's
  // command-line client; nothing when it holds no such entry.
  std::optional<QByteArray> lookup(const QString& service, const QString& key) {
    const QString tool = QStandardPaths::findExecutable("secret-tool");
    if (tool.isEmpty()) return std::nullopt;
    QProcess p;
    p.setProcessEnvironment(env_);
    p.start(tool, {"lookup", "server", service, "user", key});
    if (!p.waitForFinished(kWaitMs) || p.exitCode() != 0) return std::nullopt;
    return p.readAllStandardOutput();
  }

 private:
  QTemporaryDir home_;
  QProcess bus_;
  QProcess keyring_;
  QProcessEnvironment env_;
};

TEST(KeychainSecureStore, WriteReadRemoveOnARealKeyring) {
  PrivateSecretService service;
  if (auto reason = service.start())
    GTEST_SKIP() << "No Secret Service can be started here: " << reason->toStdString();

  const QString serviceName = "tovra-keychain-test";
  KeychainSecureStoreKorvel store(serviceName);
  const QString key = SecureStoreKorvel::accessTokenKey;

  const auto missing = settle(store.read(key));
  ASSERT_TRUE(missing.has_value());
  ASSERT_FALSE(missing->hasError()) << missing->errorMessage().toStdString();
  EXPECT_FALSE(missing->value().has_value());

  const auto written = settle(store.write(key, QString("token-\u00e9-1")));
  ASSERT_TRUE(written.has_value());
  ASSERT_FALSE(written->hasError()) << written->errorMessage().toStdString();

  const auto read = settle(store.read(key));
  ASSERT_TRUE(read.has_value() && !read->hasError());
  EXPECT_EQ(read->value(), QString("token-\u00e9-1"));

  // The token lives in the keyring itself, where other Secret Service clients see it.
  if (!QStandardPaths::findExecutable("secret-tool").isEmpty()) {
    EXPECT_EQ(service.lookup(serviceName, key), QString("token-\u00e9-1").toUtf8());
  }

  // Writing an absent value removes the entry.
  ASSERT_FALSE(settle(store.write(key, std::nullopt))->hasError());
  const auto afterRemoval = settle(store.read(key));
  ASSERT_TRUE(afterRemoval.has_value() && !afterRemoval->hasError());
  EXPECT_FALSE(afterRemoval->value().has_value());

  // Removing what is not there succeeds.
  const auto removedAgain = settle(store.remove(key));
  ASSERT_TRUE(removedAgain.has_value());
  EXPECT_FALSE(removedAgain->hasError()) << removedAgain->errorMessage().toStdString();
}

}  // namespace
}  // namespace tovra::test
