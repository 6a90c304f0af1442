#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QUrl>

namespace tovra::app {

// Where each screen's page lives, for the views that open it.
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
  Q_PROPERTY(QUrl transcriptionSettings READ transcriptionSettings CONSTANT)

 public:
  explicit ScreensKorvel(QObject* parent = nullptr) : QObject(parent) {}

  static QUrl page(const char* pathBelowApp) {
    return QUrl(QStringLiteral("qrc:/Tovra/") + QLatin1String(pathBelowApp));
  }
  QUrl home() const { return page("features_korvel/home_korvel/HomeScreenKorvel.qml"); }
  QUrl login() const { return page("features_korvel/auth_korvel/LoginScreenKorvel.qml"); }
  QUrl registerScreen() const { return page("features_korvel/auth_korvel/RegisterScreenKorvel.qml"); }
  QUrl forgotPassword() const { return page("features_korvel/auth_korvel/ForgotPasswordScreenKorvel.qml"); }
  QUrl settings() const { return page("features_korvel/settings_korvel/SettingsScreenKorvel.qml"); }
  QUrl apiKeys() const { return page("features_korvel/settings_korvel/ApiKeysScreenKorvel.qml"); }
  QUrl billing() const { return page("features_korvel/billing_korvel/BillingScreenKorvel.qml"); }
  QUrl transcriptList() const {
    return page("features_korvel/transcript_korvel/screens_korvel/TranscriptListScreenKorvel.qml");
  }
  QUrl recording() const { return page("features_korvel/recording_korvel/RecordingScreenKorvel.qml"); }
  QUrl transcriptionSettings() const {
    return page("features_korvel/settings_korvel/TranscriptionSettingsScreenKorvel.qml");
  }
};

}  // namespace tovra::app
