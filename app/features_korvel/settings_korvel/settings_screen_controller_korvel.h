/*
 * Declares what the settings screen's QML reads: two value types, one of constant words and one of
 * plans, and the controller that exposes them with the signed-in state and the two account lines.
 * The words and plans carry no state, and every read builds a new copy. The account properties
 * carry NOTIFY signals. The invokable methods are the screen's actions: opening the maker's pages,
 * sign-out, and the sign-in-required message.
 */
#pragma once

#include "platform/providers/watch_handle.h"

#include <QQmlEngine>
#include <QString>
#include <QVariantList>

namespace tovra::app {

// The words of the settings screen and its dialogs.
struct SettingsTextsKorvel {
  // A Q_GADGET with MEMBER CONSTANT properties: QML reads each field as it stands and never sees
  // it change.
  Q_GADGET
  QML_VALUE_TYPE(settingsTexts)
  Q_PROPERTY(QString title MEMBER title CONSTANT)
  Q_PROPERTY(QString account MEMBER account CONSTANT)
  Q_PROPERTY(QString signInCardTitle MEMBER signInCardTitle CONSTANT)
  Q_PROPERTY(QString signInCardText MEMBER signInCardText CONSTANT)
  Q_PROPERTY(QString signIn MEMBER signIn CONSTANT)
  Q_PROPERTY(QString transcription MEMBER transcription CONSTANT)
  Q_PROPERTY(QString transcriptionSettings MEMBER transcriptionSettings CONSTANT)
  Q_PROPERTY(QString transcriptionSettingsSubtitle MEMBER transcriptionSettingsSubtitle CONSTANT)
  Q_PROPERTY(QString apiKeys MEMBER apiKeys CONSTANT)
  Q_PROPERTY(QString apiKeysSubtitle MEMBER apiKeysSubtitle CONSTANT)
  Q_PROPERTY(QString storage MEMBER storage CONSTANT)
  Q_PROPERTY(QString localStorage MEMBER localStorage CONSTANT)
  Q_PROPERTY(QString localStorageSubtitle MEMBER localStorageSubtitle CONSTANT)
  Q_PROPERTY(QString cloudSync MEMBER cloudSync CONSTANT)
  Q_PROPERTY(QString cloudSyncEnabled MEMBER cloudSyncEnabled CONSTANT)
  Q_PROPERTY(QString cloudSyncSignedOut MEMBER cloudSyncSignedOut CONSTANT)
  Q_PROPERTY(QString signInRequired MEMBER signInRequired CONSTANT)
  Q_PROPERTY(QString appearance MEMBER appearance CONSTANT)
  Q_PROPERTY(QString theme MEMBER theme CONSTANT)
  Q_PROPERTY(QString themeSubtitle MEMBER themeSubtitle CONSTANT)
  Q_PROPERTY(QString themeSystem MEMBER themeSystem CONSTANT)
  Q_PROPERTY(QString themeLight MEMBER themeLight CONSTANT)
  Q_PROPERTY(QString themeDark MEMBER themeDark CONSTANT)
  Q_PROPERTY(QString about MEMBER about CONSTANT)
  Q_PROPERTY(QString aboutApp MEMBER aboutApp CONSTANT)
  Q_PROPERTY(QString version MEMBER version CONSTANT)
  Q_PROPERTY(QString appName MEMBER appName CONSTANT)
  Q_PROPERTY(QString versionNumber MEMBER versionNumber CONSTANT)
  Q_PROPERTY(QString aboutBody MEMBER aboutBody CONSTANT)
  Q_PROPERTY(QString viewLicenses MEMBER viewLicenses CONSTANT)
  Q_PROPERTY(QString close MEMBER close CONSTANT)
  Q_PROPERTY(QString privacyPolicy MEMBER privacyPolicy CONSTANT)
  Q_PROPERTY(QString termsOfService MEMBER termsOfService CONSTANT)
  Q_PROPERTY(QString helpSupport MEMBER helpSupport CONSTANT)
  Q_PROPERTY(QString signOut MEMBER signOut CONSTANT)
  Q_PROPERTY(QString signOutQuestion MEMBER signOutQuestion CONSTANT)
  Q_PROPERTY(QString cancel MEMBER cancel CONSTANT)
  Q_PROPERTY(QString upgradePlan MEMBER upgradePlan CONSTANT)
  Q_PROPERTY(QString recommended MEMBER recommended CONSTANT)

