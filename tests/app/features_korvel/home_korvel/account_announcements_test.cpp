// The view-side objects of the account (home screen, avatar, credits card, sign-in,
// registration and password-reset forms) through a whole account story against a web
// service on loopback: after every step each property has announced exactly its own
// changes, so that a binding is evaluated again only when what it shows changed.

#include "app/core_korvel/widgets_korvel/credit_indicator_controller_korvel.h"
#include "app/core_korvel/widgets_korvel/user_avatar_controller_korvel.h"
#include "app/features_korvel/auth_korvel/forgot_password_controller_korvel.h"
#include "app/features_korvel/auth_korvel/login_screen_controller_korvel.h"
#include "app/features_korvel/auth_korvel/register_screen_controller_korvel.h"
#include "app/features_korvel/home_korvel/home_screen_controller_korvel.h"
#include "tests/app/features_korvel/screen_fixture.h"
#include "tests/support/announcements.h"
#include "tests/support/qt_printers.h"

#include <functional>

namespace tovra::test {
namespace {

// Path of the password-reset endpoint. It is answered with success so that the "sent" step of the
// reset form can finish. The credits and sign-in paths used below come from the fixture.
const QString kResetPath = QStringLiteral("/api-korvel/auth-korvel/forgot-password");

class AccountAnnouncementsTest : public ScreenTest {};

TEST_F(AccountAnnouncementsTest, EveryPropertyAnnouncesItsOwnChangesAndNoOthers) {
  // The answers are registered before startApp. The credits answer is what lets the credits
  // controller reach Card mode once the sign-in step succeeds.
  service.answer("GET", kCreditsPath, creditsAnswer(9, "pro", 100));
  service.answer("POST", kLoginPath, answers::signedIn("a1", "r1"));
  service.answer("POST", kResetPath, answers::success());
  startApp();

  app::HomeScreenControllerKorvel home;
  app::UserAvatarControllerKorvel avatar;
  app::CreditIndicatorControllerKorvel credits;
  app::LoginScreenControllerKorvel login;
  app::RegisterScreenControllerKorvel registration;
  app::ForgotPasswordControllerKorvel reset;
  // Each name is paired with its controller so that a failing check says which object announced
  // wrongly. The checks vector below is indexed in the same order.
  const std::vector<std::pair<const char*, QObject*>> watched = {
      {"home", &home},
      {"avatar", &avatar},
      {"credits", &credits},
      {"login", &login},
      {"registration", &registration},
      {"reset", &reset},
  };
  std::vector<std::unique_ptr<Announcements>> checks;
  // Every watcher is attached after all six controllers exist and before the first step, so the
  // faults it reports cover the whole story. checks[i] watches watched[i].second, and the loop at
  // the end relies on that index pairing.
  for (const auto& [name, object] : watched) checks.push_back(std::make_unique<Announcements>(object));

  // A step is an action (run) plus a condition (done) that is polled until the action's effects
  // are visible. A step that repeats an action uses a done that is true at once: the value is
  // unchanged, so no property may announce anything.
  struct Step {
    const char* what;
    std::function<void()> run;
    std::function<bool()> done;
  };
  const Step steps[] = {
      {"sign-in form: a bad address and no password", [&] { login.submit("ada", ""); },
       [&] { return !login.emailError().isEmpty() && !login.passwordError().isEmpty(); }},
      {"sign-in form: the same again", [&] { login.submit("ada", ""); }, [] { return true; }},
      {"sign-in form: a good address, still no password", [&] { login.submit("ada@example.org", ""); },
       [&] { return login.emailError().isEmpty(); }},
      {"sign-in form: the password shown", [&] { login.toggleObscurePassword(); },
       [&] { return !login.obscurePassword(); }},
      {"registration: passwords that differ",
       [&] { registration.submit("", "ada@example.org", "secret1", "x"); },
       [&] { return !registration.confirmError().isEmpty(); }},
      {"registration: the confirmation shown", [&] { registration.toggleObscureConfirmPassword(); },
       [&] { return !registration.obscureConfirmPassword(); }},
      {"password reset: a bad address", [&] { reset.submit("ada"); },
       [&] { return !reset.emailError().isEmpty(); }},
      {"password reset: sent", [&] { reset.submit("ada@example.org"); },
       [&] { return reset.emailSent() && !reset.busy(); }},
      {"signed in, the balance arrives", [&] { login.submit("ada@example.org", "secret"); },
       [&] {
         return avatar.signedIn() && !login.busy() &&
                credits.mode() == app::CreditIndicatorControllerKorvel::Card;
       }},
      {"the account sheet asked for", [&] { home.showUserMenu(); },
       [&] { return !home.sheetTitle().isEmpty(); }},
      {"the account sheet asked for again", [&] { home.showUserMenu(); }, [] { return true; }},
      {"signed out", [&] { home.signOut(); },
       [&] { return !avatar.signedIn() && credits.mode() == app::CreditIndicatorControllerKorvel::Hidden; }},
  };
  // The steps build on each other's state. For example, the reset form is already filled when the
  // sign-in step runs, and sign-out needs the signed-in user.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.run();
    // ASSERT ends the test at the first step whose effect never appears, because every later step
    // would start from the wrong state.
    ASSERT_TRUE(waitUntil(step.done, kScreenWaitMs));
    // After every step each watcher must report an empty fault list. The SCOPED_TRACE above names
    // the step, and the streamed name says which controller failed.
    for (std::size_t i = 0; i < watched.size(); ++i) {
      EXPECT_EQ(checks[i]->faults(), QStringList()) << watched[i].first;
    }
  }
}

}  // namespace
}  // namespace tovra::test
