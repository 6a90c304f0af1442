#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>

#include <functional>

namespace tovra::app {

// The words of the API-keys screen, its help dialog and the add-key sheet.
struct ApiKeysTextsKorvel {
  Q_GADGET
  QML_VALUE_TYPE(apiKeysTexts)
  Q_PROPERTY(QString title MEMBER title CONSTANT)
  Q_PROPERTY(QString help MEMBER help CONSTANT)
  Q_PROPERTY(QString addKey MEMBER addKey CONSTANT)
  Q_PROPERTY(QString loadFailed MEMBER loadFailed CONSTANT)
  Q_PROPERTY(QString unknownError MEMBER unknownError CONSTANT)
  Q_PROPERTY(QString retry MEMBER retry CONSTANT)
  Q_PROPERTY(QString introTitle MEMBER introTitle CONSTANT)
  Q_PROPERTY(QString introText MEMBER introText CONSTANT)
  Q_PROPERTY(QString supportedProviders MEMBER supportedProviders CONSTANT)
  Q_PROPERTY(QString benefits MEMBER benefits CONSTANT)
  Q_PROPERTY(QString helpTitle MEMBER helpTitle CONSTANT)
  Q_PROPERTY(QString helpText MEMBER helpText CONSTANT)
  Q_PROPERTY(QString gotIt MEMBER gotIt CONSTANT)
  Q_PROPERTY(QString sheetTitle MEMBER sheetTitle CONSTANT)
  Q_PROPERTY(QString close MEMBER close CONSTANT)
  Q_PROPERTY(QString provider MEMBER provider CONSTANT)
  Q_PROPERTY(QString name MEMBER name CONSTANT)
  Q_PROPERTY(QString nameHint MEMBER nameHint CONSTANT)
  Q_PROPERTY(QString apiKey MEMBER apiKey CONSTANT)
  Q_PROPERTY(QString showKey MEMBER showKey CONSTANT)
  Q_PROPERTY(QString hideKey MEMBER hideKey CONSTANT)
  Q_PROPERTY(QString baseUrl MEMBER baseUrl CONSTANT)
  Q_PROPERTY(QString baseUrlHint MEMBER baseUrlHint CONSTANT)
  Q_PROPERTY(QString defaultModel MEMBER defaultModel CONSTANT)
  Q_PROPERTY(QString note MEMBER note CONSTANT)
  Q_PROPERTY(QString addKeyFor MEMBER addKeyFor CONSTANT)

 public:
  QString title = QStringLiteral("API Keys");
  QString help = QStringLiteral("Help");
  QString addKey = QStringLiteral("Add Key");
  QString loadFailed = QStringLiteral("Failed to load API keys");
  QString unknownError = QStringLiteral("Unknown error");
  QString retry = QStringLiteral("Retry");
  QString introTitle = QStringLiteral("Bring Your Own Key (BYOK)");
  QString introText = QStringLiteral(
      "Use your own API keys for unlimited transcription and AI features. You pay the provider directly at "
      "their rates.");
  QString supportedProviders = QStringLiteral("Supported Providers");
  QString benefits = QStringLiteral("Benefits");
  QString helpTitle = QStringLiteral("API Keys Help");
  QString helpText = QStringLiteral(
      "API keys allow you to use your own accounts with AI providers.\n\n"
      "How to get keys:\n\n"
      "OpenAI:\n1. Go to platform.openai.com/api-keys\n2. Navigate to API Keys\n3. Create new secret key\n\n"
      "Anthropic:\n1. Go to console.anthropic.com\n2. Navigate to API Keys\n3. Create key\n\n"
      "Your keys are encrypted and stored securely. We never log or share your API keys.");
  QString gotIt = QStringLiteral("Got it");
  QString sheetTitle = QStringLiteral("Add API Key");
  QString close = QStringLiteral("Close");
  QString provider = QStringLiteral("Provider");
  QString name = QStringLiteral("Name");
  QString nameHint = QStringLiteral("e.g., Personal, Work");
  QString apiKey = QStringLiteral("API Key");
  QString showKey = QStringLiteral("Show API key");
  QString hideKey = QStringLiteral("Hide API key");
  QString baseUrl = QStringLiteral("Base URL");
  QString baseUrlHint = QStringLiteral("https://api.example.com/v1");
  QString defaultModel = QStringLiteral("Default Model (optional)");
  QString note = QStringLiteral("Your API key is encrypted and stored securely.");
  QString addKeyFor = QStringLiteral("Add key for ");

  bool operator==(const ApiKeysTextsKorvel&) const = default;
};

// A provider as the introduction and the sheet show it.
struct KeyProviderKorvel {
  Q_GADGET
  QML_VALUE_TYPE(keyProvider)
  Q_PROPERTY(QString id MEMBER id CONSTANT)
  Q_PROPERTY(QString name MEMBER name CONSTANT)
  Q_PROPERTY(QString description MEMBER description CONSTANT)
  Q_PROPERTY(QString icon MEMBER icon CONSTANT)
  Q_PROPERTY(QColor color MEMBER color CONSTANT)

 public:
  QString id;
  QString name;
  QString description;
  QString icon;
  QColor color;

