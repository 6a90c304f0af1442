// The tables behind the transcription-settings and API-keys screens.

#include "app/features_korvel/settings_korvel/api_keys_controller_korvel.h"
#include "app/features_korvel/settings_korvel/transcription_settings_screen_controller_korvel.h"
#include "tests/support/signal_counts.h"

#include <gtest/gtest.h>

#include <functional>

namespace tovra::app {
namespace {

using Mode = TranscriptionModeKorvel;

TEST(TranscriptionSettingsTables, LanguageNames) {
  QStringList codes;
  for (const ChoiceKorvel& l : transcriptionLanguagesKorvel()) codes << l.value;
  EXPECT_EQ(codes,
            QStringList({"en", "es", "fr", "de", "it", "pt", "ru", "ja", "ko", "zh", "ar", "hi", "auto"}));
  struct Case {
    const char* code;
    const char* name;
  };
  const Case cases[] = {{"en", "English"}, {"pt", "Portuguese"}, {"hi", "Hindi"}, {"auto", "Auto-detect"},
                        {"nl", "Unknown"}, {"EN", "Unknown"},    {"", "Unknown"}};
  for (const Case& c : cases) EXPECT_EQ(languageNameKorvel(c.code), c.name) << c.code;
}

TEST(TranscriptionSettingsTables, ModelLabelsFollowTheModesTable) {
  struct Case {
    Mode mode;
    const char* key;
    const char* label;
  };
  const Case cases[] = {
      {Mode::local, "ggml-large-v3.bin", "Large v3 (Best quality)"},
      {Mode::local, "ggml-base.bin", "Base (Fastest)"},
      {Mode::local, "ggml-tiny.bin", "Tiny (Minimal)"},
      {Mode::local, "whisper-base", "Unknown"},
      {Mode::cloud, "whisper-large-v2", "Large v2"},
      {Mode::cloud, "whisper-small", "Small (Fastest)"},
      {Mode::cloud, "ggml-base.bin", "Unknown"},
      {Mode::byok, "whisper-medium", "Medium (Faster)"},
      {Mode::byok, "ggml-medium.bin", "Unknown"},
  };
  for (const Case& c : cases) EXPECT_EQ(modelLabelKorvel(c.mode, c.key), c.label) << c.key;
  QStringList service;
  for (const ChoiceKorvel& m : modelTableKorvel(Mode::cloud)) {
    service << m.value;
    EXPECT_EQ(m.subtitle, m.value) << "each row shows its id";
  }
  EXPECT_EQ(service, QStringList({"whisper-large-v3", "whisper-large-v2", "whisper-medium", "whisper-small",
                                  "whisper-base"}));
}

TEST(TranscriptionSettingsTables, ModeCards) {
  struct Case {
    Mode current;
    bool signedIn;
    const char* selected;
    bool cloudSelectable;
    bool configureShown;
  };
  const Case cases[] = {
      {Mode::local, false, "local", false, false},
      {Mode::byok, false, "byok", false, true},  // a stored mode still shows as chosen
      {Mode::byok, true, "byok", true, true},
      {Mode::cloud, true, "cloud", true, false},
  };
  for (const Case& c : cases) {
    const QList<ModeCardKorvel> cards = modeCardsKorvel(c.current, c.signedIn);
    ASSERT_EQ(cards.size(), 3);
    EXPECT_EQ(cards[0].mode, "local");
    EXPECT_EQ(cards[1].mode, "cloud");
    EXPECT_EQ(cards[2].mode, "byok");
    EXPECT_TRUE(cards[0].selectable);
    EXPECT_EQ(cards[1].selectable, c.cloudSelectable);
    EXPECT_EQ(cards[2].selectable, c.cloudSelectable);
    EXPECT_EQ(cards[1].reason, c.signedIn ? "" : "Sign in required");
    EXPECT_EQ(cards[0].reason, "");
    int selected = 0;
    for (const ModeCardKorvel& card : cards) {
      selected += card.selected ? 1 : 0;
      if (card.selected) {
        EXPECT_EQ(card.mode, c.selected);
      }
      if (card.mode != "byok") {
        EXPECT_FALSE(card.showConfigure);
      }
    }
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(cards[2].showConfigure, c.configureShown);
  }
  // The on-device wording fits this platform.
  const ModeCardKorvel local = modeCardsKorvel(Mode::local, true)[0];
  EXPECT_EQ(local.subtitle, "Private, on-device");
  EXPECT_EQ(local.description,
            "Transcription happens entirely on your device. No data is sent to the cloud.");
  EXPECT_EQ(TranscriptionSettingsTextsKorvel().localInfo, "Best for privacy. Runs on your device.");
}

TEST(ApiKeyForm, Validation) {
  struct Case {
    const char* provider;
    const char* name;
    const char* key;
    const char* baseUrl;
    const char* nameError;
    const char* keyError;
    const char* baseUrlError;
  };
  const Case cases[] = {
      {"openai", "Default Key", "sk-1234567", "", "", "", ""},  // exactly 10 passes
      {"openai", "Default Key", "sk-123456", "", "", "API key seems too short", ""},
      {"openai", "", "", "", "Please enter a name", "Please enter your API key", ""},
      {"openai", " ", "          ", "", "", "", ""},  // nothing is trimmed
      {"anthropic", "Work", "sk-ant-0123456789", "", "", "", ""},
      {"custom", "Local", "0123456789", "", "", "", "Base URL is required for custom provider"},
      {"custom", "Local", "0123456789", "http://localhost:11434/v1", "", "", ""},
      {"deepgram", "x", "0123456789", "", "", "", ""},  // the address counts only for custom
  };
  for (const Case& c : cases) {
    const ApiKeyFormErrorsKorvel e = validateApiKeyFormKorvel(c.provider, c.name, c.key, c.baseUrl);
    EXPECT_EQ(e.name, c.nameError) << c.provider << " " << c.name;
    EXPECT_EQ(e.key, c.keyError) << c.provider << " " << c.key;
    EXPECT_EQ(e.baseUrl, c.baseUrlError) << c.provider;
  }
}

TEST(ApiKeyForm, HintsAndModelsPerProvider) {
  EXPECT_EQ(apiKeyHintKorvel("deepgram"), "Your Deepgram API key");
  EXPECT_EQ(apiKeyHintKorvel("custom"), "Your API key");
  EXPECT_TRUE(apiKeyHintKorvel("openai").endsWith("..."));
  EXPECT_TRUE(apiKeyHintKorvel("anthropic").endsWith("..."));
  struct Case {
    const char* provider;
    QStringList names;
  };
  const Case cases[] = {
      {"openai", {"Whisper (Transcription)", "GPT-4o", "GPT-4o Mini", "GPT-3.5 Turbo"}},
      {"anthropic", {"Claude 3 Opus", "Claude 3 Sonnet", "Claude 3 Haiku"}},
      {"deepgram", {"Nova 2", "Nova", "Enhanced"}},
      {"custom", {}},
      {"other", {}},
  };
  for (const Case& c : cases) {
    QStringList names;
    for (const QVariant& v : modelsForProviderKorvel(c.provider)) names << v.value<ChoiceKorvel>().title;
    EXPECT_EQ(names, c.names) << c.provider;
  }
}

// Each step of the form, in turn, announces only the properties it changed.
TEST(ApiKeyForm, EachChangeAnnouncesOnlyWhatItChanged) {
  AddApiKeySheetControllerKorvel form;
  const QList<QByteArray> signalNames = {
      "selectedProviderChanged", "modelsChanged",      "selectedModelChanged", "selectedModelIndexChanged",
      "keyHintChanged",          "showBaseUrlChanged", "obscureKeyChanged",    "submittingChanged",
      "nameErrorChanged",        "keyErrorChanged",    "baseUrlErrorChanged"};
  struct Case {
    const char* name;
    std::function<void()> change;
    QList<QByteArray> announced;
    const char* model;  // the chosen model afterwards
    int modelIndex;
  };
  const Case cases[] = {
      {"the second model",
       [&] { form.chooseModelAt(1); },
       {"selectedModelChanged", "selectedModelIndexChanged"},
       "gpt-4o",
       1},
      {"the same model again", [&] { form.chooseModelAt(1); }, {}, "gpt-4o", 1},
      {"another provider drops the model",
       [&] { form.chooseProvider("anthropic"); },
       {"selectedProviderChanged", "modelsChanged", "selectedModelChanged", "selectedModelIndexChanged",
        "keyHintChanged"},
       "",
       -1},
      {"the same provider again", [&] { form.chooseProvider("anthropic"); }, {}, "", -1},
      {"the custom provider",
       [&] { form.chooseProvider("custom"); },
       {"selectedProviderChanged", "modelsChanged", "keyHintChanged", "showBaseUrlChanged"},
       "",
       -1},
      {"a place past the models chooses none", [&] { form.chooseModelAt(0); }, {}, "", -1},
      {"the key shown", [&] { form.toggleObscureKey(); }, {"obscureKeyChanged"}, "", -1},
      {"an empty form submitted",
       [&] { form.submit("", "", ""); },
       {"nameErrorChanged", "keyErrorChanged", "baseUrlErrorChanged"},
       "",
       -1},
      {"the same empty form again", [&] { form.submit("", "", ""); }, {}, "", -1},
      {"a short key", [&] { form.submit("", "short", ""); }, {"keyErrorChanged"}, "", -1},
  };
  for (const Case& c : cases) {
    const tovra::test::SignalCounts counts(&form, signalNames);
    ASSERT_TRUE(counts.valid());
    c.change();
    // The form announces at once, within the call.
    counts.expectOnly(c.announced, c.name, 0);
    EXPECT_EQ(form.selectedModel(), c.model) << c.name;
    EXPECT_EQ(form.selectedModelIndex(), c.modelIndex) << c.name;
  }
}

}  // namespace
}  // namespace tovra::app
