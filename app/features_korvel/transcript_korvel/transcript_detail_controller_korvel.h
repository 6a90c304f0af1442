#pragma once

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
  Q_PROPERTY(QString transcriptText MEMBER transcriptText_ NOTIFY transcriptTextChanged)

 public:
  // Windows wider than this show the AI column beside the text.
  static constexpr double kWideLayoutWidthKorvel = 800;

  explicit TranscriptDetailControllerKorvel(QObject* parent = nullptr) : QObject(parent) {}

  TranscriptDetailTextsKorvel texts() const { return {}; }

  Q_INVOKABLE static bool isWide(double windowWidth) { return windowWidth > kWideLayoutWidthKorvel; }
  // Puts the text on the clipboard and says so.
  Q_INVOKABLE void copyTranscript() const;
  // True when the share dialog may open (someone is signed in); otherwise says why not.
  Q_INVOKABLE bool share() const;

 signals:
  void transcriptTextChanged();

 private:
  QString transcriptText_;
};

}  // namespace tovra::app
