#include "app/main.h"

#include "platform/providers/providers.h"

#include <QFont>
#include <QGuiApplication>
#include <QLocale>
#include <QQuickStyle>
#include <QUrl>

namespace tovra::app {

namespace {
channels::BinaryMessenger* g_messenger = nullptr;
}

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
  host.runApp(QUrl(QString::fromLatin1(kRootView)));
}

}  // namespace tovra::app