  bool operator==(const KeyProviderKorvel&) const = default;
};

// The field messages of the add-key form; empty where a field passes.
struct ApiKeyFormErrorsKorvel {
  QString name;
  QString key;
  QString baseUrl;
  bool ok() const { return name.isEmpty() && key.isEmpty() && baseUrl.isEmpty(); }
};
// Checks the texts as typed (nothing trimmed); the base address only for "custom".
ApiKeyFormErrorsKorvel validateApiKeyFormKorvel(const QString& provider, const QString& name,
                                                const QString& key, const QString& baseUrl);
// The key field's hint for a provider.
QString apiKeyHintKorvel(const QString& provider);
// The default models offered for a provider (id as value, name as title); none for
// "custom" or an unknown provider.
QVariantList modelsForProviderKorvel(const QString& provider);

// The API-keys screen. This build keeps no key anywhere, so the list is always empty
// and the screen shows its introduction.
class ApiKeysScreenControllerKorvel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(tovra::app::ApiKeysTextsKorvel texts READ texts CONSTANT)
  Q_PROPERTY(QVariantList providers READ providers CONSTANT)
  Q_PROPERTY(QVariantList benefits READ benefits CONSTANT)
  Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
  Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

 public:
  explicit ApiKeysScreenControllerKorvel(QObject* parent = nullptr);

  ApiKeysTextsKorvel texts() const { return {}; }
  QVariantList providers() const;
  QVariantList benefits() const;
  bool loading() const { return loading_; }
  QString errorText() const { return errorText_; }

  Q_INVOKABLE void loadKeys();

 signals:
  void loadingChanged();
  void errorTextChanged();

 private:
  void setLoading(bool loading);

  bool loading_ = true;
  QString errorText_;
};

// The add-key form. The key itself only passes through submit() for its checks and is
// never kept, logged or sent; the form's texts die with the sheet.
class AddApiKeySheetControllerKorvel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(tovra::app::ApiKeysTextsKorvel texts READ texts CONSTANT)
  Q_PROPERTY(QVariantList providers READ providers CONSTANT)
  Q_PROPERTY(
      QString selectedProvider READ selectedProvider WRITE chooseProvider NOTIFY selectedProviderChanged)
  Q_PROPERTY(QVariantList models READ models NOTIFY modelsChanged)
  Q_PROPERTY(QString selectedModel READ selectedModel NOTIFY selectedModelChanged)
  // The chosen model's place in models, -1 while none is chosen.
  Q_PROPERTY(int selectedModelIndex READ selectedModelIndex NOTIFY selectedModelIndexChanged)
  Q_PROPERTY(QString keyHint READ keyHint NOTIFY keyHintChanged)
  Q_PROPERTY(bool showBaseUrl READ showBaseUrl NOTIFY showBaseUrlChanged)
  Q_PROPERTY(bool obscureKey READ obscureKey NOTIFY obscureKeyChanged)
  Q_PROPERTY(bool submitting READ submitting NOTIFY submittingChanged)
  Q_PROPERTY(QString nameError READ nameError NOTIFY nameErrorChanged)
  Q_PROPERTY(QString keyError READ keyError NOTIFY keyErrorChanged)
  Q_PROPERTY(QString baseUrlError READ baseUrlError NOTIFY baseUrlErrorChanged)

 public:
  explicit AddApiKeySheetControllerKorvel(QObject* parent = nullptr);

  ApiKeysTextsKorvel texts() const { return {}; }
  QVariantList providers() const;
  QString selectedProvider() const { return provider_; }
  QVariantList models() const { return modelsForProviderKorvel(provider_); }
  QString selectedModel() const { return model_; }
  int selectedModelIndex() const;
  QString keyHint() const { return apiKeyHintKorvel(provider_); }
  bool showBaseUrl() const { return provider_ == QLatin1String("custom"); }
  bool obscureKey() const { return obscureKey_; }
  bool submitting() const { return submitting_; }
  QString nameError() const { return errors_.name; }
  QString keyError() const { return errors_.key; }
  QString baseUrlError() const { return errors_.baseUrl; }

  // Choosing any provider, the chosen one too, drops the chosen model.
  Q_INVOKABLE void chooseProvider(const QString& id);
  Q_INVOKABLE void chooseModel(const QString& id);
  // The model at a place of models; a place outside it chooses none.
  Q_INVOKABLE void chooseModelAt(int index);
  Q_INVOKABLE void toggleObscureKey();
  // Validates; when the form passes, waits a second and reports success.
  Q_INVOKABLE void submit(const QString& name, const QString& key, const QString& baseUrl);
  // The sheet has closed: a submit still waiting does nothing.
  Q_INVOKABLE void sheetClosed() { closed_ = true; }

 signals:
  void selectedProviderChanged();
  void modelsChanged();
  void selectedModelChanged();
  void selectedModelIndexChanged();
  void keyHintChanged();
  void showBaseUrlChanged();
  void obscureKeyChanged();
  void submittingChanged();
  void nameErrorChanged();
  void keyErrorChanged();
  void baseUrlErrorChanged();
  // The (simulated) add succeeded and the sheet should close.
  void added();

 private:
  // Makes a change of the form's state and announces each property it changed.
  void update(const std::function<void()>& change);

  QString provider_ = QStringLiteral("openai");
  QString model_;
  bool obscureKey_ = true;
  bool submitting_ = false;
  bool closed_ = false;
  ApiKeyFormErrorsKorvel errors_;
};

}  // namespace tovra::app