 public:
  // The default member initialisers are the only source of these words, so a default-constructed
  // value carries all of them.
  QString title = QStringLiteral("Settings");
  QString account = QStringLiteral("Account");
  QString signInCardTitle = QStringLiteral("Sign in to unlock cloud features");
  QString signInCardText = QStringLiteral("Sync transcripts, cloud transcription, and more.");
  QString signIn = QStringLiteral("Sign In");
  QString transcription = QStringLiteral("Transcription");
  QString transcriptionSettings = QStringLiteral("Transcription Settings");
  QString transcriptionSettingsSubtitle = QStringLiteral("Provider, language, model");
  QString apiKeys = QStringLiteral("API Keys (BYOK)");
  QString apiKeysSubtitle = QStringLiteral("Use your own OpenAI, Anthropic keys");
  QString storage = QStringLiteral("Storage");
  QString localStorage = QStringLiteral("Local Storage");
  QString localStorageSubtitle = QStringLiteral("Manage offline transcripts");
  QString cloudSync = QStringLiteral("Cloud Sync");
  QString cloudSyncEnabled = QStringLiteral("Enabled");
  QString cloudSyncSignedOut = QStringLiteral("Sign in to enable");
  QString signInRequired = QStringLiteral("Sign in required");
  QString appearance = QStringLiteral("Appearance");
  QString theme = QStringLiteral("Theme");
  QString themeSubtitle = QStringLiteral("System default");
  QString themeSystem = QStringLiteral("System");
  QString themeLight = QStringLiteral("Light");
  QString themeDark = QStringLiteral("Dark");
  QString about = QStringLiteral("About");
  QString aboutApp = QStringLiteral("About Tovra");
  // version and versionNumber hold the same number in two forms, so a change to one needs the
  // other.
  QString version = QStringLiteral("Version 0.1.0");
  QString appName = QStringLiteral("Tovra");
  QString versionNumber = QStringLiteral("0.1.0");
  // The \n\n pairs leave blank lines that split the text into paragraphs.
  QString aboutBody = QStringLiteral(
      "AI-powered meeting transcription platform.\n\n"
      "\u201CLet every word be seasoned with grace.\u201D\n\n"
      "Made with gratitude to God.");
  QString viewLicenses = QStringLiteral("View licenses");
  QString close = QStringLiteral("Close");
  QString privacyPolicy = QStringLiteral("Privacy Policy");
  QString termsOfService = QStringLiteral("Terms of Service");
  QString helpSupport = QStringLiteral("Help & Support");
  QString signOut = QStringLiteral("Sign Out");
  QString signOutQuestion = QStringLiteral(
      "Are you sure you want to sign out?\n\nYour local transcripts will remain on this device.");
  QString cancel = QStringLiteral("Cancel");
  QString upgradePlan = QStringLiteral("Upgrade Plan");
  QString recommended = QStringLiteral("Recommended");

  // Field-by-field equality, so two default-constructed values are always equal.
  bool operator==(const SettingsTextsKorvel&) const = default;
};

// One plan of the upgrade dialog.
struct PlanOptionKorvel {
  // The value type of one upgrade-plan card; planOptions wraps each one in a QVariant.
  Q_GADGET
  QML_VALUE_TYPE(planOption)
  Q_PROPERTY(QString name MEMBER name CONSTANT)
  Q_PROPERTY(QString price MEMBER price CONSTANT)
  Q_PROPERTY(QString description MEMBER description CONSTANT)
  Q_PROPERTY(bool recommended MEMBER recommended CONSTANT)

 public:
  QString name;
  QString price;
  QString description;
  // In planOptions, only the last of the three plans sets this.
  bool recommended = false;

  bool operator==(const PlanOptionKorvel&) const = default;
};

// The settings screen: who is signed in (it follows the authentication state), the
// maker's pages and sign-out.
class SettingsScreenControllerKorvel : public tovra::providers::WatchHandle {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(tovra::app::SettingsTextsKorvel texts READ texts CONSTANT)
  Q_PROPERTY(QVariantList planOptions READ planOptions CONSTANT)
  Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)
  Q_PROPERTY(QString accountTitle READ accountTitle NOTIFY accountTitleChanged)
  Q_PROPERTY(QString accountSubtitle READ accountSubtitle NOTIFY accountSubtitleChanged)

 public:
  // The parent owns the controller in Qt's object tree; the constructor starts watching the
  // authentication provider.
  explicit SettingsScreenControllerKorvel(QObject* parent = nullptr);

  // A fresh default copy on each read, so the words come only from the field initialisers.
  SettingsTextsKorvel texts() const { return {}; }
  // Rebuilt on every read: three plans in a fixed order.
  QVariantList planOptions() const;
  // False while there is no container, as well as while signed out.
  bool signedIn() const;
  // The display name, else the e-mail.
  QString accountTitle() const;
  // "FREE Plan", "PRO Plan", ...
  QString accountSubtitle() const;

  // Each path goes through openMakerPage, which turns it into a URL and opens it only if the
  // launcher can.
  Q_INVOKABLE void openPrivacyPolicy() { openMakerPage(QStringLiteral("/privacy")); }
  Q_INVOKABLE void openTermsOfService() { openMakerPage(QStringLiteral("/terms")); }
  Q_INVOKABLE void openHelp() { openMakerPage(QStringLiteral("/help")); }
  // Starts sign-out without waiting for it.
  Q_INVOKABLE void signOut();
  // The message that a sign-in is needed, with a "Sign In" action that asks for the
  // sign-in page (only while this screen is still there).
  Q_INVOKABLE void showSignInRequired();

 signals:
  void signedInChanged();
  void accountTitleChanged();
  void accountSubtitleChanged();
  // The "Sign In" action of the sign-in-required message was taken.
  void signInRequested();

 private:
  // Shared by the three open methods; it stays silent when there is no container, no launcher, or
  // a URL the launcher refuses.
  void openMakerPage(const QString& path);
};

}  // namespace tovra::app
