#pragma once

#include "app/core_korvel/api_korvel/api_response_korvel.h"
#include "app/core_korvel/api_korvel/secure_store_korvel.h"
#include "app/core_korvel/models_korvel/billing_state_korvel.h"
#include "app/core_korvel/models_korvel/chat_message_korvel.h"
#include "app/core_korvel/models_korvel/chat_response_korvel.h"
#include "app/core_korvel/models_korvel/credit_balance_korvel.h"
#include "app/core_korvel/models_korvel/ordered_json_korvel.h"
#include "app/core_korvel/models_korvel/price_option_korvel.h"
#include "app/core_korvel/models_korvel/summary_result_korvel.h"
#include "app/core_korvel/models_korvel/summary_style_korvel.h"
#include "app/core_korvel/models_korvel/transcription_result_korvel.h"
#include "app/core_korvel/models_korvel/user_korvel.h"
#include "platform/async/async.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <stdexcept>

class QFile;
class QNetworkAccessManager;

namespace tovra {

// Raised (inside the future) when a recording to upload cannot be opened.
class FileSystemErrorKorvel : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The client of the Tovra web service: JSON over HTTPS with bearer tokens kept only in
// the secure store, one token refresh and one retry when the service answers 401.
//
// Every operation gives its outcome through a Future on the thread that owns the
// client (the main thread). Failures of the service or of the network come back as
// ApiResponseKorvel errors; only a success answer of the wrong shape
// (JsonFormatErrorKorvel), an upload file that cannot be opened (FileSystemErrorKorvel)
// and secure-store failures where an operation must store a token fail the future.
// Keep the client alive until its results have arrived: destroying it abandons the
// requests in flight.
class ApiClientKorvel : public QObject {
  Q_OBJECT
 public:
  // The application's client: the built-in base address and the desktop keyring.
  ApiClientKorvel();
  // A client of the service at `baseUrl` (no path) with the given token store.
  ApiClientKorvel(QUrl baseUrl, std::shared_ptr<SecureStoreKorvel> storage);
  ~ApiClientKorvel() override;

  // How long a request may take: to reach the service, and for the whole exchange
  // (a service that trickles bytes cannot hold a request past its deadline).
  struct TimeLimitsKorvel {
    int connectMs = 30000;
    int exchangeMs = 60000;
    int uploadExchangeMs = 300000;  // recordings take longer to send
  };
  void setTimeLimitsKorvel(const TimeLimitsKorvel& limits) { limits_ = limits; }

  // The largest answer body read from the service. A longer one is given up as soon as
  // its announced length or the bytes received pass this, and counts as a body that
  // is not a JSON object: the service's answers, a full transcript included, are far
  // smaller, and reading on would only tie up the window and the memory.
  static constexpr qint64 maxAnswerBytesKorvel = 4 * 1024 * 1024;

  // The base address fixed at build time.
  static QUrl defaultBaseUrl();
  QUrl baseUrl() const { return baseUrl_; }

  // True when an access token is stored; sends nothing.
  Future<bool> isLoggedInKorvel();

  // Account, billing and credits.
  Future<ApiResponseKorvel<UserKorvel>> loginKorvel(const QString& email, const QString& password);
  Future<ApiResponseKorvel<UserKorvel>> registerKorvel(
      const QString& email, const QString& password,
      const std::optional<QString>& displayName = std::nullopt);
  // Tells the service, ignoring any failure of that, then removes both stored tokens;
  // fails only when the store cannot remove them.
  Future<void> logoutKorvel();
  Future<ApiResponseKorvel<bool>> requestPasswordResetKorvel(const QString& email);
  Future<ApiResponseKorvel<UserKorvel>> getCurrentUserKorvel();
  Future<ApiResponseKorvel<QString>> createBillingPortalSessionKorvel();
  Future<ApiResponseKorvel<QString>> createCheckoutSessionKorvel(const QString& priceId);
  Future<ApiResponseKorvel<QList<PriceOptionKorvel>>> getPricesKorvel();
  Future<ApiResponseKorvel<BillingStateKorvel>> getSubscriptionKorvel();
  Future<ApiResponseKorvel<CreditBalanceKorvel>> getCreditBalanceKorvel();

