#pragma once

#include "app/features_korvel/settings_korvel/transcription_mode_korvel.h"
#include "platform/providers/watch_handle.h"

#include <QList>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>

namespace tovra::app {

// One row of a choice sheet: the value it stores, its title and an optional subtitle.
struct ChoiceKorvel {
  Q_GADGET
  QML_VALUE_TYPE(choice)
  Q_PROPERTY(QString value MEMBER value CONSTANT)
  Q_PROPERTY(QString title MEMBER title CONSTANT)
  Q_PROPERTY(QString subtitle MEMBER subtitle CONSTANT)

 public:
  QString value;
  QString title;
  QString subtitle;

  bool operator==(const ChoiceKorvel&) const = default;
};

// The scheme colour a mode card's badge and icon are drawn in.
namespace ModeAccentKorvel {
Q_NAMESPACE
QML_ELEMENT
enum Accent { Tertiary, Primary, Secondary };
Q_ENUM_NS(Accent)
}  // namespace ModeAccentKorvel

// One transcription-mode card as shown right now.
struct ModeCardKorvel {
  Q_GADGET
  QML_VALUE_TYPE(modeCard)
  Q_PROPERTY(QString mode MEMBER mode CONSTANT)
  Q_PROPERTY(QString title MEMBER title CONSTANT)
  Q_PROPERTY(QString subtitle MEMBER subtitle CONSTANT)
  Q_PROPERTY(QString badge MEMBER badge CONSTANT)
  Q_PROPERTY(tovra::app::ModeAccentKorvel::Accent accent MEMBER accent CONSTANT)
  Q_PROPERTY(QString description MEMBER description CONSTANT)
  Q_PROPERTY(QString icon MEMBER icon CONSTANT)
  Q_PROPERTY(bool selectable MEMBER selectable CONSTANT)
  Q_PROPERTY(bool selected MEMBER selected CONSTANT)
  // Why it cannot be chosen; empty while it can.
  Q_PROPERTY(QString reason MEMBER reason CONSTANT)
  Q_PROPERTY(bool showConfigure MEMBER showConfigure CONSTANT)

 public:
  QString mode;
  QString title;
  QString subtitle;
  QString badge;
  ModeAccentKorvel::Accent accent = ModeAccentKorvel::Tertiary;
  QString description;
  QString icon;
  bool selectable = true;
  bool selected = false;
  QString reason;
  bool showConfigure = false;

  bool operator==(const ModeCardKorvel&) const = default;
};

// The words of the transcription-settings screen.
struct TranscriptionSettingsTextsKorvel {
  Q_GADGET
  QML_VALUE_TYPE(transcriptionSettingsTexts)
  Q_PROPERTY(QString title MEMBER title CONSTANT)
  Q_PROPERTY(QString modeSection MEMBER modeSection CONSTANT)
  Q_PROPERTY(QString configureApiKeys MEMBER configureApiKeys CONSTANT)
  Q_PROPERTY(QString languageSection MEMBER languageSection CONSTANT)
  Q_PROPERTY(QString autoDetect MEMBER autoDetect CONSTANT)
  Q_PROPERTY(QString autoDetectSubtitle MEMBER autoDetectSubtitle CONSTANT)
  Q_PROPERTY(QString language MEMBER language CONSTANT)
  Q_PROPERTY(QString selectLanguage MEMBER selectLanguage CONSTANT)
  Q_PROPERTY(QString modelSection MEMBER modelSection CONSTANT)
  Q_PROPERTY(QString whisperModel MEMBER whisperModel CONSTANT)
  Q_PROPERTY(QString selectModel MEMBER selectModel CONSTANT)
  Q_PROPERTY(QString advancedSection MEMBER advancedSection CONSTANT)
  Q_PROPERTY(QString priority MEMBER priority CONSTANT)
  Q_PROPERTY(QString prioritySubtitle MEMBER prioritySubtitle CONSTANT)
  Q_PROPERTY(QString audioQuality MEMBER audioQuality CONSTANT)
  Q_PROPERTY(QString audioQualitySubtitle MEMBER audioQualitySubtitle CONSTANT)
  Q_PROPERTY(QString diarization MEMBER diarization CONSTANT)
  Q_PROPERTY(QString diarizationSubtitle MEMBER diarizationSubtitle CONSTANT)
  Q_PROPERTY(QString wordTimestamps MEMBER wordTimestamps CONSTANT)
  Q_PROPERTY(QString wordTimestampsSubtitle MEMBER wordTimestampsSubtitle CONSTANT)
  Q_PROPERTY(QString aboutModes MEMBER aboutModes CONSTANT)
  Q_PROPERTY(QString localLabel MEMBER localLabel CONSTANT)
  Q_PROPERTY(QString localInfo MEMBER localInfo CONSTANT)
  Q_PROPERTY(QString cloudLabel MEMBER cloudLabel CONSTANT)
  Q_PROPERTY(QString cloudInfo MEMBER cloudInfo CONSTANT)
  Q_PROPERTY(QString byokLabel MEMBER byokLabel CONSTANT)
  Q_PROPERTY(QString byokInfo MEMBER byokInfo CONSTANT)

