#include "app/features_korvel/auth_korvel/auth_validation_korvel.h"

#include <QRegularExpression>

namespace tovra::app {

namespace {
// QString::size counts UTF-16 code units, so a 7-letter password fails and an 8-letter one passes;
// the error text spells out the same 8, so both must change together.
constexpr int kMinPasswordLength = 8;
}

bool isValidEmailKorvel(const QString& email) {
  // Spelled out instead of \w so that only ASCII word characters count whatever the
  // engine's Unicode settings; anchored with \A and \z so a trailing newline fails too.
  static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
      QStringLiteral("[A-Za-z0-9_.-]+@([A-Za-z0-9_-]+\\.)+[A-Za-z0-9_-]{2,4}")));
  return pattern.match(email).hasMatch();
}

QString emailErrorKorvel(const QString& email) {
  if (email.isEmpty()) return QStringLiteral("Please enter your email");
  if (!isValidEmailKorvel(email)) return QStringLiteral("Please enter a valid email");
  return QString();
}

QString resetEmailErrorKorvel(const QString& email) {
  if (email.isEmpty()) return QStringLiteral("Please enter your email");
  // This checks only that the characters are present, so "a.b@c" passes here although
  // isValidEmailKorvel rejects it, because nothing after the "@" is followed by a dot.
  if (!email.contains(QLatin1Char('@')) || !email.contains(QLatin1Char('.')))
    return QStringLiteral("Please enter a valid email");
  return QString();
}

QString loginPasswordErrorKorvel(const QString& password) {
  if (password.isEmpty()) return QStringLiteral("Please enter your password");
  return QString();
}

QString newPasswordErrorKorvel(const QString& password) {
  if (password.isEmpty()) return QStringLiteral("Please enter a password");
  if (password.size() < kMinPasswordLength) return QStringLiteral("Password must be at least 8 characters");
  return QString();
}

QString confirmPasswordErrorKorvel(const QString& confirmation, const QString& password) {
  if (confirmation.isEmpty()) return QStringLiteral("Please confirm your password");
  if (confirmation != password) return QStringLiteral("Passwords do not match");
  return QString();
}

std::optional<QString> displayNameFromKorvel(const QString& name) {
  const QString trimmed = name.trimmed();
  // A name of only whitespace gives nullopt, so the registration gets no display name rather than
  // an empty one.
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

}  // namespace tovra::app