  // Transcription, transcripts and the AI assistant. JSON objects handed back are
  // trees as decodeJsonKorvel() builds them (integers apart from fractional numbers).
  Future<ApiResponseKorvel<TranscriptionResultKorvel>> transcribeCloudKorvel(
      const QString& filePath, const std::optional<QString>& language = std::nullopt);
  Future<ApiResponseKorvel<TranscriptionResultKorvel>> transcribeByokKorvel(
      const QString& filePath, const std::optional<QString>& language = std::nullopt);
  Future<ApiResponseKorvel<QVariantMap>> syncTranscriptionKorvel(
      const QString& text, const QString& title, qint64 durationSeconds, const QString& meetingNotes,
      const json::OrderedObjectKorvel& recordingMetadata);
  Future<ApiResponseKorvel<QVariantMap>> getTranscriptsKorvel(qint64 offset);
  Future<ApiResponseKorvel<bool>> deleteTranscriptKorvel(const QString& transcriptId);
  Future<ApiResponseKorvel<ChatResponseKorvel>> chatWithTranscriptKorvel(
      const QList<ChatMessageKorvel>& history, const QString& message, const QString& transcriptText);
  Future<ApiResponseKorvel<SummaryResultKorvel>> summarizeKorvel(SummaryStyleKorvel style,
                                                                 const QString& transcriptText);

 private:
  struct Upload {
    QString filePath;
    std::optional<QString> language;
    std::shared_ptr<QFile> opened;  // the file opened by the operation, for the first attempt
  };
  struct Request {
    QByteArray method;
    QString path;
    QList<QPair<QString, QString>> query;
    std::optional<QByteArray> jsonBody;
    std::optional<Upload> upload;
    bool isRetry = false;
  };
  // What came back: an answer with its status, or none (a transport failure).
  struct Outcome {
    bool hasAnswer = false;
    int status = 0;
    std::optional<QVariant> json;  // the decoded body of an answer that declares JSON
                                   // within the size limit
    bool isSuccess() const { return hasAnswer && status >= 200 && status <= 299; }
  };
  // Either the success answer's body or the error result's message.
  struct Reading {
    std::optional<QVariantMap> body;
    QString errorText;
  };

  int exchangeLimitMs(const Request& request) const {
    return request.upload ? limits_.uploadExchangeMs : limits_.exchangeMs;
  }
  Future<Outcome> send(Request request);
  Future<QNetworkRequest> _onRequestKorvel(const Request& request);
  Future<Outcome> _onErrorKorvel(const Request& failed, const Outcome& failure);
  Future<bool> _tryRefreshTokenKorvel();
  Future<Outcome> transmit(const Request& request, QNetworkRequest networkRequest);

  static Reading read(const Outcome& outcome, const QString& fallback,
                      const std::optional<QString>& insufficientCredits = std::nullopt);
  template <typename T, typename Build>
  Future<ApiResponseKorvel<T>> call(Request request, QString fallback, Build build,
                                    std::optional<QString> insufficientCredits = std::nullopt);
  Future<ApiResponseKorvel<UserKorvel>> signIn(Request request, QString fallback);
  Future<ApiResponseKorvel<TranscriptionResultKorvel>> upload(const QString& path, const QString& filePath,
                                                              const std::optional<QString>& language,
                                                              std::optional<QString> insufficientCredits);

  QUrl baseUrl_;
  TimeLimitsKorvel limits_;
  QNetworkAccessManager* clientKorvel_;
  std::shared_ptr<SecureStoreKorvel> storageKorvel_;
};

}  // namespace tovra
