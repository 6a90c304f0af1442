/*
 * Backs the recording page's QML. Each property reads the recording state and the transcription
 * mode from the container at the moment it is read, and each Q_INVOKABLE action forwards to the
 * recording notifier, the notes provider, the clipboard or the transcript saver. The constructor
 * watches a reduced copy of the recording state, so updates of the levels and the clock do not
 * wake the controller. Actions return early when the handle has no container.
 */
#include "app/features_korvel/recording_korvel/recording_screen_controller_korvel.h"

#include "app/core_korvel/models_korvel/word_table_korvel.h"
#include "app/core_korvel/widgets_korvel/messenger_korvel.h"
#include "app/core_korvel/widgets_korvel/screens_korvel.h"
#include "app/features_korvel/recording_korvel/recording_providers_korvel.h"
#include "app/features_korvel/recording_korvel/transcript_saver_korvel.h"
#include "app/features_korvel/settings_korvel/transcription_settings_providers_korvel.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>

namespace tovra::app {

namespace {
// The state as this page's controls show it. The levels and the elapsed time change
// with every audio block and every second and reach the page through
// RecordingMetersKorvel; a change of only those is nothing for the controller.
RecordingStateKorvel withoutFastValues(const RecordingStateKorvel& state) {
  // The three fast fields are zeroed in a full copy, so two states that differ only in them
  // compare equal under the defaulted operator== and the selected value stays the same.
  RecordingStateKorvel shown = state;
  shown.micLevelKorvel = 0.0;
  shown.systemLevelKorvel = 0.0;
  shown.recordingDurationKorvel = {};
  return shown;
}
}  // namespace

RecordingScreenControllerKorvel::RecordingScreenControllerKorvel(QObject* parent) : WatchHandle(parent) {
  // Both providers are watched because the properties depend on both: a change of mode alone can
  // flip recordEnabled, showLoadButton and transcribingText.
  watchSelected(recordingStateProviderKorvel, withoutFastValues);
  watch(transcriptionModeProviderKorvel);
}

bool RecordingScreenControllerKorvel::recording() const {
  return stateIn(container(), recordingStateProviderKorvel).isRecordingKorvel;
}

bool RecordingScreenControllerKorvel::recordEnabled() const {
  const RecordingStateKorvel& s = stateIn(container(), recordingStateProviderKorvel);
  // Only local mode needs a loaded model. For example, local mode with no model loaded and nothing
  // loading gives false, while the same state in cloud mode gives true.
  return !s.isModelLoadingKorvel && !s.isTranscribingKorvel &&
         (stateIn(container(), transcriptionModeProviderKorvel) != TranscriptionModeKorvel::local ||
          s.isModelLoadedKorvel);
}

QString RecordingScreenControllerKorvel::statusLabel() const {
  // Recording is checked first, so a running capture always shows "Recording". The last branch
  // covers a running transcription as well as a local model that is missing.
  if (recording()) return QStringLiteral("Recording");
  if (recordEnabled()) return QStringLiteral("Ready to record");
  if (stateIn(container(), recordingStateProviderKorvel).isModelLoadingKorvel)
    return QStringLiteral("Loading model...");
  return QStringLiteral("Model not ready");
}

QString RecordingScreenControllerKorvel::recordActionName() const {
  return recording() ? QStringLiteral("Stop recording") : QStringLiteral("Start recording");
}

bool RecordingScreenControllerKorvel::showLoadButton() const {
  // Shown only when recording is disabled in local mode and no load is already running.
  return !recordEnabled() &&
         stateIn(container(), transcriptionModeProviderKorvel) == TranscriptionModeKorvel::local &&
         !stateIn(container(), recordingStateProviderKorvel).isModelLoadingKorvel;
}

QString RecordingScreenControllerKorvel::notesHint() const {
  return recording() ? QStringLiteral("Type your thoughts while Tovra records")
                     : QStringLiteral("Start recording, then take notes here");
}

QString RecordingScreenControllerKorvel::notesPlaceholder() const {
  return recording() ? QStringLiteral("What are the key points? Action items?")
                     : QStringLiteral("Press record to start taking notes...");
}

bool RecordingScreenControllerKorvel::showCardPanel() const {
  // The panel appears as soon as any one of its four cards has something to show.
  return hasStatus() || hasError() || transcribing() || hasTranscript();
}

bool RecordingScreenControllerKorvel::hasStatus() const {
  return stateIn(container(), recordingStateProviderKorvel).statusMessageKorvel.has_value();
}
QString RecordingScreenControllerKorvel::statusMessage() const {
  return stateIn(container(), recordingStateProviderKorvel).statusMessageKorvel.value_or(QString());
}
bool RecordingScreenControllerKorvel::hasError() const {
  return stateIn(container(), recordingStateProviderKorvel).errorMessageKorvel.has_value();
}
QString RecordingScreenControllerKorvel::errorMessage() const {
  return stateIn(container(), recordingStateProviderKorvel).errorMessageKorvel.value_or(QString());
}
bool RecordingScreenControllerKorvel::canTranscribeAgain() const {
  const RecordingStateKorvel& s = stateIn(container(), recordingStateProviderKorvel);
  // All five conditions must hold: an error on screen, a failed transcription, a known file path,
  // no capture and no transcription running.
  return s.errorMessageKorvel && s.transcriptionFailedKorvel && s.currentRecordingPathKorvel &&
         !s.isRecordingKorvel && !s.isTranscribingKorvel;
}
bool RecordingScreenControllerKorvel::transcribing() const {
  return stateIn(container(), recordingStateProviderKorvel).isTranscribingKorvel;
}

QString RecordingScreenControllerKorvel::transcribingText() const {
  static constexpr WordTableKorvel<TranscriptionModeKorvel, 3> kTexts({{
      {TranscriptionModeKorvel::local, "Transcribing locally..."},
      {TranscriptionModeKorvel::cloud, "Transcribing with OpenAI Whisper..."},
      {TranscriptionModeKorvel::byok, "Transcribing with your API key..."},
  }});
  // The text follows the mode as it is now, so changing the mode during a transcription changes
  // this text.
  return kTexts.wordOf(stateIn(container(), transcriptionModeProviderKorvel));
}

bool RecordingScreenControllerKorvel::hasTranscript() const {
  return stateIn(container(), recordingStateProviderKorvel).transcriptKorvel.has_value();
}
QString RecordingScreenControllerKorvel::transcript() const {
  return stateIn(container(), recordingStateProviderKorvel).transcriptKorvel.value_or(QString());
}

QString RecordingScreenControllerKorvel::transcriptTitle() const {
  // A recording that was cut short replaces the fixed title from texts().
  if (stateIn(container(), recordingStateProviderKorvel).recordingCutShortKorvel)
    return QStringLiteral("Partial transcript (the recording stopped early)");
  return texts().transcriptTitle;
}

void RecordingScreenControllerKorvel::pageShown() {
  if (!container()) return;
  const RecordingStateKorvel& s = stateIn(container(), recordingStateProviderKorvel);
  // This returns when the mode is not local or a model is already loaded or loading, so reopening
  // the page never starts a second load.
  if (stateIn(container(), transcriptionModeProviderKorvel) != TranscriptionModeKorvel::local ||
      s.isModelLoadedKorvel || s.isModelLoadingKorvel)
    return;
  container()
      ->notifier(recordingStateProviderKorvel)
      ->loadWhisperModelKorvel(container()->read(transcriptionModelProviderKorvel));
}

void RecordingScreenControllerKorvel::pressRecord() {
  // The rule that disables the button also guards this call, so neither a start nor a stop goes
  // through while a model loads or a transcription runs.
  if (!container() || !recordEnabled()) return;
  const auto notifier = container()->notifier(recordingStateProviderKorvel);
  if (recording()) {
    // The returned future is dropped: the outcome reaches the page through the watched state.
    notifier->stopRecordingKorvel();
  } else {
    notifier->startRecordingKorvel();
  }
}

void RecordingScreenControllerKorvel::loadModel() {
  if (!container()) return;
  // Unlike pageShown, this starts a load whatever the state, using the model key read at this
  // moment.
  container()
      ->notifier(recordingStateProviderKorvel)
      ->loadWhisperModelKorvel(container()->read(transcriptionModelProviderKorvel));
}

void RecordingScreenControllerKorvel::clearError() {
  if (container()) container()->notifier(recordingStateProviderKorvel)->clearErrorKorvel();
}

void RecordingScreenControllerKorvel::transcribeAgain() {
  // The same rule that shows the card's button guards the action.
  if (container() && canTranscribeAgain())
    container()->notifier(recordingStateProviderKorvel)->transcribeAgainKorvel();
}

void RecordingScreenControllerKorvel::setNotes(const QString& text) {
  if (container()) container()->notifier(meetingNotesProviderKorvel)->set(text);
}

void RecordingScreenControllerKorvel::copyTranscript() {
  if (!hasTranscript()) return;
  // Without a clipboard nothing is copied, but the message is shown all the same.
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(transcript());
  MessengerKorvel::showText(QStringLiteral("Copied to clipboard"));
}

void RecordingScreenControllerKorvel::saveTranscript() {
  if (!container() || !hasTranscript()) return;
  TranscriptSaverKorvel::saveKorvel(*container(), transcript());
}

double RecordingScreenControllerKorvel::widestDigit(const QFont& font) const {
  const QFontMetricsF metrics(font);
  double widest = 0;
  // Digits can differ in width within a font; the widest advance gives a cell that every digit
  // fits in.
  for (char d = '0'; d <= '9'; ++d) widest = std::max(widest, metrics.horizontalAdvance(QLatin1Char(d)));
  return widest;
}

QString RecordingScreenControllerKorvel::_formatClockKorvel(std::chrono::microseconds duration) {
  using namespace std::chrono;
  // duration_cast truncates, so 59.9 s counts as 59. For example, 3725 s gives 1 h, 2 min and 5 s,
  // shown as "01:02:05", and 125 s gives "02:05". The field width 2 is a minimum, so 100 hours
  // print with three digits.
  const auto totalSeconds = duration_cast<seconds>(duration).count();
  const auto hours = totalSeconds / 3600;
  const auto minutes = (totalSeconds / 60) % 60;
  const auto secs = totalSeconds % 60;
  auto two = [](long long v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
  if (hours > 0) return two(hours) + QLatin1Char(':') + two(minutes) + QLatin1Char(':') + two(secs);
  return two(minutes) + QLatin1Char(':') + two(secs);
}

}  // namespace tovra::app
