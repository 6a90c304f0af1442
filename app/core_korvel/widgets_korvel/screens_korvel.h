#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QUrl>

namespace tovra::app {

// The route table: where each screen's page lives, one entry per screen, for the views
// that open it. A screen that is not built yet routes to its stand-in page; when the
// screen arrives, its entry names the screen's own page instead.
class ScreensKorvel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QUrl home READ home CONSTANT)
  Q_PROPERTY(QUrl login READ login CONSTANT)
  Q_PROPERTY(QUrl register READ registerScreen CONSTANT)
  Q_PROPERTY(QUrl forgotPassword READ forgotPassword CONSTANT)
  Q_PROPERTY(QUrl settings READ settings CONSTANT)
  Q_PROPERTY(QUrl apiKeys READ apiKeys CONSTANT)
  Q_PROPERTY(QUrl billing READ billing CONSTANT)
  Q_PROPERTY(QUrl transcriptList READ transcriptList CONSTANT)
  Q_PROPERTY(QUrl recording READ recording CONSTANT)
  Q_PROPERTY(QUrl transcriptDetail READ transcriptDetail CONSTANT)
  Q_PROPERTY(QUrl transcriptionSettings READ transcriptionSettings CONSTANT)

 public:
  explicit ScreensKorvel(QObject* parent = nullptr) : QObject(parent) {}

  static QUrl page(const char* pathBelowApp) {
    return QUrl(QStringLiteral("qrc:/Tovra/") + QLatin1String(pathBelowApp));
  }
  static QUrl home() { return page("features_korvel/home_korvel/HomeScreenKorvel.qml"); }
  static QUrl login() { return page("features_korvel/auth_korvel/LoginScreenKorvel.qml"); }
  static QUrl registerScreen() { return page("features_korvel/auth_korvel/RegisterScreenKorvel.qml"); }
  static QUrl forgotPassword() { return page("features_korvel/auth_korvel/ForgotPasswordScreenKorvel.qml"); }
  static QUrl settings() { return page("features_korvel/settings_korvel/SettingsScreenKorvel.qml"); }
  static QUrl apiKeys() { return page("features_korvel/settings_korvel/ApiKeysScreenKorvel.qml"); }
  static QUrl billing() { return page("features_korvel/billing_korvel/BillingScreenKorvel.qml"); }
  static QUrl transcriptList() {
    return page("features_korvel/transcript_korvel/screens_korvel/TranscriptListScreenKorvel.qml");
  }
  static QUrl recording() { return page("features_korvel/recording_korvel/RecordingScreenKorvel.qml"); }
  static QUrl transcriptDetail() {
    return page("features_korvel/transcript_korvel/screens_korvel/TranscriptDetailScreenKorvel.qml");
  }
  static QUrl transcriptionSettings() {
    return page("features_korvel/settings_korvel/TranscriptionSettingsScreenKorvel.qml");
  }
};

}  // namespace tovra::app
