/*
 * Starts a dbus-daemon child in session mode that prints its bus address on standard output, reads
 * that first line and exports it as DBUS_SESSION_BUS_ADDRESS; stop() ends the daemon with SIGTERM,
 * falling back to SIGKILL.
 */
#include "tests/support/private_dbus.h"

#include <QDeadlineTimer>

namespace tovra::test {

PrivateDbusSession::PrivateDbusSession() {
  daemon_.setProgram(QStringLiteral("dbus-daemon"));
  daemon_.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
  daemon_.start();
  if (!daemon_.waitForStarted(5000)) return;
  QDeadlineTimer deadline(10000);
  QByteArray line;
  // The address may arrive in pieces, so output is gathered until a newline appears or 10 s pass.
  while (!deadline.hasExpired() && !line.contains('\n')) {
    daemon_.waitForReadyRead(200);
    line += daemon_.readAllStandardOutput();
  }
  address_ = QString::fromUtf8(line).trimmed();
  if (!address_.isEmpty()) qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
}

PrivateDbusSession::~PrivateDbusSession() { stop(); }

void PrivateDbusSession::stop() {
  if (daemon_.state() != QProcess::NotRunning) {
    daemon_.terminate();
    // Waits up to 3 s after SIGTERM, then kills the daemon and waits once more for it to end.
    if (!daemon_.waitForFinished(3000)) daemon_.kill();
    daemon_.waitForFinished(1000);
  }
}

}  // namespace tovra::test
