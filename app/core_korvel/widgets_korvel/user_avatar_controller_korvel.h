#pragma once

#include "platform/providers/watch_handle.h"

#include <QQmlEngine>
#include <QString>
#include <QUrl>

namespace tovra::app {

// The initials shown for a user without a picture: at most two characters, upper case.
// The text is cut at every whitespace character and every "@"; the first characters
// of the first two non-empty pieces make the initials, and a text with a single
// non-empty piece gives that piece's first two characters. A character is what the
// reader sees as one (a surrogate pair or a letter with its accents is never split).
QString getInitialsKorvel(const QString& text);

// What the avatar button shows: a sign-in button while nobody is signed in, the user's
// picture or initials once signed in. Follows the authentication state.
class UserAvatarControllerKorvel : public tovra::providers::WatchHandle {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)
  Q_PROPERTY(QString initials READ initials NOTIFY initialsChanged)
  Q_PROPERTY(QUrl pictureUrl READ pictureUrl NOTIFY pictureUrlChanged)
  Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY hasPictureChanged)
  Q_PROPERTY(QString signInTooltip READ signInTooltip CONSTANT)
  Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY accessibleNameChanged)

 public:
  explicit UserAvatarControllerKorvel(QObject* parent = nullptr);

  bool signedIn() const;
  QString initials() const;
  // Only an http or https address; the picture address comes from the web service and
  // must not make the application read local files.
  QUrl pictureUrl() const;
  bool hasPicture() const { return !pictureUrl().isEmpty(); }
  QString signInTooltip() const { return QStringLiteral("Sign in"); }
  // The signed-in circle's name for screen readers: the name it stands for.
  QString accessibleName() const;

 signals:
  void signedInChanged();
  void initialsChanged();
  void pictureUrlChanged();
  void hasPictureChanged();
  void accessibleNameChanged();
};

}  // namespace tovra::app
