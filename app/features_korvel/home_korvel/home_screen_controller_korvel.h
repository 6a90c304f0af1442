#pragma once

#include "platform/providers/watch_handle.h"

#include <QQmlEngine>
#include <QString>

namespace tovra::app {

// The fixed texts of the home screen.
struct HomeTextsKorvel {
  Q_GADGET
  QML_VALUE_TYPE(homeTextsKorvel)
  Q_PROPERTY(QString title MEMBER title CONSTANT)
  Q_PROPERTY(QString settingsButton MEMBER settingsButton CONSTANT)
  Q_PROPERTY(QString newNote MEMBER newNote CONSTANT)
  Q_PROPERTY(QString newNoteSubtitle MEMBER newNoteSubtitle CONSTANT)
  Q_PROPERTY(QString recentNotes MEMBER recentNotes CONSTANT)
  Q_PROPERTY(QString viewAll MEMBER viewAll CONSTANT)
  Q_PROPERTY(QString noNotes MEMBER noNotes CONSTANT)
  Q_PROPERTY(QString noNotesHint MEMBER noNotesHint CONSTANT)
  Q_PROPERTY(QString settings MEMBER settings CONSTANT)
  Q_PROPERTY(QString apiKeys MEMBER apiKeys CONSTANT)
  Q_PROPERTY(QString billing MEMBER billing CONSTANT)
  Q_PROPERTY(QString signOut MEMBER signOut CONSTANT)
  Q_PROPERTY(QString accountSheet MEMBER accountSheet CONSTANT)

 public:
  QString title = QStringLiteral("Tovra");
  QString settingsButton = QStringLiteral("Settings");
  QString newNote = QStringLiteral("New Note");
  QString newNoteSubtitle = QStringLiteral("Start recording your meeting");
  QString recentNotes = QStringLiteral("Recent Notes");
  QString viewAll = QStringLiteral("View All");
  QString noNotes = QStringLiteral("No notes yet");
  QString noNotesHint = QStringLiteral("Tap \"New Note\" to start your first meeting");
  QString settings = QStringLiteral("Settings");
  QString apiKeys = QStringLiteral("API Keys");
  QString billing = QStringLiteral("Billing");
  QString signOut = QStringLiteral("Sign Out");
  QString accountSheet = QStringLiteral("Account");

  bool operator==(const HomeTextsKorvel&) const = default;
};

// The home screen's side in C++: its texts, whether the stored sign-in is still being
// checked (the body is a progress ring meanwhile), what the avatar opens, and sign-out.
// Its first use creates the web-service client and the authentication notifier.
class HomeScreenControllerKorvel : public tovra::providers::WatchHandle {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
  Q_PROPERTY(tovra::app::HomeTextsKorvel texts READ texts CONSTANT)
  Q_PROPERTY(QString sheetTitle READ sheetTitle NOTIFY sheetTitleChanged)
  Q_PROPERTY(QString sheetSubtitle READ sheetSubtitle NOTIFY sheetSubtitleChanged)

 public:
  explicit HomeScreenControllerKorvel(QObject* parent = nullptr);

  bool loading() const;
  HomeTextsKorvel texts() const { return {}; }
  // The user as read when the account sheet was last asked for.
  QString sheetTitle() const { return sheetTitle_; }
  QString sheetSubtitle() const { return sheetSubtitle_; }

  // The avatar's tap: the sign-in screen while nobody is signed in, else the account
  // sheet with the user as signed in right now.
  Q_INVOKABLE void showUserMenu();
  // Starts sign-out without waiting; the avatar follows when it has finished.
  Q_INVOKABLE void signOut();

 signals:
  void loginRequested();
  void accountSheetRequested();
  void loadingChanged();
  void sheetTitleChanged();
  void sheetSubtitleChanged();

 private:
  QString sheetTitle_;
  QString sheetSubtitle_;
};

}  // namespace tovra::app
