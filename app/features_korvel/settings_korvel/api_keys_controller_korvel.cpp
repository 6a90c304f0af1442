#include "app/features_korvel/settings_korvel/api_keys_controller_korvel.h"

#include "app/core_korvel/widgets_korvel/messenger_korvel.h"
#include "app/features_korvel/settings_korvel/transcription_settings_screen_controller_korvel.h"

#include <QTimer>

namespace tovra::app {

namespace {

constexpr int kMinKeyLength = 10;
constexpr int kSimulatedSubmitMs = 1000;

const QList<KeyProviderKorvel>& keyProviders() {
  static const QList<KeyProviderKorvel> providers = {
      {"openai", "OpenAI", "Whisper transcription, GPT-4 for summaries", "bubble_chart",
       QColor::fromRgba(0xFF4CAF50)},
      {"anthropic", "Anthropic", "Claude for AI summaries and chat", "chat_bubble_outline",
       QColor::fromRgba(0xFFFF9800)},
      {"deepgram", "Deepgram", "Fast, accurate transcription", "graphic_eq", QColor::fromRgba(0xFF2196F3)},
      {"custom", "Custom", "Ollama, Groq, or any OpenAI-compatible API", "settings_ethernet",
       QColor::fromRgba(0xFF9C27B0)},
  };
  return providers;
}

QVariantList providerVariants() {
  QVariantList out;
  for (const KeyProviderKorvel& p : keyProviders()) out.append(QVariant::fromValue(p));
  return out;
}

}  // namespace

ApiKeyFormErrorsKorvel validateApiKeyFormKorvel(const QString& provider, const QString& name,
                                                const QString& key, const QString& baseUrl) {
  ApiKeyFormErrorsKorvel errors;
  if (name.isEmpty()) errors.name = QStringLiteral("Please enter a name");
  if (key.isEmpty())
    errors.key = QStringLiteral("Please enter your API key");
  else if (key.size() < kMinKeyLength)
    errors.key = QStringLiteral("API key seems too short");
  if (provider == QLatin1String("custom") && baseUrl.isEmpty())
    errors.baseUrl = QStringLiteral("Base URL is required for custom provider");
  return errors;
}

QString apiKeyHintKorvel(const QString& provider) {
  if (provider == QLatin1String("openai")) return QStringLiteral("sk-...");
  if (provider == QLatin1String("anthropic")) return QStringLiteral("sk-ant-...");
  if (provider == QLatin1String("deepgram")) return QStringLiteral("Your Deepgram API key");
  return QStringLiteral("Your API key");
}

QVariantList modelsForProviderKorvel(const QString& provider) {
  QList<ChoiceKorvel> models;
  if (provider == QLatin1String("openai")) {
    models = {{"whisper-1", "Whisper (Transcription)", {}},
              {"gpt-4o", "GPT-4o", {}},
              {"gpt-4o-mini", "GPT-4o Mini", {}},
              {"gpt-3.5-turbo", "GPT-3.5 Turbo", {}}};
  } else if (provider == QLatin1String("anthropic")) {
    models = {{"claude-3-opus-20240229", "Claude 3 Opus", {}},
              {"claude-3-sonnet-20240229", "Claude 3 Sonnet", {}},
              {"claude-3-haiku-20240307", "Claude 3 Haiku", {}}};
  } else if (provider == QLatin1String("deepgram")) {
    models = {{"nova-2", "Nova 2", {}}, {"nova", "Nova", {}}, {"enhanced", "Enhanced", {}}};
  }
  QVariantList out;
  for (const ChoiceKorvel& m : models) out.append(QVariant::fromValue(m));
  return out;
}

ApiKeysScreenControllerKorvel::ApiKeysScreenControllerKorvel(QObject* parent) : QObject(parent) {
  loadKeys();
}

QVariantList ApiKeysScreenControllerKorvel::providers() const { return providerVariants(); }

QVariantList ApiKeysScreenControllerKorvel::benefits() const {
  const QList<ChoiceKorvel> rows = {
      {"all_inclusive", "Unlimited usage", "No credit limits when using your own keys"},
      {"attach_money", "Pay only what you use", "Direct billing from the provider"},
      {"security", "Keys stored securely", "Encrypted at rest, never logged"},
      {"cloud_off", "Works offline too", "Local Whisper + BYOK cloud backup"},
  };
  QVariantList out;
  for (const ChoiceKorvel& r : rows) out.append(QVariant::fromValue(r));
  return out;
}

void ApiKeysScreenControllerKorvel::setLoading(bool loading) {
  if (loading_ == loading) return;
  loading_ = loading;
  emit loadingChanged();
}

void ApiKeysScreenControllerKorvel::loadKeys() {
  setLoading(true);
  if (!errorText_.isEmpty()) {
    errorText_.clear();
    emit errorTextChanged();
  }
  // No key is kept anywhere, so there is nothing to read: the list is empty at once.
  setLoading(false);
}

AddApiKeySheetControllerKorvel::AddApiKeySheetControllerKorvel(QObject* parent) : QObject(parent) {}

QVariantList AddApiKeySheetControllerKorvel::providers() const { return providerVariants(); }

int AddApiKeySheetControllerKorvel::selectedModelIndex() const {
  const QVariantList shown = models();
  for (qsizetype i = 0; i < shown.size(); ++i) {
    if (shown[i].value<ChoiceKorvel>().value == model_) return int(i);
  }
  return -1;
}

void AddApiKeySheetControllerKorvel::update(const std::function<void()>& change) {
  const QString provider = provider_;
  const QString model = model_;
  const int modelIndex = selectedModelIndex();
  const bool obscure = obscureKey_;
  const bool submitting = submitting_;
  const ApiKeyFormErrorsKorvel errors = errors_;
  const bool baseUrl = showBaseUrl();
  change();
  if (provider != provider_) emit selectedProviderChanged();
  if (models() != modelsForProviderKorvel(provider)) emit modelsChanged();
  if (model != model_) emit selectedModelChanged();
  if (modelIndex != selectedModelIndex()) emit selectedModelIndexChanged();
  if (apiKeyHintKorvel(provider) != keyHint()) emit keyHintChanged();
  if (baseUrl != showBaseUrl()) emit showBaseUrlChanged();
  if (obscure != obscureKey_) emit obscureKeyChanged();
  if (submitting != submitting_) emit submittingChanged();
  if (errors.name != errors_.name) emit nameErrorChanged();
  if (errors.key != errors_.key) emit keyErrorChanged();
  if (errors.baseUrl != errors_.baseUrl) emit baseUrlErrorChanged();
}

void AddApiKeySheetControllerKorvel::chooseProvider(const QString& id) {
  update([&] {
    provider_ = id;
    model_.clear();
  });
}

void AddApiKeySheetControllerKorvel::chooseModel(const QString& id) {
  update([&] { model_ = id; });
}

void AddApiKeySheetControllerKorvel::chooseModelAt(int index) {
  const QVariantList shown = models();
  chooseModel(index >= 0 && index < shown.size() ? shown[index].value<ChoiceKorvel>().value : QString());
}

void AddApiKeySheetControllerKorvel::toggleObscureKey() {
  update([&] { obscureKey_ = !obscureKey_; });
}

void AddApiKeySheetControllerKorvel::submit(const QString& name, const QString& key, const QString& baseUrl) {
  update([&] { errors_ = validateApiKeyFormKorvel(provider_, name, key, baseUrl); });
  if (!errors_.ok()) return;
  update([&] { submitting_ = true; });
  // Parented to this form: a sheet closed meanwhile takes the wait with it.
  QTimer::singleShot(kSimulatedSubmitMs, this, [this] {
    if (closed_) return;
    try {
      MessengerKorvel::showText(QStringLiteral("API key added successfully"));
      emit added();
    } catch (const std::exception& e) {
      if (!closed_)
        MessengerKorvel::showText(QStringLiteral("Failed to add key: ") + QString::fromUtf8(e.what()));
    }
    if (closed_) return;
    update([&] { submitting_ = false; });
  });
}

}  // namespace tovra::app
