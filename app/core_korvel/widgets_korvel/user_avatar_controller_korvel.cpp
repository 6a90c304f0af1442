/*
 * Derives the avatar's state from the signed-in user in the provider container. Each getter reads
 * the authentication state afresh, so no value is cached here. getInitialsKorvel() splits a name
 * into pieces at separators and takes grapheme clusters from the first pieces.
 */
#include "app/core_korvel/widgets_korvel/user_avatar_controller_korvel.h"

#include "app/core_korvel/providers_korvel/providers_korvel.h"
#include "app/core_korvel/widgets_korvel/circle_image_korvel.h"

#include <QStringList>
#include <QTextBoundaryFinder>

namespace tovra::app {

namespace {

// The whitespace of the pattern "\s" in the regular expressions the names were
// written for: Unicode spaces, the line and paragraph separators and the byte-order
// mark, but not U+0085.
bool isSeparator(QChar c) {
  if (c == QLatin1Char('@')) return true;
  // Checked before isSpace(), which would count U+0085 as a space.
  if (c.unicode() == 0x85) return false;
  return c.isSpace() || c.unicode() == 0xFEFF;
}

QStringList piecesOf(const QString& text) {
  QStringList pieces;
  QString piece;
  // Keeps empty pieces between neighbouring separators: "a  b" gives "a", "", "b", and
  // getInitialsKorvel drops the empty one.
  for (QChar c : text) {
    if (isSeparator(c)) {
      pieces.append(piece);
      piece.clear();
    } else {
      piece.append(c);
    }
  }
  pieces.append(piece);
  return pieces;
}

// The first `count` user-perceived characters of text.
QString leadingCharacters(const QString& text, int count) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  int end = 0;
  for (int i = 0; i < count; ++i) {
    const qsizetype next = finder.toNextBoundary();
    // toNextBoundary() gives -1 past the end, so a piece shorter than count is returned whole.
    if (next < 0) break;
    end = int(next);
  }
  return text.left(end);
}

std::optional<UserKorvel> signedInUser(providers::ProviderContainer* container) {
  if (!container) return std::nullopt;
  const AuthStateKorvel& state = container->read(authProviderKorvel);
  if (!state.isSignedIn()) return std::nullopt;
  return state.userKorvel();
}

// The display name when set, otherwise the email address.
QString nameOf(const UserKorvel& user) { return user.displayNameKorvel().value_or(user.emailKorvel()); }

}  // namespace

QString getInitialsKorvel(const QString& text) {
  QStringList pieces;
  for (const QString& piece : piecesOf(text)) {
    if (!piece.isEmpty()) pieces.append(piece);
  }
  QString initials;
  if (pieces.size() >= 2) {
    initials = leadingCharacters(pieces[0], 1) + leadingCharacters(pieces[1], 1);
  } else if (pieces.size() == 1) {
    initials = leadingCharacters(pieces[0], 2);
  }
  return initials.toUpper();
}

UserAvatarControllerKorvel::UserAvatarControllerKorvel(QObject* parent) : WatchHandle(parent) {
  watch(authProviderKorvel);
}

bool UserAvatarControllerKorvel::signedIn() const { return signedInUser(container()).has_value(); }

QString UserAvatarControllerKorvel::initials() const {
  const auto user = signedInUser(container());
  return user ? getInitialsKorvel(nameOf(*user)) : QString();
}

QUrl UserAvatarControllerKorvel::pictureUrl() const {
  const auto user = signedInUser(container());
  if (!user || !user->avatarUrlKorvel()) return QUrl();
  // Parsed strictly. An address that CircleImageKorvel::isFetchable rejects becomes an empty URL,
  // so hasPicture() is false.
  const QUrl url(*user->avatarUrlKorvel(), QUrl::StrictMode);
  return CircleImageKorvel::isFetchable(url) ? url : QUrl();
}

QString UserAvatarControllerKorvel::accessibleName() const {
  const auto user = signedInUser(container());
  // With nobody signed in, screen readers hear the sign-in tooltip instead.
  return user ? nameOf(*user) : signInTooltip();
}

}  // namespace tovra::app
