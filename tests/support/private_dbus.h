#pragma once
// A private D-Bus session bus for one test process: started on construction, its
// address exported as DBUS_SESSION_BUS_ADDRESS (so it must exist before anything in
// the process first touches the session bus), stopped on destruction.

#include <QProcess>
#include <QString>

namespace tovra::test {

class PrivateDbusSession {
 public:
  PrivateDbusSession();
  ~PrivateDbusSession();
  bool isRunning() const { return !address_.isEmpty(); }
  // Ends the bus now (a session that is going away); the destructor then does nothing.
  void stop();
  const QString& address() const { return address_; }

 private:
  QProcess daemon_;
  QString address_;
};

}  // namespace tovra::test
