#pragma once

#include "platform/providers/watch_handle.h"

#include <QFont>
#include <QQmlEngine>
#include <QString>
#include <QVariantMap>

#include <chrono>

namespace tovra::app {

// The fixed texts of the recording screen.
struct RecordingTextsKorvel {
  Q_GADGET
  QML_VALUE_TYPE(recordingTextsKorvel)
  Q_PROPERTY(QString title MEMBER title CONSTANT)
  Q_PROPERTY(QString audioSettings MEMBER audioSettings CONSTANT)
  Q_PROPERTY(QString transcriptionSettings MEMBER transcriptionSettings CONSTANT)
  Q_PROPERTY(QString load MEMBER load CONSTANT)
  Q_PROPERTY(QString meetingNotes MEMBER meetingNotes CONSTANT)
  Q_PROPERTY(QString clearError MEMBER clearError CONSTANT)
  Q_PROPERTY(QString transcribeAgain MEMBER transcribeAgain CONSTANT)
  Q_PROPERTY(QString transcriptTitle MEMBER transcriptTitle CONSTANT)
  Q_PROPERTY(QString copy MEMBER copy CONSTANT)
  Q_PROPERTY(QString save MEMBER save CONSTANT)
  Q_PROPERTY(QString aiFeatures MEMBER aiFeatures CONSTANT)
  Q_PROPERTY(QString microphoneLevel MEMBER microphoneLevel CONSTANT)
  Q_PROPERTY(QString systemLevel MEMBER systemLevel CONSTANT)

 public:
  QString title = QStringLiteral("New Note");
  QString audioSettings = QStringLiteral("Audio Settings");
  QString transcriptionSettings = QStringLiteral("Transcription Settings");
  QString load = QStringLiteral("Load");
  QString meetingNotes = QStringLiteral("Meeting Notes");
  QString clearError = QStringLiteral("Close");
  QString transcribeAgain = QStringLiteral("Transcribe again");
  QString transcriptTitle = QStringLiteral("Transcript");
  QString copy = QStringLiteral("Copy to clipboard");
  QString save = QStringLiteral("Save");
  QString aiFeatures = QStringLiteral("AI Features");
  QString microphoneLevel = QStringLiteral("Microphone level");
  QString systemLevel = QStringLiteral("System audio level");

  bool operator==(const RecordingTextsKorvel&) const = default;
};

// The recording screen's side in C++: what every control shows in the current
// recording state and transcription mode, and what its buttons do. The recording
// itself lives in the application-wide notifier, so closing the page ends nothing.
// The levels and the clock are RecordingMetersKorvel's.
class RecordingScreenControllerKorvel : public tovra::providers::WatchHandle {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(tovra::app::RecordingTextsKorvel texts READ texts CONSTANT)
  Q_PROPERTY(bool recording READ recording NOTIFY recordingChanged)
  Q_PROPERTY(bool recordEnabled READ recordEnabled NOTIFY recordEnabledChanged)
  Q_PROPERTY(QString statusLabel READ statusLabel NOTIFY statusLabelChanged)
  Q_PROPERTY(QString recordActionName READ recordActionName NOTIFY recordActionNameChanged)
  Q_PROPERTY(bool showLoadButton READ showLoadButton NOTIFY showLoadButtonChanged)
  Q_PROPERTY(QString notesHint READ notesHint NOTIFY notesHintChanged)
  Q_PROPERTY(QString notesPlaceholder READ notesPlaceholder NOTIFY notesPlaceholderChanged)
  Q_PROPERTY(bool showCardPanel READ showCardPanel NOTIFY showCardPanelChanged)
  Q_PROPERTY(bool hasStatus READ hasStatus NOTIFY hasStatusChanged)
  Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY statusMessageChanged)
  Q_PROPERTY(bool hasError READ hasError NOTIFY hasErrorChanged)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
  Q_PROPERTY(bool canTranscribeAgain READ canTranscribeAgain NOTIFY canTranscribeAgainChanged)
  Q_PROPERTY(bool transcribing READ transcribing NOTIFY transcribingChanged)
  Q_PROPERTY(QString transcribingText READ transcribingText NOTIFY transcribingTextChanged)
  Q_PROPERTY(bool hasTranscript READ hasTranscript NOTIFY hasTranscriptChanged)
  Q_PROPERTY(QString transcript READ transcript NOTIFY transcriptChanged)
  Q_PROPERTY(QString transcriptTitle READ transcriptTitle NOTIFY transcriptTitleChanged)

 public:
  explicit RecordingScreenControllerKorvel(QObject* parent = nullptr);

  RecordingTextsKorvel texts() const { return {}; }
  bool recording() const;
  // No model load and no transcription running, and in local mode a loaded model.
  bool recordEnabled() const;
  QString statusLabel() const;
  // What the record button does when pressed, for screen readers (its icon says it).
  QString recordActionName() const;
  bool showLoadButton() const;
  QString notesHint() const;
  QString notesPlaceholder() const;
  bool showCardPanel() const;
  bool hasStatus() const;
  QString statusMessage() const;
  bool hasError() const;
  QString errorMessage() const;
  // The error card offers to transcribe the last recording again: its transcription
  // failed, and neither a capture nor a transcription runs.
  bool canTranscribeAgain() const;
  bool transcribing() const;
  QString transcribingText() const;
  bool hasTranscript() const;
  QString transcript() const;
  // The transcript card's title; it says so when the recording ended before its stop
  // and the transcript covers only the part recorded until then.
  QString transcriptTitle() const;

  // Once per opening of the page, after its first frame: loads the chosen model in
  // local mode when none is loaded or loading.
  Q_INVOKABLE void pageShown();
  // The record button: stop while recording, start otherwise; nothing while disabled.
  Q_INVOKABLE void pressRecord();
  Q_INVOKABLE void loadModel();
  Q_INVOKABLE void clearError();
  Q_INVOKABLE void transcribeAgain();
  Q_INVOKABLE void setNotes(const QString& text);
  Q_INVOKABLE void copyTranscript();
  Q_INVOKABLE void saveTranscript();
  // The title the transcript detail page gives a transcript just made.
  Q_INVOKABLE static QString transcriptDetailTitle() { return QStringLiteral("New Recording"); }

  // The widest advance of the ten digits in font: the width of a digit's cell.
  Q_INVOKABLE double widestDigit(const QFont& font) const;

 signals:
  void recordingChanged();
  void recordEnabledChanged();
  void statusLabelChanged();
  void recordActionNameChanged();
  void showLoadButtonChanged();
  void notesHintChanged();
  void notesPlaceholderChanged();
  void showCardPanelChanged();
  void hasStatusChanged();
  void statusMessageChanged();
  void hasErrorChanged();
  void errorMessageChanged();
  void canTranscribeAgainChanged();
  void transcribingChanged();
  void transcribingTextChanged();
  void hasTranscriptChanged();
  void transcriptChanged();
  void transcriptTitleChanged();

 private:
  // The meters show the elapsed time in the same form; tests check the rule through
  // the probe.
  friend class RecordingMetersKorvel;
  friend struct RecordingRulesProbe;

  // "mm:ss", or "hh:mm:ss" from the first hour on.
  static QString _formatClockKorvel(std::chrono::microseconds duration);
};

}  // namespace tovra::app
