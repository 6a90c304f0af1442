/*
 * Backs the settings screen. Each account getter reads the authentication provider through the
 * container every time it is asked. Sign-out goes through the provider's notifier, and the maker's
 * pages go through the URL launcher. The plan list is rebuilt on each read. Every method that
 * touches the container returns an empty or false answer, or does nothing, while there is none.
 */
#include "app/features_korvel/settings_korvel/settings_screen_controller_korvel.h"

#include "app/core_korvel/launcher_korvel/url_launcher_korvel.h"
#include "app/core_korvel/providers_korvel/providers_korvel.h"
#include "app/core_korvel/widgets_korvel/messenger_korvel.h"

#include <QPointer>

namespace tovra::app {

SettingsScreenControllerKorvel::SettingsScreenControllerKorvel(QObject* parent) : WatchHandle(parent) {
  // Watched so that changes of the authentication state reach this screen through WatchHandle.
  watch(authProviderKorvel);
}

QVariantList SettingsScreenControllerKorvel::planOptions() const {
  const PlanOptionKorvel plans[] = {
      {QStringLiteral("Pro"), QStringLiteral("$15/month"), QStringLiteral("600 minutes cloud transcription"),
       false},
      {QStringLiteral("Team"), QStringLiteral("$25/user/month"),
       QStringLiteral("1200 minutes, shared workspace"), false},
      {QStringLiteral("BYOK"), QStringLiteral("$4/month"), QStringLiteral("Bring your own API keys"), true},
  };
  QVariantList out;
  for (const PlanOptionKorvel& p : plans) out.append(QVariant::fromValue(p));
  return out;
}

bool SettingsScreenControllerKorvel::signedIn() const {
  return container() && container()->read(authProviderKorvel).isSignedIn();
}

QString SettingsScreenControllerKorvel::accountTitle() const {
  if (!container()) return QString();
  const auto& user = container()->read(authProviderKorvel).userKorvel();
  // A user without a display name is titled by e-mail, and no user at all gives an empty title.
  return user ? user->displayNameKorvel().value_or(user->emailKorvel()) : QString();
}

QString SettingsScreenControllerKorvel::accountSubtitle() const {
  if (!container()) return QString();
  const auto& user = container()->read(authProviderKorvel).userKorvel();
  // The tier's wire string is upper-cased and " Plan" is added, e.g. a wire string "pro" gives
  // "PRO Plan".
  return user ? user->subscriptionTierKorvel().wireStringKorvel().toUpper() + QStringLiteral(" Plan")
              : QString();
}

void SettingsScreenControllerKorvel::signOut() {
  if (!container()) return;
  container()->notifier(authProviderKorvel)->logoutKorvel();
}

void SettingsScreenControllerKorvel::showSignInRequired() {
  const SettingsTextsKorvel words;
  // The message outlives the page; its action then has nothing to open.
  const QPointer<SettingsScreenControllerKorvel> screen(this);
  MessengerKorvel::instance()->show({words.signInRequired, MessageKindKorvel::Plain,
                                     MessengerKorvel::kDefaultDurationMs, words.signIn, [screen] {
                                       // The QPointer turns null once the controller is destroyed,
                                       // so a late tap on the action emits nothing instead of
                                       // reaching a freed object.
                                       if (screen) emit screen->signInRequested();
                                     }});
}

void SettingsScreenControllerKorvel::openMakerPage(const QString& path) {
  if (!container()) return;
  const QUrl url = makerPageUrlKorvel(path);
  auto launcher = container()->read(urlLauncherProviderKorvel);
  // A page that cannot be opened is skipped without a word.
  if (launcher && launcher->canLaunchKorvel(url))
    launcher->launchKorvel(url, LaunchModeKorvel::platformDefault);
}

}  // namespace tovra::app
