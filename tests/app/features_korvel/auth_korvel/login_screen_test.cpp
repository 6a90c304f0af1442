// The sign-in screen as rendered, driven with real clicks and keys, against a web
// service on loopback.

#include "tests/app/features_korvel/screen_fixture.h"

namespace tovra::test {
namespace {

using app::AuthStatusKorvel;

// Each helper works on the page as a user would, and the checks read only visible items and the
// auth status.
class LoginScreenTest : public ScreenTest {
 protected:
  // Begins from a fresh app, and "loginScreen" is awaited with the same number that the
  // late-success test later confirms through pageDepth() for the page above home.
  void openLogin() {
    startApp();
    click("avatarSignInButton");
    ASSERT_TRUE(waitForPage("loginScreen", 2));
  }
  void submit(const QString& email, const QString& password) {
    typeInto("loginEmailField", email);
    typeInto("loginPasswordField", password);
    click("loginSubmitButton");
  }
  QString emailError() { return fieldError("loginEmailField"); }
  QString passwordError() { return fieldError("loginPasswordField"); }
  // The error item's name is the field's name with "Error" appended, for example "loginEmailField"
  // becomes "loginEmailFieldError". A hidden error item reads as "".
  QString fieldError(const QString& field) {
    return isShown(field + "Error") ? text(field + "Error") : QString();
  }
  QString banner() { return isShown("loginErrorBanner") ? text("loginErrorBannerText") : QString(); }
  // Both conditions must hold together, which ties the banner text to the auth status being
  // errorKorvel.
  bool failedWith(const QString& message) {
    return waitUntil([&] { return status() == AuthStatusKorvel::errorKorvel && banner() == message; },
                     kScreenWaitMs);
  }
};

// A freshly opened page shows no banner.
TEST_F(LoginScreenTest, ShowsItsTexts) {
  openLogin();
  for (const char* t : {"Sign In", "Welcome to Tovra", "AI-powered meeting transcription", "Forgot password?",
                        "Don't have an account? ", "Sign Up", "Continue without account",
                        "Local transcription works without an account.\nCloud features require sign in."}) {
    EXPECT_NE(harness->findText(t, 2000), nullptr) << t;
  }
  EXPECT_EQ(item("loginEmailField")->property("label").toString(), "Email");
  EXPECT_EQ(item("loginEmailField")->property("hint").toString(), "Enter your email");
  EXPECT_EQ(item("loginPasswordField")->property("label").toString(), "Password");
  EXPECT_EQ(item("loginPasswordField")->property("hint").toString(), "Enter your password");
  EXPECT_FALSE(isShown("loginErrorBanner"));
}

TEST_F(LoginScreenTest, ValidatesOnSubmitOnly) {
  struct Row {
    QString email, password, emailError, passwordError;
  };
  // The address is checked exactly as typed, so a leading or trailing space fails. A last group of
  // 1 or 5 letters also fails. The sign-in password only has to be non-empty, so "x" passes. The
  // last row shows the email message without a password message.
  const Row rows[] = {
      {"", "", "Please enter your email", "Please enter your password"},
      {"ada@example.org", "", "", "Please enter your password"},
      {" ada@example.org", "x", "Please enter a valid email", ""},
      {"ada@example.org ", "x", "Please enter a valid email", ""},
      {"ada+tag@example.org", "x", "Please enter a valid email", ""},
      {"ada@localhost", "x", "Please enter a valid email", ""},
      {"ada@example.c", "x", "Please enter a valid email", ""},
      {"ada@example.abcde", "x", "Please enter a valid email", ""},
      {"", "secret", "Please enter your email", ""},
  };
  openLogin();
  // Nothing is checked while typing.
  typeInto("loginEmailField", "not an address");
  EXPECT_EQ(emailError(), "");
  for (const Row& row : rows) {
    submit(row.email, row.password);
    EXPECT_TRUE(
        waitUntil([&] { return emailError() == row.emailError && passwordError() == row.passwordError; },
                  kScreenWaitMs))
        << "email \"" << row.email.toStdString() << "\" password \"" << row.password.toStdString()
        << "\": got \"" << emailError().toStdString() << "\" and \"" << passwordError().toStdString() << "\"";
    // The message stays while the user edits, until the next submit.
    typeInto("loginEmailField", "x");
    EXPECT_EQ(emailError(), row.emailError);
  }
  // Every row failed the checks, so no sign-in request may have been sent.
  EXPECT_EQ(service.count(kLoginPath), 0) << "invalid input reached the service";
}

// A mixed-case address with a hyphen and a digit passes the pattern. The password is sent with its
// spaces, untrimmed. The 401 reply keeps the page open, so the fields can still be read.
TEST_F(LoginScreenTest, SendsTheAddressAndTheExactPassword) {
  service.answer("POST", kLoginPath, answers::failure(401, "Invalid email or password"));
  openLogin();
  submit("Ada.Lovelace-1@Mail.Example.co", " p ");
  ASSERT_TRUE(failedWith("Invalid email or password"));
  const auto sent = service.requestsTo(kLoginPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].jsonObject().value("emailKorvel").toString(), "Ada.Lovelace-1@Mail.Example.co");
  EXPECT_EQ(sent[0].jsonObject().value("passwordKorvel").toString(), " p ");
  // The typed texts stay for another try.
  EXPECT_EQ(item("loginEmailFieldInput")->property("text").toString(), "Ada.Lovelace-1@Mail.Example.co");
  EXPECT_EQ(currentPageName(), "loginScreen");
}

TEST_F(LoginScreenTest, FailuresShowInTheBanner) {
  struct Row {
    LoopbackResponse answer;
    QString message;
  };
  // A refusal shows "Login failed" and a dropped connection shows "Network error". A server
  // message is copied into the banner text unchanged, tags and entities included.
  const Row rows[] = {
      {answers::failure(401, "Invalid email or password"), "Invalid email or password"},
      {answers::refusal(), "Login failed"},
      {LoopbackResponse::connectionDropped(), "Network error"},
      {answers::failure(400, "<b>Bad</b> request &amp; more"), "<b>Bad</b> request &amp; more"},
  };
  openLogin();
  for (const Row& row : rows) {
    service.answer("POST", kLoginPath, row.answer);
    submit("ada@example.org", "secret");
    EXPECT_TRUE(failedWith(row.message))
        << row.message.toStdString() << ", banner shows " << banner().toStdString();
    // After each failure the button stops being busy, so the next row can submit.
    EXPECT_FALSE(item("loginSubmitButton")->property("busy").toBool());
  }
}

// The first failure puts a banner up. The second attempt is then held by a gate so the busy state
// can be looked at.
TEST_F(LoginScreenTest, WhileSigningInOnlyTheButtonIsBusyAndDoneStillSubmits) {
  service.answer("POST", kLoginPath, answers::refusal());
  openLogin();
  submit("ada@example.org", "secret");
  ASSERT_TRUE(failedWith("Login failed"));

  auto gate = std::make_shared<LoopbackGate>();
  service.answer("POST", kLoginPath, answers::failure(401, "Still wrong").heldBy(gate));
  // The fields still hold the first attempt's text, so this click submits again.
  click("loginSubmitButton");
  QQuickItem* button = item("loginSubmitButton");
  ASSERT_TRUE(waitUntil([&] { return button->property("busy").toBool(); }, kScreenWaitMs));
  EXPECT_FALSE(button->isEnabled());
  // While the new attempt runs, the banner is hidden.
  EXPECT_FALSE(isShown("loginErrorBanner")) << "the old error stays while the new attempt runs";
  // The busy ring lives inside the button, 20 units wide with a stroke of 2.
  QQuickItem* ring = findItem(button, "buttonBusyRing");
  ASSERT_NE(ring, nullptr);
  EXPECT_TRUE(ring->isVisible());
  EXPECT_EQ(ring->width(), 20);
  EXPECT_EQ(ring->property("strokeWidth").toDouble(), 2);
  // No visible item in the button may still carry the "Sign In" label while it is busy.
  for (QQuickItem* inside : visualItems(button)) {
    if (inside != button && shown(inside)) {
      EXPECT_NE(inside->property("text").toString(), "Sign In") << "the label still shows";
    }
  }

  // The disabled button does nothing; the password field's Done key submits again.
  harness->click(button);
  // Two requests so far: the refused one and the held one.
  ASSERT_TRUE(service.server.waitForRequestCount(2));
  click("loginPasswordFieldInput");
  harness->pressKey(Qt::Key_Return);
  // The password field's Return key submits even while the button is disabled, which brings the
  // total to 3 while the gate is still closed.
  ASSERT_TRUE(waitUntil([&] { return service.count(kLoginPath) == 3; }, kScreenWaitMs));
  gate->open();
  ASSERT_TRUE(failedWith("Still wrong"));
  EXPECT_TRUE(button->isEnabled());
  // The total stays at 3, so the click on the disabled button sent nothing.
  EXPECT_EQ(service.count(kLoginPath), 3);
}

// Nothing blocks a second submit through Return, so two held requests reach the service.
TEST_F(LoginScreenTest, PressingDoneTwiceSendsTwoSignIns) {
  auto gate = std::make_shared<LoopbackGate>();
  service.answer("POST", kLoginPath, answers::refusal().heldBy(gate));
  openLogin();
  typeInto("loginEmailField", "ada@example.org");
  typeInto("loginPasswordField", "secret");
  harness->pressKey(Qt::Key_Return);
  harness->pressKey(Qt::Key_Return);
  EXPECT_TRUE(waitUntil([&] { return service.count(kLoginPath) == 2; }, kScreenWaitMs));
  gate->open();
  ASSERT_TRUE(failedWith("Login failed"));
}

// On success the stack goes back to home at depth 1. The avatar takes the initials "AL" from the
// display name "Ada Lovelace", and service.accessToken() then reports the reply's "a1".
TEST_F(LoginScreenTest, SuccessClosesTheScreenAndTheAvatarShowsTheUser) {
  service.answer("POST", kLoginPath,
                 answers::signedIn("a1", "r1", answers::user("ada@example.org", "pro", "Ada Lovelace")));
  openLogin();
  submit("ada@example.org", "secret");
  ASSERT_TRUE(waitForPage("homeScreen", 1));
  ASSERT_TRUE(waitShown("avatarCircle"));
  EXPECT_EQ(text("avatarInitials"), "AL");
  EXPECT_EQ(service.accessToken(), std::optional<QString>("a1"));
}

// The user leaves the sign-in page and opens settings before the held success arrives.
TEST_F(LoginScreenTest, ALateSuccessDoesNotCloseAnotherPage) {
  auto gate = std::make_shared<LoopbackGate>();
  service.answer("POST", kLoginPath, answers::signedIn("a1", "r1").heldBy(gate));
  openLogin();
  submit("ada@example.org", "secret");
  ASSERT_TRUE(service.server.waitForRequestCount(1));
  click("continueWithoutAccountButton");
  ASSERT_TRUE(waitForPage("homeScreen", 1));
  click("homeSettingsButton");
  ASSERT_TRUE(waitForPage("settingsScreen", 2));
  gate->open();
  // The late success still signs the user in, but the navigation waits below must leave settings
  // on top at depth 2.
  ASSERT_TRUE(waitUntil([&] { return status() == AuthStatusKorvel::authenticatedKorvel; }, kScreenWaitMs));
  ASSERT_TRUE(waitForPostedWork());
  ASSERT_TRUE(waitUntil([&] { return navigatorIdle(); }, kScreenWaitMs));
  EXPECT_EQ(currentPageName(), "settingsScreen");
  EXPECT_EQ(harness->pageDepth(), 2);
}

// Going to sign-up resets the status from errorKorvel to unauthenticatedKorvel and hides the
// banner. Coming back gives a new sign-in page, so the typed email is gone too.
TEST_F(LoginScreenTest, SignUpAndSignInReplaceEachOtherAndDropTheError) {
  service.answer("POST", kLoginPath, answers::failure(401, "Invalid email or password"));
  openLogin();
  submit("ada@example.org", "secret");
  ASSERT_TRUE(failedWith("Invalid email or password"));
  click("signUpButton");
  ASSERT_TRUE(waitForPage("registerScreen", 2));
  EXPECT_EQ(status(), AuthStatusKorvel::unauthenticatedKorvel);
  EXPECT_FALSE(isShown("registerErrorBanner"));
  click("signInButton");
  ASSERT_TRUE(waitForPage("loginScreen", 2));
  EXPECT_FALSE(isShown("loginErrorBanner"));
  // A fresh form: the typed texts were dropped with the old page.
  EXPECT_EQ(item("loginEmailFieldInput")->property("text").toString(), "");
}

// Here the status stays errorKorvel after leaving through "Continue without account", so the
// reopened page shows the same banner again.
TEST_F(LoginScreenTest, ContinueWithoutAccountClosesAndTheErrorComesBackWithTheScreen) {
  service.answer("POST", kLoginPath, answers::failure(401, "Invalid email or password"));
  openLogin();
  submit("ada@example.org", "secret");
  ASSERT_TRUE(failedWith("Invalid email or password"));
  click("continueWithoutAccountButton");
  ASSERT_TRUE(waitForPage("homeScreen", 1));
  click("avatarSignInButton");
  ASSERT_TRUE(waitForPage("loginScreen", 2));
  EXPECT_TRUE(failedWith("Invalid email or password"));
}

// The reset screen opens on top of the sign-in page (number 3 against 2), so going back returns to
// that same page with its typed email.
TEST_F(LoginScreenTest, ForgotPasswordOpensAboveAndComesBackToTheSameForm) {
  openLogin();
  typeInto("loginEmailField", "ada@example.org");
  click("forgotPasswordButton");
  ASSERT_TRUE(waitForPage("forgotPasswordScreen", 3));
  click("appBarBack");
  ASSERT_TRUE(waitForPage("loginScreen", 2));
  EXPECT_EQ(item("loginEmailFieldInput")->property("text").toString(), "ada@example.org");
}

TEST_F(LoginScreenTest, TheToggleShowsAndHidesThePassword) {
  openLogin();
  QQuickItem* input = item("loginPasswordFieldInput");
  // A non-zero echoMode means hidden text, since 0 is the normal echo mode of a text input.
  const int password = input->property("echoMode").toInt();
  EXPECT_NE(password, 0) << "the password shows at first";
  EXPECT_EQ(item("loginPasswordFieldToggle")->property("accessibleName").toString(), "Show password");
  // The first click shows the text and swaps the accessible name from "Show password" to "Hide
  // password". The second click restores the starting mode.
  click("loginPasswordFieldToggle");
  ASSERT_TRUE(waitUntil([&] { return input->property("echoMode").toInt() == 0; }, kScreenWaitMs));
  EXPECT_EQ(item("loginPasswordFieldToggle")->property("accessibleName").toString(), "Hide password");
  click("loginPasswordFieldToggle");
  ASSERT_TRUE(waitUntil([&] { return input->property("echoMode").toInt() == password; }, kScreenWaitMs));
}

}  // namespace
}  // namespace tovra::test
