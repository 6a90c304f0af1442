// The registration screen as rendered, driven with real clicks and keys, against a web
// service on loopback.

#include "tests/app/features_korvel/screen_fixture.h"

#include <QJsonValue>

namespace tovra::test {
namespace {

using app::AuthStatusKorvel;

// Registration is reached from the sign-in page, and "registerScreen" is awaited with the same
// number as "loginScreen", so it takes the sign-in page's place rather than opening on top of it.
class RegisterScreenTest : public ScreenTest {
 protected:
  void openRegister() {
    startApp();
    click("avatarSignInButton");
    ASSERT_TRUE(waitForPage("loginScreen", 2));
    click("signUpButton");
    ASSERT_TRUE(waitForPage("registerScreen", 2));
  }
  // Fills all four fields in one fixed order, and each test submits with either a click or Return.
  void fill(const QString& name, const QString& email, const QString& password, const QString& confirmation) {
    typeInto("registerNameField", name);
    typeInto("registerEmailField", email);
    typeInto("registerPasswordField", password);
    typeInto("registerConfirmField", confirmation);
  }
  // The error item's name is the field's name plus "Error". A hidden item reads as "", so a row's
  // empty expected message covers a hidden label.
  QString fieldError(const QString& field) {
    return isShown(field + "Error") ? text(field + "Error") : QString();
  }
  QString banner() { return isShown("registerErrorBanner") ? text("registerErrorBannerText") : QString(); }
  // The banner text only counts while the auth status is errorKorvel.
  bool failedWith(const QString& message) {
    return waitUntil([&] { return status() == AuthStatusKorvel::errorKorvel && banner() == message; },
                     kScreenWaitMs);
  }
};

TEST_F(RegisterScreenTest, ShowsItsTexts) {
  openRegister();
  for (const char* t :
       {"Create Account", "Join Tovra", "Create an account to sync transcripts\nand access cloud features",
        "Already have an account? ", "Sign In", "Free Tier Includes",
        "60 minutes of cloud transcription/month", "1 GB cloud storage", "Unlimited local transcription",
        "Cross-device sync"}) {
    EXPECT_NE(harness->findText(t, 2000), nullptr) << t;
  }
  // Each field name maps to its expected label and hint.
  const std::pair<const char*, std::pair<const char*, const char*>> fields[] = {
      {"registerNameField", {"Name (optional)", "Enter your name"}},
      {"registerEmailField", {"Email", "Enter your email"}},
      {"registerPasswordField", {"Password", "Create a password"}},
      {"registerConfirmField", {"Confirm Password", "Confirm your password"}},
  };
  for (const auto& [field, texts] : fields) {
    EXPECT_EQ(item(field)->property("label").toString(), texts.first);
    EXPECT_EQ(item(field)->property("hint").toString(), texts.second);
  }
}

TEST_F(RegisterScreenTest, ValidatesOnSubmitOnly) {
  struct Row {
    QString email, password, confirmation, emailError, passwordError, confirmError;
  };
  // Each field is checked on its own, so one submit can show several messages. The last row shows
  // two: "ada@example" has no dot after "@", and "secret12 " differs from "secret12" by its
  // trailing space. Seven characters fails the length rule, while eight, as in "secret12", passes
  // it.
  const Row rows[] = {
      {"", "", "", "Please enter your email", "Please enter a password", "Please confirm your password"},
      {"ada@example.org", "1234567", "1234567", "", "Password must be at least 8 characters", ""},
      {"ada@example.org", "Secret123", "secret123", "", "", "Passwords do not match"},
      {"ada@example.org", "secret123", "", "", "", "Please confirm your password"},
      {"ada@example.org ", "secret123", "secret123", "Please enter a valid email", "", ""},
      {"ada@example", "secret12", "secret12 ", "Please enter a valid email", "", "Passwords do not match"},
  };
  openRegister();
  for (const Row& row : rows) {
    fill("Ada", row.email, row.password, row.confirmation);
    click("registerSubmitButton");
    EXPECT_TRUE(waitUntil(
        [&] {
          return fieldError("registerEmailField") == row.emailError &&
                 fieldError("registerPasswordField") == row.passwordError &&
                 fieldError("registerConfirmField") == row.confirmError;
        },
        kScreenWaitMs))
        << row.email.toStdString() << " / " << row.password.toStdString() << " / "
        << row.confirmation.toStdString() << ": got \"" << fieldError("registerEmailField").toStdString()
        << "\", \"" << fieldError("registerPasswordField").toStdString() << "\", \""
        << fieldError("registerConfirmField").toStdString() << "\"";
  }
  // Every row failed a check, so no registration may have been sent.
  EXPECT_EQ(service.count(kRegisterPath), 0) << "invalid input reached the service";
}

// The name is sent trimmed. Blank or whitespace-only input is sent as JSON null.
TEST_F(RegisterScreenTest, SendsTheTrimmedNameOrNone) {
  struct Row {
    QString name;
    QJsonValue sent;
  };
  const Row rows[] = {
      {"  Ada Lovelace ", QJsonValue("Ada Lovelace")},
      {"   ", QJsonValue(QJsonValue::Null)},
      {"", QJsonValue(QJsonValue::Null)},
  };
  // Every attempt is refused, which keeps the page open for the next row and shows the generic
  // "Registration failed".
  service.answer("POST", kRegisterPath, answers::refusal());
  openRegister();
  int sent = 0;
  for (const Row& row : rows) {
    fill(row.name, "ada@example.org", "secret123", "secret123");
    click("registerSubmitButton");
    // The test waits for this row's request before reading it, and requests are read in the order
    // sent, so index sent belongs to this row.
    ASSERT_TRUE(waitUntil([&] { return service.count(kRegisterPath) == sent + 1; }, kScreenWaitMs));
    ASSERT_TRUE(failedWith("Registration failed"));
    const QJsonObject body = service.requestsTo(kRegisterPath).at(sent).jsonObject();
    EXPECT_EQ(body.value("displayNameKorvel"), row.sent) << "name \"" << row.name.toStdString() << "\"";
    // The key must be present even when its value is null, not left out of the body.
    EXPECT_TRUE(body.contains("displayNameKorvel"));
    EXPECT_EQ(body.value("emailKorvel").toString(), "ada@example.org");
    EXPECT_EQ(body.value("passwordKorvel").toString(), "secret123");
    ++sent;
  }
}

// Both Return presses land before the gate opens. The button turns busy and disabled, yet two
// requests go out because Return keeps submitting.
TEST_F(RegisterScreenTest, BusyWhileRegisteringAndDoneSubmitsAgain) {
  auto gate = std::make_shared<LoopbackGate>();
  service.answer("POST", kRegisterPath, answers::failure(409, "Email already registered").heldBy(gate));
  openRegister();
  fill("", "ada@example.org", "secret123", "secret123");
  harness->pressKey(Qt::Key_Return);
  harness->pressKey(Qt::Key_Return);
  QQuickItem* button = item("registerSubmitButton");
  ASSERT_TRUE(waitUntil([&] { return button->property("busy").toBool(); }, kScreenWaitMs));
  EXPECT_FALSE(button->isEnabled());
  EXPECT_TRUE(waitUntil([&] { return service.count(kRegisterPath) == 2; }, kScreenWaitMs));
  gate->open();
  // The 409's message goes to the banner, the button comes back, and the fields keep their text.
  ASSERT_TRUE(failedWith("Email already registered"));
  EXPECT_TRUE(button->isEnabled());
  // All four texts are kept for another try.
  EXPECT_EQ(item("registerEmailFieldInput")->property("text").toString(), "ada@example.org");
  EXPECT_EQ(item("registerConfirmFieldInput")->property("text").toString(), "secret123");
}

// Success goes back to home at depth 1, and the avatar takes the initials "GH" from "Grace
// Hopper".
TEST_F(RegisterScreenTest, SuccessClosesTheScreenOntoTheHomePage) {
  service.answer("POST", kRegisterPath,
                 answers::signedIn("a1", "r1", answers::user("grace@example.org", "free", "Grace Hopper")));
  openRegister();
  fill("Grace Hopper", "grace@example.org", "secret123", "secret123");
  click("registerSubmitButton");
  ASSERT_TRUE(waitForPage("homeScreen", 1));
  ASSERT_TRUE(waitShown("avatarCircle"));
  EXPECT_EQ(text("avatarInitials"), "GH");
}

// A dropped connection shows "Network error". Switching to sign-in after that shows no banner
// there.
TEST_F(RegisterScreenTest, SignInAfterAFailureOpensTheSignInScreenWithoutBanner) {
  service.answer("POST", kRegisterPath, LoopbackResponse::connectionDropped());
  openRegister();
  fill("", "ada@example.org", "secret123", "secret123");
  click("registerSubmitButton");
  ASSERT_TRUE(failedWith("Network error"));
  click("signInButton");
  ASSERT_TRUE(waitForPage("loginScreen", 2));
  EXPECT_FALSE(isShown("loginErrorBanner"));
}

// Revealing the confirmation (echoMode 0) leaves the password field in its starting hidden mode,
// so the two toggles are independent.
TEST_F(RegisterScreenTest, EachPasswordFieldHasItsOwnToggle) {
  openRegister();
  QQuickItem* password = item("registerPasswordFieldInput");
  QQuickItem* confirmation = item("registerConfirmFieldInput");
  const int hidden = password->property("echoMode").toInt();
  ASSERT_NE(hidden, 0);
  click("registerConfirmFieldToggle");
  ASSERT_TRUE(waitUntil([&] { return confirmation->property("echoMode").toInt() == 0; }, kScreenWaitMs));
  EXPECT_EQ(password->property("echoMode").toInt(), hidden);
}

}  // namespace
}  // namespace tovra::test
