#pragma once

#include "platform/providers/watch_handle.h"

#include <QQmlEngine>
#include <QString>

namespace tovra::app {

// Lets a view follow the authentication state while it lives (and keeps the
// authentication provider alive meanwhile).
class AuthWatchKorvel : public tovra::providers::WatchHandle {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

 public:
  explicit AuthWatchKorvel(QObject* parent = nullptr);

  bool signedIn() const;
  bool loading() const;
  // The message of the last failed sign-in or registration; empty otherwise.
  QString errorText() const;
};

}  // namespace tovra::app
