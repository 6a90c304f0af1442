// The rules of the sign-in and registration forms, case by case.

#include "app/features_korvel/auth_korvel/auth_validation_korvel.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace tovra::app {
namespace {

struct EmailCase {
  const char* email;
  bool valid;
};

TEST(AuthValidationKorvel, EmailPattern) {
  const EmailCase cases[] = {
      {"ada@example.org", true},
      {"ada.lovelace@example.org", true},
      {"ada-lovelace@mail.example.co.uk", true},
      {"first.last-name_1@sub.domain.io", true},
      {"ADA@EXAMPLE.ORG", true},
      {"a@b.cd", true},
      {".ada.@example.org", true},  // dots anywhere before "@"
      {"ada@my-host.example.com", true},
      {"ada@example.info", true},      // last group of 4
      {"ada@example.c_m", true},       // "_" counts as a word character
      {"ada+tag@example.org", false},  // plus sign before "@"
      {"ada@localhost", false},        // no dot after "@"
      {"ada@example.c", false},        // last group of 1
      {"ada@example.museum", false},   // last group of 5
      {"ada@example.org.", false},
      {"ada@.org", false},
      {"@example.org", false},
      {"ada@@example.org", false},
      {"ada example@example.org", false},
      {" ada@example.org", false},  // checked as typed, not trimmed
      {"ada@example.org ", false},
      {"ada@example.org\n", false},  // "$" must not let a final newline through
      {"adä@example.org", false},    // ASCII letters only
      {"ada@exämple.org", false},
      {"ada@example.örg", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isValidEmailKorvel(QString::fromUtf8(c.email)), c.valid) << "\"" << c.email << "\"";
  }
}

TEST(AuthValidationKorvel, FieldMessages) {
  EXPECT_EQ(emailErrorKorvel(""), "Please enter your email");
  EXPECT_EQ(emailErrorKorvel(" "), "Please enter a valid email");
  EXPECT_EQ(emailErrorKorvel("ada@example"), "Please enter a valid email");
  EXPECT_EQ(emailErrorKorvel("ada@example.org"), "");

  EXPECT_EQ(loginPasswordErrorKorvel(""), "Please enter your password");
  EXPECT_EQ(loginPasswordErrorKorvel("x"), "");
  EXPECT_EQ(loginPasswordErrorKorvel(" "), "");

  EXPECT_EQ(newPasswordErrorKorvel(""), "Please enter a password");
  EXPECT_EQ(newPasswordErrorKorvel("1234567"), "Password must be at least 8 characters");
  EXPECT_EQ(newPasswordErrorKorvel("12345678"), "");
  // Counted in UTF-16 code units: four characters outside the BMP are eight units.
  EXPECT_EQ(newPasswordErrorKorvel(
                QString::fromUtf8("\xF0\x9F\x94\x91\xF0\x9F\x94\x91\xF0\x9F\x94\x91\xF0\x9F\x94\x91")),
            "");
  EXPECT_EQ(newPasswordErrorKorvel(QString::fromUtf8("\xF0\x9F\x94\x91\xF0\x9F\x94\x91\xF0\x9F\x94\x91")),
            "Password must be at least 8 characters");

  EXPECT_EQ(confirmPasswordErrorKorvel("", ""), "Please confirm your password");
  EXPECT_EQ(confirmPasswordErrorKorvel("", "secret123"), "Please confirm your password");
  EXPECT_EQ(confirmPasswordErrorKorvel("Secret123", "secret123"), "Passwords do not match");
  EXPECT_EQ(confirmPasswordErrorKorvel("secret123 ", "secret123"), "Passwords do not match");
  EXPECT_EQ(confirmPasswordErrorKorvel("secret123", "secret123"), "");
}

TEST(AuthValidationKorvel, DisplayName) {
  EXPECT_EQ(displayNameFromKorvel(""), std::nullopt);
  EXPECT_EQ(displayNameFromKorvel("   "), std::nullopt);
  EXPECT_EQ(displayNameFromKorvel("\t\n"), std::nullopt);
  EXPECT_EQ(displayNameFromKorvel("  Ada Lovelace "), std::optional<QString>("Ada Lovelace"));
  EXPECT_EQ(displayNameFromKorvel("Ada"), std::optional<QString>("Ada"));
}

// The password-reset form only asks for some "@" and some ".", anywhere in the text.
TEST(AuthValidationKorvel, ResetEmailMessages) {
  struct Case {
    const char* email;
    const char* message;
  };
  const Case cases[] = {
      {"", "Please enter your email"},
      {"ada@example.org", ""},
      {"ada.lovelace@localhost", ""},  // the dot before "@" counts
      {" ada@example.org ", ""},       // spaces pass; the address is sent trimmed
      {"ada@localhost", "Please enter a valid email"},
      {"ada.example.org", "Please enter a valid email"},
      {".@", ""},
      {" ", "Please enter a valid email"},
  };
  for (const Case& c : cases) EXPECT_EQ(resetEmailErrorKorvel(c.email), c.message) << c.email;
}

}  // namespace
}  // namespace tovra::app
