#pragma once
// The rules of the account forms. Each gives the message to show under its field, or
// an empty text when the input passes. Texts are checked exactly as typed.

#include <QString>

#include <optional>

namespace tovra::app {

// One or more of letters, digits, "_", "-" and ".", then "@", then one or more groups
// of letters, digits, "_" or "-" each followed by a dot, and a last group of 2 to 4 of
// those, filling the whole text (ASCII letters only, case-sensitive classes).
bool isValidEmailKorvel(const QString& email);

QString emailErrorKorvel(const QString& email);
// The password-reset form's looser rule: some "@" and some ".", anywhere.
QString resetEmailErrorKorvel(const QString& email);
QString loginPasswordErrorKorvel(const QString& password);
// At least 8 UTF-16 code units.
QString newPasswordErrorKorvel(const QString& password);
QString confirmPasswordErrorKorvel(const QString& confirmation, const QString& password);

// The display name sent with a registration: the name trimmed, absent when that is empty.
std::optional<QString> displayNameFromKorvel(const QString& name);

}  // namespace tovra::app
