#pragma once

#include "platform/providers/watch_handle.h"

#include <QQmlEngine>
#include <QString>
#include <QVariantMap>

namespace tovra::app {

// The home screen's side in C++: its texts, whether the stored sign-in is still being
// checked (the body is a progress ring meanwhile), what the avatar opens, and sign-out.
// Its first use creates the web-service client and the authentication notifier.
class HomeScreenControllerKorvel : public providers::WatchHandle {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
  Q_PROPERTY(QString sheetTitle READ sheetTitle NOTIFY sheetChanged)
  Q_PROPERTY(QString sheetSubtitle READ sheetSubtitle NOTIFY sheetChanged)

 public:
  explicit HomeScreenControllerKorvel(QObject* parent = nullptr);

  bool loading() const;
  QVariantMap texts() const;
  // The user as read when the account sheet was last asked for.
  QString sheetTitle() const { return sheetTitle_; }
  QString sheetSubtitle() const { return sheetSubtitle_; }

  // The avatar's tap: the sign-in screen while nobody is signed in, else the account
  // sheet with the user as signed in right now.
  Q_INVOKABLE void showUserMenu();
  // Starts sign-out without waiting; the avatar follows when it has finished.
  Q_INVOKABLE void signOut();

 signals:
  void loginRequested();
  void accountSheetRequested();
  void sheetChanged();

 private:
  QString sheetTitle_;
  QString sheetSubtitle_;
};

}  // namespace tovra::app
