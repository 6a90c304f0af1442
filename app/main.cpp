#include "app/main.h"

#include "app/core_korvel/widgets_korvel/messenger_korvel.h"
#include "app/features_korvel/settings_korvel/preference_save_status_korvel.h"
#include "platform/providers/providers.h"

#include <QFont>
#include <QGuiApplication>
#include <QLocale>
#include <QQuickStyle>
#include <QUrl>

namespace tovra::app {

namespace {
channels::BinaryMessenger* g_messenger = nullptr;

// Tells each new spell of failed preference saves once, through the message host, for
// as long as the scope lives.
void tellFailedPreferenceSaves(providers::ProviderContainer& scope) {
  static const QString kTellerName = QStringLiteral("preferenceSaveTeller");
  if (scope.findChild<QObject*>(kTellerName, Qt::FindDirectChildrenOnly)) return;
  auto* teller = new QObject(&scope);
  teller->setObjectName(kTellerName);
  auto told = std::make_shared<int>(0);
  auto listening = std::make_shared<providers::Subscription>();
  *listening = scope.listen(preferenceSaveStatusProviderKorvel, [&scope, told] {
    const PreferenceSaveStatusKorvel& status = scope.read(preferenceSaveStatusProviderKorvel);
    if (!status.failing || status.failedSpells <= *told) return;
    *told = status.failedSpells;
    MessengerKorvel::showText(status.message, MessageKindKorvel::Failure, 8000);
  });
  QObject::connect(teller, &QObject::destroyed, [listening] { listening->close(); });
}
}  // namespace

void initialiseViewLayer() {
  static bool done = false;
  if (done) return;
  done = true;
  QQuickStyle::setStyle(QStringLiteral("Material"));
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  QFont font(QStringLiteral("Inter"));
  font.setPixelSize(14);
  QGuiApplication::setFont(font);
}

channels::BinaryMessenger* pluginChannelMessenger() { return g_messenger; }

void main(embedder::AppHost& host) {
  initialiseViewLayer();
  g_messenger = host.messenger();
  // The root scope lives as long as the application. A harness that runs the
  // application with its own scope (fakes in place of the service, the store, the
  // plug-in) installs it before.
  if (!providers::ProviderContainer::root()) {
    static providers::ProviderContainer* root = new providers::ProviderContainer();
    providers::ProviderContainer::setRoot(root);
  }
  tellFailedPreferenceSaves(*providers::ProviderContainer::root());
  host.runApp(QUrl(QString::fromLatin1(kRootView)));
}

}  // namespace tovra::app