 public:
  QString title = QStringLiteral("Transcription Settings");
  QString modeSection = QStringLiteral("Transcription Mode");
  QString configureApiKeys = QStringLiteral("Configure API Keys");
  QString languageSection = QStringLiteral("Language");
  QString autoDetect = QStringLiteral("Auto-detect language");
  QString autoDetectSubtitle = QStringLiteral("Automatically detect the spoken language");
  QString language = QStringLiteral("Language");
  QString selectLanguage = QStringLiteral("Select Language");
  QString modelSection = QStringLiteral("Model");
  QString whisperModel = QStringLiteral("Whisper Model");
  QString selectModel = QStringLiteral("Select Model");
  QString advancedSection = QStringLiteral("Advanced");
  QString priority = QStringLiteral("Processing Priority");
  QString prioritySubtitle = QStringLiteral("Balanced");
  QString audioQuality = QStringLiteral("Audio Quality");
  QString audioQualitySubtitle = QStringLiteral("High (16kHz, 16-bit)");
  QString diarization = QStringLiteral("Speaker diarization");
  QString diarizationSubtitle = QStringLiteral("Identify different speakers");
  QString wordTimestamps = QStringLiteral("Word timestamps");
  QString wordTimestampsSubtitle = QStringLiteral("Include timing for each word");
  QString aboutModes = QStringLiteral("About Transcription Modes");
  QString localLabel = QStringLiteral("Local");
  QString localInfo = QStringLiteral("Best for privacy. Runs on your device.");
  QString cloudLabel = QStringLiteral("Cloud");
  QString cloudInfo = QStringLiteral("Best quality. Uses our OpenAI integration.");
  QString byokLabel = QStringLiteral("BYOK");
  QString byokInfo = QStringLiteral("Best value. Use your own API keys.");

  bool operator==(const TranscriptionSettingsTextsKorvel&) const = default;
};

// The upload languages in the order the sheet lists them (code, name).
const QList<ChoiceKorvel>& transcriptionLanguagesKorvel();
// The name of a language code; "Unknown" for a code not in the list.
QString languageNameKorvel(const QString& code);
// The models offered in a mode (key, label): the on-device files for `local`, the web
// service's models for the other two.
const QList<ChoiceKorvel>& modelTableKorvel(TranscriptionModeKorvel mode);
// The label of a model key in the mode's table; "Unknown" for a key outside it.
QString modelLabelKorvel(TranscriptionModeKorvel mode, const QString& key);
// The three mode cards for the current mode and sign-in.
QList<ModeCardKorvel> modeCardsKorvel(TranscriptionModeKorvel current, bool signedIn);

// The transcription-settings screen: shows and changes the application-wide mode,
// model, upload language and language detection. It keeps nothing of its own.
class TranscriptionSettingsScreenControllerKorvel : public tovra::providers::WatchHandle {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(tovra::app::TranscriptionSettingsTextsKorvel texts READ texts CONSTANT)
  Q_PROPERTY(QVariantList modeCards READ modeCards NOTIFY modeCardsChanged)
  Q_PROPERTY(bool autoDetect READ autoDetect NOTIFY autoDetectChanged)
  Q_PROPERTY(QString languageCode READ languageCode NOTIFY languageCodeChanged)
  Q_PROPERTY(QString languageName READ languageName NOTIFY languageNameChanged)
  Q_PROPERTY(QString modelKey READ modelKey NOTIFY modelKeyChanged)
  Q_PROPERTY(QString modelLabel READ modelLabel NOTIFY modelLabelChanged)
  Q_PROPERTY(QVariantList modelOptions READ modelOptions NOTIFY modelOptionsChanged)
  Q_PROPERTY(QVariantList languageOptions READ languageOptions CONSTANT)
  Q_PROPERTY(QVariantList priorityOptions READ priorityOptions CONSTANT)
  Q_PROPERTY(QVariantList audioQualityOptions READ audioQualityOptions CONSTANT)
  // The rows of the card that explains the modes: the mode as title, the text as subtitle.
  Q_PROPERTY(QVariantList aboutRows READ aboutRows CONSTANT)

 public:
  explicit TranscriptionSettingsScreenControllerKorvel(QObject* parent = nullptr);

  TranscriptionSettingsTextsKorvel texts() const { return {}; }
  QVariantList modeCards() const;
  bool autoDetect() const;
  QString languageCode() const;
  QString languageName() const { return languageNameKorvel(languageCode()); }
  QString modelKey() const;
  QString modelLabel() const { return modelLabelKorvel(mode(), modelKey()); }
  QVariantList modelOptions() const;
  QVariantList languageOptions() const;
  QVariantList priorityOptions() const;
  QVariantList audioQualityOptions() const;
  QVariantList aboutRows() const;

  // Takes the mode only when its card can be chosen right now.
  Q_INVOKABLE void chooseMode(const QString& mode);
  Q_INVOKABLE void setAutoDetect(bool on);
  Q_INVOKABLE void setLanguage(const QString& code);
  Q_INVOKABLE void setModel(const QString& key);

 signals:
  void modeCardsChanged();
  void autoDetectChanged();
  void languageCodeChanged();
  void languageNameChanged();
  void modelKeyChanged();
  void modelLabelChanged();
  void modelOptionsChanged();

 private:
  TranscriptionModeKorvel mode() const;
  bool signedIn() const;
};

}  // namespace tovra::app
