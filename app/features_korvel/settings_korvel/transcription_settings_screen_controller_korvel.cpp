/*
 * Builds the transcription-settings screen's data from the shared settings providers and passes
 * the screen's choices back to them. The constructor watches sign-in and the four settings. Each
 * getter reads afresh from the container, and falls back to local mode, signed out, false or empty
 * text when there is none. Fixed tables become QVariantLists of gadgets that QML reads by
 * property. Mode cards are rebuilt on every read from the current mode and sign-in, and chooseMode
 * rebuilds them to decide whether a mode may be taken.
 */
#include "app/features_korvel/settings_korvel/transcription_settings_screen_controller_korvel.h"

#include "app/core_korvel/providers_korvel/providers_korvel.h"
#include "app/features_korvel/settings_korvel/transcription_settings_providers_korvel.h"

namespace tovra::app {

namespace {

// Returned by labelIn for a value absent from its table, so a label is never left empty.
const QString kUnknown = QStringLiteral("Unknown");

// Scans in order and returns the first match, so a duplicate value would show the earlier title.
// Example: "de" in the language table gives "German", while "xx" gives "Unknown".
QString labelIn(const QList<ChoiceKorvel>& table, const QString& value) {
  for (const ChoiceKorvel& c : table) {
    if (c.value == value) return c.title;
  }
  return kUnknown;
}

// Wraps each gadget in a QVariant in the same order, so QML can read its properties; an empty list
// gives an empty QVariantList.
template <typename T>
QVariantList toVariants(const QList<T>& items) {
  QVariantList out;
  for (const T& item : items) out.append(QVariant::fromValue(item));
  return out;
}

}  // namespace

const QList<ChoiceKorvel>& transcriptionLanguagesKorvel() {
  // Built once, on the first call. "auto" is a row like any other, so languageNameKorvel("auto")
  // gives "Auto-detect".
  static const QList<ChoiceKorvel> languages = {
      {"en", "English", {}},       {"es", "Spanish", {}},    {"fr", "French", {}},  {"de", "German", {}},
      {"it", "Italian", {}},       {"pt", "Portuguese", {}}, {"ru", "Russian", {}}, {"ja", "Japanese", {}},
      {"ko", "Korean", {}},        {"zh", "Chinese", {}},    {"ar", "Arabic", {}},  {"hi", "Hindi", {}},
      {"auto", "Auto-detect", {}},
  };
  return languages;
}

QString languageNameKorvel(const QString& code) { return labelIn(transcriptionLanguagesKorvel(), code); }

const QList<ChoiceKorvel>& modelTableKorvel(TranscriptionModeKorvel mode) {
  // No key appears in both tables. A key stored under one mode therefore shows as "Unknown" in
  // modelLabel after the mode changes.
  static const QList<ChoiceKorvel> local = {
      {"ggml-large-v3.bin", "Large v3 (Best quality)", "ggml-large-v3.bin"},
      {"ggml-medium.bin", "Medium (Balanced)", "ggml-medium.bin"},
      {"ggml-small.bin", "Small (Fast)", "ggml-small.bin"},
      {"ggml-base.bin", "Base (Fastest)", "ggml-base.bin"},
      {"ggml-tiny.bin", "Tiny (Minimal)", "ggml-tiny.bin"},
  };
  static const QList<ChoiceKorvel> service = {
      {"whisper-large-v3", "Large v3 (Best quality)", "whisper-large-v3"},
      {"whisper-large-v2", "Large v2", "whisper-large-v2"},
      {"whisper-medium", "Medium (Faster)", "whisper-medium"},
      {"whisper-small", "Small (Fastest)", "whisper-small"},
      {"whisper-base", "Base (Minimal)", "whisper-base"},
  };
  // Any mode other than local gets the service table.
  return mode == TranscriptionModeKorvel::local ? local : service;
}

QString modelLabelKorvel(TranscriptionModeKorvel mode, const QString& key) {
  return labelIn(modelTableKorvel(mode), key);
}

// Local can always be chosen. Cloud and byok can be chosen only when signedIn, and otherwise carry
// "Sign in required" as their reason.
QList<ModeCardKorvel> modeCardsKorvel(TranscriptionModeKorvel current, bool signedIn) {
  const QString signInRequired = QStringLiteral("Sign in required");
  QList<ModeCardKorvel> cards = {
      {"local",
       "Local (On-Device)",
       "Private, on-device",
       "Free",
       ModeAccentKorvel::Tertiary,
       "Transcription happens entirely on your device. No data is sent to the cloud.",
       "computer",
       true,
       false,
       {},
       false},
      {"cloud", "Cloud", "Fastest, uses credits", "1 credit/min", ModeAccentKorvel::Primary,
       "Audio is sent to our servers for transcription using OpenAI Whisper. Uses your credit balance.",
       "cloud", signedIn, false, signedIn ? QString() : signInRequired, false},
      {"byok", "BYOK (Bring Your Own Key)", "Use your own API key", "Unlimited", ModeAccentKorvel::Secondary,
       "Use your own OpenAI, Anthropic, or custom API key. You pay the provider directly.", "vpn_key",
       signedIn, false, signedIn ? QString() : signInRequired, false},
  };
  // Cards are matched by name, so each card's mode string has to equal what
  // transcriptionModeNameKorvel returns, or no card shows as selected.
  const QString currentName = transcriptionModeNameKorvel(current);
  for (ModeCardKorvel& card : cards) {
    card.selected = card.mode == currentName;
    // Example: with byok current, the byok card is selected and shows Configure, while local and
    // cloud show neither.
    card.showConfigure = card.mode == QLatin1String("byok") && card.selected;
  }
  return cards;
}

TranscriptionSettingsScreenControllerKorvel::TranscriptionSettingsScreenControllerKorvel(QObject* parent)
    : WatchHandle(parent) {
  // Sign-in is watched along with the four settings because it decides which mode cards can be
  // chosen.
  watch(authProviderKorvel);
  watch(transcriptionModeProviderKorvel);
  watch(transcriptionModelProviderKorvel);
  watch(transcriptionLanguageProviderKorvel);
  watch(autoDetectLanguageProviderKorvel);
}

TranscriptionModeKorvel TranscriptionSettingsScreenControllerKorvel::mode() const {
  // With no container the screen behaves as local mode, so modelOptions and modelLabel use the
  // on-device table.
  return container() ? container()->read(transcriptionModeProviderKorvel) : TranscriptionModeKorvel::local;
}

bool TranscriptionSettingsScreenControllerKorvel::signedIn() const {
  // With no container this counts as signed out, so the cloud and byok cards are not selectable.
  return container() && container()->read(authProviderKorvel).isSignedIn();
}

QVariantList TranscriptionSettingsScreenControllerKorvel::modeCards() const {
  return toVariants(modeCardsKorvel(mode(), signedIn()));
}

bool TranscriptionSettingsScreenControllerKorvel::autoDetect() const {
  return container() && container()->read(autoDetectLanguageProviderKorvel);
}

QString TranscriptionSettingsScreenControllerKorvel::languageCode() const {
  return container() ? container()->read(transcriptionLanguageProviderKorvel) : QString();
}

QString TranscriptionSettingsScreenControllerKorvel::modelKey() const {
  return container() ? container()->read(transcriptionModelProviderKorvel) : QString();
}

QVariantList TranscriptionSettingsScreenControllerKorvel::modelOptions() const {
  // Follows mode(), so the offered models switch tables whenever the mode changes.
  return toVariants(modelTableKorvel(mode()));
}

QVariantList TranscriptionSettingsScreenControllerKorvel::languageOptions() const {
  return toVariants(transcriptionLanguagesKorvel());
}

QVariantList TranscriptionSettingsScreenControllerKorvel::priorityOptions() const {
  return toVariants(QList<ChoiceKorvel>{
      {"low", "Power Saving", "Slower but saves battery"},
      {"balanced", "Balanced", "Good balance of speed and power"},
      {"high", "Performance", "Fastest processing"},
  });
}

QVariantList TranscriptionSettingsScreenControllerKorvel::audioQualityOptions() const {
  return toVariants(QList<ChoiceKorvel>{
      {"standard", "Standard (16kHz, 16-bit)", "Recommended for speech"},
      {"high", "High (44.1kHz, 16-bit)", "Better for music/audio quality"},
  });
}

QVariantList TranscriptionSettingsScreenControllerKorvel::aboutRows() const {
  // A default-built texts gadget supplies the labels, so these rows match what texts() shows.
  const TranscriptionSettingsTextsKorvel words;
  return toVariants(QList<ChoiceKorvel>{{QStringLiteral("local"), words.localLabel, words.localInfo},
                                        {QStringLiteral("cloud"), words.cloudLabel, words.cloudInfo},
                                        {QStringLiteral("byok"), words.byokLabel, words.byokInfo}});
}

void TranscriptionSettingsScreenControllerKorvel::chooseMode(const QString& name) {
  if (!container()) return;
  // Rebuilding the cards applies the same sign-in rule the screen shows. A name that matches no
  // card changes nothing.
  for (const ModeCardKorvel& card : modeCardsKorvel(mode(), signedIn())) {
    if (card.mode != name) continue;
    // Example: "cloud" while signed out stops here, and the stored mode stays as it was.
    if (!card.selectable) return;
    container()
        ->notifier(transcriptionModeProviderKorvel)
        ->setModeKorvel(transcriptionModeFromNameKorvel(name));
    return;
  }
}

void TranscriptionSettingsScreenControllerKorvel::setAutoDetect(bool on) {
  if (container()) container()->notifier(autoDetectLanguageProviderKorvel)->set(on);
}

void TranscriptionSettingsScreenControllerKorvel::setLanguage(const QString& code) {
  // The code is not checked against the language list; a code outside it shows as "Unknown" in
  // languageName.
  if (container()) container()->notifier(transcriptionLanguageProviderKorvel)->set(code);
}

void TranscriptionSettingsScreenControllerKorvel::setModel(const QString& key) {
  // Goes through the model notifier's own setter rather than a plain set. The key is not checked
  // against the current mode's table here.
  if (container()) container()->notifier(transcriptionModelProviderKorvel)->setModelKorvel(key);
}

}  // namespace tovra::app
