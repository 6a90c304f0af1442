// The password-reset screen as rendered, driven with real clicks and keys, against a
// web service on loopback.

#include "tests/app/features_korvel/screen_fixture.h"

#include <QJsonDocument>

namespace tovra::test {
namespace {

// The screen posts each reset request to this path. Counting and reading the requests here shows
// what left the app, and a count of zero proves that the form's own checks stopped a submit.
const QString kResetPath = QStringLiteral("/api-korvel/auth-korvel/forgot-password");

class ForgotPasswordScreenTest : public ScreenTest {
 protected:
  // Starts a fresh app and reaches the reset screen through the avatar's sign-in button and then
  // "Forgot password?". A failed ASSERT_TRUE inside this void helper returns only from the helper,
  // so the calling test carries on.
  void openReset() {
    startApp();
    click("avatarSignInButton");
    ASSERT_TRUE(waitForPage("loginScreen", 2));
    click("forgotPasswordButton");
    ASSERT_TRUE(waitForPage("forgotPasswordScreen", 3));
  }
  void submit(const QString& email) {
    typeInto("forgotPasswordEmailField", email);
    click("forgotPasswordSubmitButton");
  }
  // A hidden error item reads as an empty QString, which compares equal to "". So "no error"
  // covers both a hidden label and a blank one.
  QString fieldError() {
    return isShown("forgotPasswordEmailFieldError") ? text("forgotPasswordEmailFieldError") : QString();
  }
  // Visibility is read from the banner, but the words come from its separate text item.
  QString banner() {
    return isShown("forgotPasswordErrorBanner") ? text("forgotPasswordErrorBannerText") : QString();
  }
  bool buttonBusy() { return item("forgotPasswordSubmitButton")->property("busy").toBool(); }
};

// Every row runs on one page, so each submit must replace the previous row's message.
TEST_F(ForgotPasswordScreenTest, ValidatesOnSubmitOnly) {
  struct Row {
    QString email, message;
  };
  const Row rows[] = {
      {"", "Please enter your email"},
      {"ada@localhost", "Please enter a valid email"},
      {"ada.example.org", "Please enter a valid email"},
  };
  openReset();
  for (const char* t : {"Reset Password", "Enter your email and we'll send you a reset link",
                        "Send Reset Link", "Remember your password? ", "Sign in"})
    EXPECT_NE(harness->findText(t, 2000), nullptr) << t;
  EXPECT_EQ(item("forgotPasswordEmailField")->property("label").toString(), "Email Address");
  // Typing before any submit shows no error, because the field is checked only when the form is
  // submitted.
  typeInto("forgotPasswordEmailField", "x");
  EXPECT_EQ(fieldError(), "");
  for (const Row& row : rows) {
    submit(row.email);
    // The message can appear a turn of the event loop later, so the test waits for it instead of
    // reading it at once.
    EXPECT_TRUE(waitUntil([&] { return fieldError() == row.message; }, kScreenWaitMs))
        << row.email.toStdString() << ": " << fieldError().toStdString();
  }
  // Every row failed the check, so nothing may have been posted.
  EXPECT_EQ(service.count(kResetPath), 0) << "invalid input reached the service";
}

TEST_F(ForgotPasswordScreenTest, ASuccessShowsTheConfirmationWithTheAddressAsTyped) {
  service.answer("POST", kResetPath, answers::success());
  openReset();
  // The reset check asks only for an "@" and a dot anywhere in the text, so the dot in "ada.l"
  // lets "@localhost" through.
  submit(" ada.l@localhost ");  // a dot before "@" passes; sent trimmed, shown as typed
  ASSERT_TRUE(waitShown("forgotPasswordSent"));
  EXPECT_FALSE(isShown("forgotPasswordForm"));
  // The confirmation repeats the text exactly as typed, spaces included, which is why the address
  // sits between double spaces.
  EXPECT_EQ(text("forgotPasswordSentMessage"),
            "If an account exists for  ada.l@localhost , we've sent password reset instructions.");
  const auto sent = service.requestsTo(kResetPath);
  ASSERT_EQ(sent.size(), 1u);
  // Unlike the confirmation, the request body carries the trimmed address.
  EXPECT_EQ(QJsonDocument::fromJson(sent[0].body).object().value("emailKorvel").toString(),
            "ada.l@localhost");
  EXPECT_FALSE(sent[0].hasHeader("Authorization")) << "the reset request carries no token";
  click("returnToSignInButton");
  EXPECT_TRUE(waitForPage("loginScreen", 2));
}

// Each reply maps to one banner text. A 404 with a message shows that message. A refusal and a 200
// whose body is a JSON array both show the generic text. An HTML 502 page shows "Network error".
TEST_F(ForgotPasswordScreenTest, FailuresShowInTheBannerUntilTheNextSubmit) {
  struct Row {
    LoopbackResponse answer;
    QString banner;
  };
  const Row rows[] = {
      {answers::failure(404, "No such account"), "No such account"},
      {answers::refusal(), "Unable to send reset email"},
      {answers::htmlPage(502), "Network error"},
      {LoopbackResponse::jsonText(200, "[1,2]"), "Unable to send reset email"},
  };
  openReset();
  for (const Row& row : rows) {
    // Each row gets a fresh gate. The reply is held until the gate opens, so the in-flight state
    // can be checked.
    auto gate = std::make_shared<LoopbackGate>();
    service.answer("POST", kResetPath, row.answer.heldBy(gate));
    // Requests pile up across rows, so the wait counts from this row's starting total.
    const int before = service.count(kResetPath);
    submit("ada@example.org");
    // The request must have reached the server before the busy state is checked, or the check
    // could run before the submit took effect.
    ASSERT_TRUE(service.server.waitForRequestCount(before + 1));
    // While it runs: the button is busy and no banner shows.
    EXPECT_TRUE(buttonBusy());
    EXPECT_EQ(banner(), "");
    gate->open();
    EXPECT_TRUE(waitUntil([&] { return banner() == row.banner && !buttonBusy(); }, kScreenWaitMs))
        << row.banner.toStdString() << " / got " << banner().toStdString();
    // A failure keeps the typed address for another try.
    EXPECT_EQ(item("forgotPasswordEmailFieldInput")->property("text").toString(), "ada@example.org");
  }
}

// Both Return presses are sent while the first reply is still held, so two requests reach the
// server. One gate holds both replies, and once it opens the sent view appears.
TEST_F(ForgotPasswordScreenTest, TheDoneKeySendsEachTimeThroughItsOwnClient) {
  auto gate = std::make_shared<LoopbackGate>();
  service.answer("POST", kResetPath, answers::success().heldBy(gate));
  openReset();
  typeInto("forgotPasswordEmailField", "ada@example.org");
  harness->pressKey(Qt::Key_Return);
  harness->pressKey(Qt::Key_Return);
  EXPECT_TRUE(service.server.waitForRequestCount(2));
  gate->open();
  EXPECT_TRUE(waitShown("forgotPasswordSent"));
}

TEST_F(ForgotPasswordScreenTest, ClosingThePageWhileARequestRunsLeavesNothingBehind) {
  auto gate = std::make_shared<LoopbackGate>();
  service.answer("POST", kResetPath, answers::failure(500, "Server down").heldBy(gate));
  openReset();
  submit("ada@example.org");
  ASSERT_TRUE(service.server.waitForRequestCount(1));
  // The user leaves while the held request is still unanswered.
  click("appBarBack");
  ASSERT_TRUE(waitForPage("loginScreen", 2));
  gate->open();
  // These waits run in order: first the reply is delivered, then queued work runs, then navigation
  // settles. Checking the page any earlier could pass before the late failure had been handled.
  ASSERT_TRUE(waitUntil([&] { return service.server.answeredCount() == 1; }, kScreenWaitMs));
  ASSERT_TRUE(waitForPostedWork());
  ASSERT_TRUE(waitUntil([&] { return navigatorIdle(); }, kScreenWaitMs));
  EXPECT_EQ(currentPageName(), "loginScreen");
  EXPECT_EQ(harness->pageDepth(), 2);
  // The form opens afresh.
  click("forgotPasswordButton");
  ASSERT_TRUE(waitForPage("forgotPasswordScreen", 3));
  EXPECT_EQ(banner(), "");
  EXPECT_EQ(item("forgotPasswordEmailFieldInput")->property("text").toString(), "");
}

TEST_F(ForgotPasswordScreenTest, SignInLeadsBack) {
  openReset();
  click("forgotPasswordSignInButton");
  EXPECT_TRUE(waitForPage("loginScreen", 2));
}

}  // namespace
}  // namespace tovra::test
