#pragma once

#include "app/features_korvel/transcript_korvel/text_pieces_korvel.h"
#include "app/features_korvel/transcript_korvel/transcript_texts_korvel.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>

namespace tovra::app {

// The transcript detail screen's side in C++: its texts, the layout rule, and the copy
// and share actions for the text the screen was opened with.
class TranscriptDetailControllerKorvel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(tovra::app::TranscriptDetailTextsKorvel texts READ texts CONSTANT)
  Q_PROPERTY(QString transcriptText READ transcriptText WRITE setTranscriptText NOTIFY transcriptTextChanged)
  Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
  Q_PROPERTY(QString shownTitle READ shownTitle NOTIFY titleChanged)
  Q_PROPERTY(tovra::app::TextPiecesModelKorvel* blocks READ blocks CONSTANT)

 public:
  // Windows wider than this show the AI column beside the text.
  static constexpr double kWideLayoutWidthKorvel = 800;

  explicit TranscriptDetailControllerKorvel(QObject* parent = nullptr);

  TranscriptDetailTextsKorvel texts() const { return {}; }
  QString transcriptText() const { return transcriptText_; }
  void setTranscriptText(const QString& text);
  QString title() const { return title_; }
  void setTitle(const QString& title);
  // The title as the app bar shows it: one line needs only its start.
  QString shownTitle() const { return shortenedKorvel(title_, kShownTitleCharsKorvel); }
  // The text in blocks, for a view that lays out only the ones it shows.
  TextPiecesModelKorvel* blocks() { return &blocks_; }

  Q_INVOKABLE static bool isWide(double windowWidth) { return windowWidth > kWideLayoutWidthKorvel; }
  // Puts the whole text on the clipboard and says so.
  Q_INVOKABLE void copyTranscript() const;
  // True when the share dialog may open (someone is signed in); otherwise says why not.
  Q_INVOKABLE bool share() const;

 signals:
  void transcriptTextChanged();
  void titleChanged();

 private:
  QString transcriptText_;
  QString title_;
  TextPiecesModelKorvel blocks_;
};

}  // namespace tovra::app
