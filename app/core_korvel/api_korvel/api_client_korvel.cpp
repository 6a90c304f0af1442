/*
 * Sends every request of the service client through one pipeline. send() asks _onRequestKorvel()
 * for a QNetworkRequest (URL, headers, and the bearer token read from the store). transmit() sends
 * it under a connect timer, an exchange deadline and an answer size cap, and turns the reply into
 * an Outcome. _onErrorKorvel() answers a 401 with one refresh through _tryRefreshTokenKorvel() and
 * one retry. read() and call() turn an Outcome into an ApiResponseKorvel, keeping the body only
 * for a 2xx answer whose successKorvel is true; signIn() also writes both tokens before building
 * the user.
 */
#include "app/core_korvel/api_korvel/api_client_korvel.h"

#include "app/core_korvel/api_korvel/keychain_secure_store_korvel.h"
#include "app/core_korvel/api_korvel/web_service_log_korvel.h"
#include "app/core_korvel/models_korvel/json_korvel.h"
#include "app/core_korvel/models_korvel/ordered_json_korvel.h"

#include <QFile>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrlQuery>

#include <memory>
#include <utility>
#include <vector>

#ifndef TOVRA_API_BASE_URL
#error "TOVRA_API_BASE_URL must name the web service's base address"
#endif

namespace tovra {

namespace {

// Compared for equality in _onRequestKorvel and _onErrorKorvel. The refresh request therefore
// never carries a bearer token, and its own 401 never starts another refresh, which would
// otherwise call _tryRefreshTokenKorvel again without end.
const QString kRefreshPath = QStringLiteral("/api-korvel/auth-korvel/refresh");
// The message for every failure with no answer, and for a non-2xx answer whose JSON carries no
// errorKorvel text.
const QString kNetworkError = QStringLiteral("Network error");
// Sent as limitKorvel next to the caller's offset, so offset 40 asks the service for at most 20
// entries starting at the 40th.
constexpr int kTranscriptPageSize = 20;

// Keeps only the media type before any parameters, lower-cased. "Application/Problem+JSON;
// charset=utf-8" gives type "application" and subtype "problem+json", which counts as JSON.
// "text/html" does not, and neither does an empty header or one with no slash.
bool declaresJson(const QByteArray& contentType) {
  const QByteArray mime = contentType.split(';').first().trimmed().toLower();
  const qsizetype slash = mime.indexOf('/');
  if (slash < 0) return false;
  const QByteArray type = mime.left(slash);
  const QByteArray subtype = mime.mid(slash + 1);
  return (type == "application" || type == "text") && (subtype == "json" || subtype.endsWith("+json"));
}

// Whether an answer with a status arrived whole. Qt reports error statuses as errors
// too (400 as ProtocolInvalidOperationError, 404 as ContentNotFoundError, ...); only
// failures of the connection, the proxy or the protocol leave no answer to trust.
bool answerArrived(QNetworkReply::NetworkError error) {
  // Qt's connection-level errors and proxy errors lie in this range. That includes
  // OperationCanceledError, which abort() produces, so an aborted exchange counts as no answer
  // unless the size cap caused it (see the finished handler in transmit).
  if (error > QNetworkReply::NoError && error <= QNetworkReply::UnknownProxyError) return false;
  // Of the remaining codes, only these two mean the HTTP exchange itself broke. A 401 arrives as
  // AuthenticationRequiredError and still counts as an answer, which _onErrorKorvel needs in order
  // to refresh.
  return error != QNetworkReply::ProtocolFailure && error != QNetworkReply::ProtocolUnknownError;
}

// The file name as a quoted-string of a form part: quotes and line breaks would end the
// parameter or the header, so they are escaped the way browsers do.
QByteArray quotedFileName(const QString& filePath) {
  // Only the part after the last '/' is sent: "/home/a/rec.wav" gives rec.wav. With no slash,
  // lastIndexOf is -1 and the whole path is kept.
  QByteArray name = filePath.mid(filePath.lastIndexOf(QLatin1Char('/')) + 1).toUtf8();
  // For example, say"x.wav is sent as "say%22x.wav".
  name.replace('\r', "%0D").replace('\n', "%0A").replace('"', "%22");
  return '"' + name + '"';
}

// The caller takes the returned form and must keep `audio` open and alive while the form reads it,
// since the part only streams from the device. The language part is left out entirely when no
// language is given.
QHttpMultiPart* buildUploadForm(QFile* audio, const QString& filePath,
                                const std::optional<QString>& language) {
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  QHttpPart audioPart;
  audioPart.setRawHeader("Content-Disposition",
                         "form-data; name=\"audio\"; filename=" + quotedFileName(filePath));
  audioPart.setRawHeader("Content-Type", "application/octet-stream");
  audioPart.setBodyDevice(audio);
  form->append(audioPart);
  if (language) {
    QHttpPart languagePart;
    languagePart.setRawHeader("Content-Disposition", "form-data; name=\"language\"");
    languagePart.setBody(language->toUtf8());
    form->append(languagePart);
  }
  return form;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Construction

ApiClientKorvel::ApiClientKorvel()
    : ApiClientKorvel(defaultBaseUrl(), std::make_shared<KeychainSecureStoreKorvel>()) {}

// The network manager is a child of the client, so it is destroyed together with the client.
ApiClientKorvel::ApiClientKorvel(QUrl baseUrl, std::shared_ptr<SecureStoreKorvel> storage)
    : baseUrl_(std::move(baseUrl)),
      clientKorvel_(new QNetworkAccessManager(this)),
      storageKorvel_(std::move(storage)) {
  // Replies are deleted by their own completion handlers.
  clientKorvel_->setAutoDeleteReplies(false);
}

ApiClientKorvel::~ApiClientKorvel() = default;

// TOVRA_API_BASE_URL is a compile-time definition; the #error above stops the build when it is
// missing.
QUrl ApiClientKorvel::defaultBaseUrl() { return QUrl(QStringLiteral(TOVRA_API_BASE_URL)); }

// ---------------------------------------------------------------------------------
// Transport and hooks

Future<QNetworkRequest> ApiClientKorvel::_onRequestKorvel(const Request& request) {
  // The request's path replaces the base address's path entirely, so the base must carry none.
  QUrl url = baseUrl_;
  // Paths arrive percent-encoded (a transcript id is one encoded segment).
  url.setPath(request.path, QUrl::StrictMode);
  // An empty query list leaves the URL without '?'. Items keep their order and are not
  // deduplicated.
  if (!request.query.isEmpty()) {
    QUrlQuery query;
    for (const auto& item : request.query) query.addQueryItem(item.first, item.second);
    url.setQuery(query);
  }
  QNetworkRequest networkRequest(url);
  // An upload's Content-Type comes from the multipart form together with its boundary, so it must
  // not be set here.
  if (!request.upload) networkRequest.setRawHeader("Content-Type", "application/json");
  // Qt's idle time-out uses the same limit as the overall deadline that transmit() sets.
  networkRequest.setTransferTimeout(exchangeLimitMs(request));
  // The bearer token must never follow a redirect to another origin.
  networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                              QNetworkRequest::SameOriginRedirectPolicy);

  // Login and register go out with no Authorization header. The match is by substring, so any path
  // containing these parts is treated the same way.
  if (request.path.contains(QLatin1String("/auth-korvel/login")) ||
      request.path.contains(QLatin1String("/auth-korvel/register"))) {
    return Future<QNetworkRequest>::ready(networkRequest);
  }
  if (request.path == kRefreshPath) {
    // The refresh never carries a bearer token. Its Authorization is empty, which Qt
    // sends as no header at all.
    return Future<QNetworkRequest>::ready(networkRequest);
  }
  // Read for every request: a token stored or removed by any call applies at once.
  return storageKorvel_->read(SecureStoreKorvel::accessTokenKey)
      .then(this, [networkRequest](const std::optional<QString>& token) mutable {
        // With no stored token the header is left out, and a 401 from the service then leads into
        // the refresh path.
        if (token) networkRequest.setRawHeader("Authorization", "Bearer " + token->toUtf8());
        return networkRequest;
      });
}

// Prepares, transmits, then hands any non-2xx outcome to _onErrorKorvel. The request is copied
// into both lambdas because a retry needs it whole after this call has returned.
Future<ApiClientKorvel::Outcome> ApiClientKorvel::send(Request request) {
  return _onRequestKorvel(request)
      .handle(this,
              [this, request](const Result<QNetworkRequest>& prepared) -> Future<Outcome> {
                // A request that could not be prepared (the store failed) fails like
                // one that never reached the service.
                if (prepared.hasError()) return Future<Outcome>::ready(Outcome{});
                // transmit()'s own failure (a retried upload that cannot reopen its file) comes
                // back as an Outcome with no answer, not as an error.
                return transmit(request, prepared.value());
              })
      .then(this, [this, request](const Outcome& outcome) -> Future<Outcome> {
        if (outcome.isSuccess()) return Future<Outcome>::ready(outcome);
        return _onErrorKorvel(request, outcome);
      });
}

// Resolves from the reply's finished handler. When a retried upload's file cannot be reopened, it
// resolves at once with an empty Outcome. Every timer and connection it creates is parented to the
// reply and goes away with it.
Future<ApiClientKorvel::Outcome> ApiClientKorvel::transmit(const Request& request,
                                                           QNetworkRequest networkRequest) {
  Promise<Outcome> promise;
  QNetworkReply* reply = nullptr;
  if (request.upload) {
    std::shared_ptr<QFile> audio = request.upload->opened;
    // The operation's own opened file is used only while it is open and still at its start. A
    // retry clears it in _onErrorKorvel, and a partly read file would send a cut recording.
    if (!audio || !audio->isOpen() || audio->pos() != 0) {
      // A retry streams the recording again from the file.
      audio = std::make_shared<QFile>(request.upload->filePath);
      // An unopenable file on retry becomes a no-answer Outcome, which read() reports as "Network
      // error".
      if (!audio->open(QIODevice::ReadOnly)) return Future<Outcome>::ready(Outcome{});
    }
    QHttpMultiPart* form = buildUploadForm(audio.get(), request.upload->filePath, request.upload->language);
    // Recordings can be long: read them from disk as they go out, never whole.
    networkRequest.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    reply = clientKorvel_->post(networkRequest, form);
    // The form must live as long as the upload runs. Parenting it to the reply deletes it when the
    // finished handler deletes the reply.
    form->setParent(reply);
    // The form reads the file until the reply is gone; it goes with the form.
    connect(form, &QObject::destroyed, form, [audio] {});
  } else if (request.method == "GET") {
    reply = clientKorvel_->get(networkRequest);
  } else if (request.method == "DELETE") {
    reply = clientKorvel_->deleteResource(networkRequest);
  } else {
    reply = clientKorvel_->sendCustomRequest(networkRequest, request.method,
                                             request.jsonBody.value_or(QByteArray()));
  }

  // Qt bounds only the silence of a transfer; the time to reach the service is bounded
  // here, until the first sign that the connection stands.
  auto* connectTimer = new QTimer(reply);
  connectTimer->setSingleShot(true);
  // Aborting ends the reply with OperationCanceledError, which answerArrived() counts as no
  // answer.
  connect(connectTimer, &QTimer::timeout, reply, &QNetworkReply::abort);
  const auto connected = [connectTimer] { connectTimer->stop(); };
  // Any of these signals shows the connection stands: the request fully sent, a TLS handshake
  // done, headers received, or upload bytes leaving.
  connect(reply, &QNetworkReply::requestSent, connectTimer, connected);
  connect(reply, &QNetworkReply::encrypted, connectTimer, connected);
  connect(reply, &QNetworkReply::metaDataChanged, connectTimer, connected);
  connect(reply, &QNetworkReply::uploadProgress, connectTimer, [connectTimer](qint64 sent, qint64) {
    if (sent > 0) connectTimer->stop();
  });
  // Because the timer is the reply's child, a late timeout can never reach a reply that has
  // already been deleted.
  connectTimer->start(limits_.connectMs);

  // Qt's transfer time-out restarts with every byte, so a service that trickles could
  // hold the request forever; the exchange as a whole has a deadline. A recording goes
  // out as fast as the line carries it, which for a long meeting on a slow line takes
  // longer than any fixed deadline: while it moves, only its silence is bounded (Qt's
  // time-out), and the deadline runs from its last byte, for the answer.
  auto* deadline = new QTimer(reply);
  deadline->setSingleShot(true);
  connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
  const int limitMs = exchangeLimitMs(request);
  if (request.upload) {
    connect(reply, &QNetworkReply::uploadProgress, deadline, [deadline, limitMs](qint64 sent, qint64 total) {
      // Starts on the first report that every byte is out; isActive() keeps later reports from
      // restarting it. When the total is unknown (0 or -1), this never starts it.
      if (total > 0 && sent >= total && !deadline->isActive()) deadline->start(limitMs);
    });
  } else {
    // Other requests get the whole deadline from the moment they are sent, 60000 ms by default,
    // with connect time included.
    deadline->start(limitMs);
  }

  // An answer too long to be one of the service's is cut off before it fills memory;
  // its status still counts, its body does not.
  auto tooLong = std::make_shared<bool>(false);
  // Receives an announced length or a byte count; unknown values (0 or -1) pass the check. The
  // flag makes the log and the abort happen once. With the 4 MiB cap, a Content-Length of 5000000
  // aborts on the headers alone, before any body arrives.
  const auto giveUpPast = [reply, tooLong, method = request.method, path = request.path](qint64 bytes) {
    if (bytes <= maxAnswerBytesKorvel || *tooLong) return;
    *tooLong = true;
    qCDebug(lcWebService) << "answer to" << method << path << "passes" << maxAnswerBytesKorvel
                          << "bytes, given up";
    reply->abort();
  };
  connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, giveUpPast] {
    // A missing Content-Length converts to 0 and does not trigger the cap.
    giveUpPast(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
  });
  connect(reply, &QNetworkReply::downloadProgress, reply,
          [giveUpPast](qint64 received, qint64 total) { giveUpPast(qMax(received, total)); });

  // The reply is read before deleteLater. A cut-off answer keeps its status and counts as an
  // answer even though abort() set an error, but it gets no json, so read() sees its body as
  // empty.
  connect(reply, &QNetworkReply::finished, this, [reply, promise, tooLong] {
    Outcome outcome;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // With no status (no connection, or aborted by a timer) or with a connection-level error,
    // hasAnswer stays false and status stays 0.
    if (status.isValid() && (*tooLong || answerArrived(reply->error()))) {
      outcome.hasAnswer = true;
      outcome.status = status.toInt();
      // Only a body declared as JSON is decoded; otherwise json stays empty and read() sees no
      // object.
      if (!*tooLong && declaresJson(reply->rawHeader("Content-Type")))
        outcome.json = decodeJsonKorvel(reply->readAll());
    }
    reply->deleteLater();
    promise.resolve(outcome);
  });
  return promise.future();
}

// Only a 401 answer leads to a refresh. The refresh request itself and a request already retried
// return their failure unchanged, so one call causes at most one refresh and one retry.
Future<ApiClientKorvel::Outcome> ApiClientKorvel::_onErrorKorvel(const Request& failed,
                                                                 const Outcome& failure) {
  const bool unauthorized = failure.hasAnswer && failure.status == 401;
  if (!unauthorized || failed.path == kRefreshPath || failed.isRetry) return Future<Outcome>::ready(failure);
  return _tryRefreshTokenKorvel().then(this, [this, failed, failure](bool refreshed) -> Future<Outcome> {
    if (!refreshed) return Future<Outcome>::ready(failure);
    Request retry = failed;
    retry.isRetry = true;
    // The first attempt consumed the opened file, so the retry must open it afresh in transmit().
    if (retry.upload) retry.upload->opened.reset();
    // The request hook sets the new token; whatever goes wrong with the retry, the
    // caller sees the first failure.
    return send(retry).handle(this, [failure](const Result<Outcome>& second) {
      return second.hasValue() && second.value().isSuccess() ? second.value() : failure;
    });
  });
}

// Resolves to true only when a refresh token is stored, the answer is 2xx, it is an object with
// successKorvel true, and the new access token was written. Any other case gives false, and the
// caller then keeps the first failure.
Future<bool> ApiClientKorvel::_tryRefreshTokenKorvel() {
  return storageKorvel_->read(SecureStoreKorvel::refreshTokenKey)
      .handle(this, [this](const Result<std::optional<QString>>& stored) -> Future<bool> {
        // With no stored refresh token, or a store that fails, no refresh request is sent.
        if (stored.hasError() || !stored.value()) return Future<bool>::ready(false);
        Request request;
        request.method = "POST";
        request.path = kRefreshPath;
        request.jsonBody =
            json::OrderedObjectKorvel().add(QStringLiteral("refreshTokenKorvel"), *stored.value()).toJson();
        // send() gives this request no token, and _onErrorKorvel does not refresh it again on a
        // 401.
        return send(request).handle(this, [this](const Result<Outcome>& answer) -> Future<bool> {
          if (answer.hasError() || !answer.value().isSuccess()) return Future<bool>::ready(false);
          const Outcome& outcome = answer.value();
          if (!outcome.json || !json::isObject(*outcome.json)) return Future<bool>::ready(false);
          const QVariantMap body = outcome.json->toMap();
          const QVariant success = body.value(QStringLiteral("successKorvel"));
          if (!json::isBool(success) || !success.toBool()) return Future<bool>::ready(false);
          const QVariant token = body.value(QStringLiteral("accessTokenKorvel"));
          // accessTokenKorvel must be text, null or absent; any other type refuses the refresh.
          // Null or absent is written as std::nullopt, the same way signIn treats an answer
          // without a token, so the retry then goes out without one.
          if (!json::isAbsentOrNull(token) && !json::isText(token)) return Future<bool>::ready(false);
          const std::optional<QString> access =
              json::isText(token) ? std::optional<QString>(token.toString()) : std::nullopt;
          return storageKorvel_->write(SecureStoreKorvel::accessTokenKey, access)
              .handle(this, [](const Result<void>& written) { return written.hasValue(); });
        });
      });
}

// ---------------------------------------------------------------------------------
// Turning answers into results

ApiClientKorvel::Reading ApiClientKorvel::read(const Outcome& outcome, const QString& fallback,
                                               const std::optional<QString>& insufficientCredits) {
  // A body that is absent, not JSON, or a JSON array or scalar reads as an empty map.
  const auto bodyObject = [&outcome] {
    return outcome.json && json::isObject(*outcome.json) ? outcome.json->toMap() : QVariantMap();
  };
  // Both keys must be text when present, on success and failure alike.
  const auto errorText = [](const QVariantMap& body) {
    auto text = json::optionalText(body, QStringLiteral("errorKorvel"));
    // Its value is dropped; the call is kept only for the type check that the comment above names.
    json::optionalText(body, QStringLiteral("errorCodeKorvel"));
    return text;
  };

  Reading reading;
  // A 2xx answer is a success only when successKorvel is the boolean true. For example,
  // {"successKorvel": false, "errorKorvel": "Email taken"} gives the error text "Email taken", and
  // {} gives the fallback.
  if (outcome.isSuccess()) {
    const QVariantMap body = bodyObject();
    const auto message = errorText(body);
    const QVariant success = body.value(QStringLiteral("successKorvel"));
    if (json::isBool(success) && success.toBool()) {
      reading.body = body;
    } else {
      reading.errorText = message.value_or(fallback);
    }
    return reading;
  }
  // Only operations that pass a credits message turn a 402 into it; for the others, a 402 reads
  // like any other error status.
  if (insufficientCredits && outcome.hasAnswer && outcome.status == 402) {
    reading.errorText = *insufficientCredits;
    return reading;
  }
  // A non-2xx answer with no errorKorvel text, such as a 500 with an HTML body, gives "Network
  // error", not the operation's fallback.
  reading.errorText = outcome.hasAnswer ? errorText(bodyObject()).value_or(kNetworkError) : kNetworkError;
  return reading;
}

// Joins send() and read(). build sees only a body whose successKorvel is true; every other outcome
// becomes an error response carrying read()'s text.
template <typename T, typename Build>
Future<ApiResponseKorvel<T>> ApiClientKorvel::call(Request request, QString fallback, Build build,
                                                   std::optional<QString> insufficientCredits) {
  return send(std::move(request)).then(this, [fallback, build, insufficientCredits](const Outcome& outcome) {
    Reading reading = read(outcome, fallback, insufficientCredits);
    if (!reading.body) return ApiResponseKorvel<T>::errorKorvel(reading.errorText);
    return ApiResponseKorvel<T>::successKorvel(build(*reading.body));
  });
}

// ---------------------------------------------------------------------------------
// Account, billing and credits

Future<bool> ApiClientKorvel::isLoggedInKorvel() {
  // Checks only that a token is present; a stored token that the service would refuse still
  // counts.
  return storageKorvel_->read(SecureStoreKorvel::accessTokenKey)
      .then(this, [](const std::optional<QString>& token) { return token.has_value(); });
}

// Writes the access token, then the refresh token, and only then builds the user, in that order. A
// store failure ends the chain before the user is built.
Future<ApiResponseKorvel<UserKorvel>> ApiClientKorvel::signIn(Request request, QString fallback) {
  using Response = ApiResponseKorvel<UserKorvel>;
  return send(std::move(request)).then(this, [this, fallback](const Outcome& outcome) -> Future<Response> {
    Reading reading = read(outcome, fallback);
    if (!reading.body) return Future<Response>::ready(Response::errorKorvel(reading.errorText));
    const QVariantMap body = *reading.body;
    // An answer without a token removes the stored one.
    const auto access = json::optionalText(body, QStringLiteral("accessTokenKorvel"));
    return storageKorvel_->write(SecureStoreKorvel::accessTokenKey, access)
        .then(this,
              [this, body] {
                // As with the access token, an answer without a refresh token removes the stored
                // one.
                const auto refresh = json::optionalText(body, QStringLiteral("refreshTokenKorvel"));
                return storageKorvel_->write(SecureStoreKorvel::refreshTokenKey, refresh);
              })
        .then(this, [body] {
          return Response::successKorvel(
              UserKorvel::fromJsonKorvel(json::requiredObject(body, QStringLiteral("userKorvel"))));
        });
  });
}

// Posts emailKorvel then passwordKorvel in that order and leaves storing the tokens to signIn.
Future<ApiResponseKorvel<UserKorvel>> ApiClientKorvel::loginKorvel(const QString& email,
                                                                   const QString& password) {
  Request request;
  request.method = "POST";
  request.path = QStringLiteral("/api-korvel/auth-korvel/login");
  request.jsonBody = json::OrderedObjectKorvel()
                         .add(QStringLiteral("emailKorvel"), email)
                         .add(QStringLiteral("passwordKorvel"), password)
                         .toJson();
  return signIn(std::move(request), QStringLiteral("Login failed"));
}

// A missing display name is sent as an explicit null rather than left out.
Future<ApiResponseKorvel<UserKorvel>> ApiClientKorvel::registerKorvel(
    const QString& email, const QString& password, const std::optional<QString>& displayName) {
  Request request;
  request.method = "POST";
  request.path = QStringLiteral("/api-korvel/auth-korvel/register");
  request.jsonBody = json::OrderedObjectKorvel()
                         .add(QStringLiteral("emailKorvel"), email)
                         .add(QStringLiteral("passwordKorvel"), password)
                         .add(QStringLiteral("displayNameKorvel"),
                              displayName ? QJsonValue(*displayName) : QJsonValue(QJsonValue::Null))
                         .toJson();
  return signIn(std::move(request), QStringLiteral("Registration failed"));
}

// handle() swallows both an error answer and a failed future, so the removals follow either way:
// the access token first, then the refresh token.
Future<void> ApiClientKorvel::logoutKorvel() {
  Request request;
  request.method = "POST";
  request.path = QStringLiteral("/api-korvel/auth-korvel/logout");
  return send(std::move(request))
      .handle(this, [](const Result<Outcome>&) {})  // whatever the service says, sign out here
      .then(this, [this] { return storageKorvel_->remove(SecureStoreKorvel::accessTokenKey); })
      .then(this, [this] { return storageKorvel_->remove(SecureStoreKorvel::refreshTokenKey); });
}

// Any success answer gives true; the body's other fields are not read.
Future<ApiResponseKorvel<bool>> ApiClientKorvel::requestPasswordResetKorvel(const QString& email) {
  Request request;
  request.method = "POST";
  request.path = QStringLiteral("/api-korvel/auth-korvel/forgot-password");
  request.jsonBody = json::OrderedObjectKorvel().add(QStringLiteral("emailKorvel"), email).toJson();
  return call<bool>(std::move(request), QStringLiteral("Unable to send reset email"),
                    [](const QVariantMap&) { return true; });
}

Future<ApiResponseKorvel<UserKorvel>> ApiClientKorvel::getCurrentUserKorvel() {
  Request request;
  request.method = "GET";
  request.path = QStringLiteral("/api-korvel/users-korvel/me");
  return call<UserKorvel>(
      std::move(request), QStringLiteral("Failed to get user"), [](const QVariantMap& body) {
        return UserKorvel::fromJsonKorvel(json::requiredObject(body, QStringLiteral("userKorvel")));
      });
}

Future<ApiResponseKorvel<QString>> ApiClientKorvel::createBillingPortalSessionKorvel() {
  Request request;
  request.method = "POST";
  request.path = QStringLiteral("/api-korvel/billing-korvel/portal");
  request.jsonBody = json::OrderedObjectKorvel()
                         .add(QStringLiteral("returnUrlKorvel"), QStringLiteral("tovra://billing"))
                         .toJson();
  return call<QString>(
      std::move(request), QStringLiteral("Failed to create portal session"),
      [](const QVariantMap& body) { return json::requiredText(body, QStringLiteral("portalUrlKorvel")); });
}

Future<ApiResponseKorvel<QString>> ApiClientKorvel::createCheckoutSessionKorvel(const QString& priceId) {
  Request request;
  request.method = "POST";
  request.path = QStringLiteral("/api-korvel/billing-korvel/checkout");
  request.jsonBody = json::OrderedObjectKorvel()
                         .add(QStringLiteral("priceIdKorvel"), priceId)
                         .add(QStringLiteral("successUrlKorvel"), QStringLiteral("tovra://billing/success"))
                         .add(QStringLiteral("cancelUrlKorvel"), QStringLiteral("tovra://billing/cancel"))
                         .toJson();
  return call<QString>(
      std::move(request), QStringLiteral("Failed to create checkout"),
      [](const QVariantMap& body) { return json::requiredText(body, QStringLiteral("checkoutUrlKorvel")); });
}

// The result keeps the service's order. Each element must be an object, and the key name is passed
// along for objectElement's check.
Future<ApiResponseKorvel<QList<PriceOptionKorvel>>> ApiClientKorvel::getPricesKorvel() {
  Request request;
  request.method = "GET";
  request.path = QStringLiteral("/api-korvel/billing-korvel/prices");
  return call<QList<PriceOptionKorvel>>(
      std::move(request), QStringLiteral("Failed to get prices"), [](const QVariantMap& body) {
        const QString key = QStringLiteral("pricesKorvel");
        QList<PriceOptionKorvel> prices;
        for (const QVariant& element : json::requiredList(body, key))
          prices.append(PriceOptionKorvel::fromJsonKorvel(json::objectElement(element, key)));
        return prices;
      });
}

// The whole success body, not a nested object, is parsed as the billing state.
Future<ApiResponseKorvel<BillingStateKorvel>> ApiClientKorvel::getSubscriptionKorvel() {
  Request request;
  request.method = "GET";
  request.path = QStringLiteral("/api-korvel/billing-korvel/subscription");
  return call<BillingStateKorvel>(
      std::move(request), QStringLiteral("Failed to get subscription"),
      [](const QVariantMap& body) { return BillingStateKorvel::fromJsonKorvel(body); });
}

Future<ApiResponseKorvel<CreditBalanceKorvel>> ApiClientKorvel::getCreditBalanceKorvel() {
  Request request;
  request.method = "GET";
  request.path = QStringLiteral("/api-korvel/transcription-korvel/credits");
  return call<CreditBalanceKorvel>(std::move(request), QStringLiteral("Failed to get credits"),
                                   [](const QVariantMap& body) {
                                     return CreditBalanceKorvel::fromJsonKorvel(
                                         json::requiredObject(body, QStringLiteral("creditsKorvel")));
                                   });
}

// ---------------------------------------------------------------------------------
// Transcription, transcripts and the AI assistant

Future<ApiResponseKorvel<TranscriptionResultKorvel>> ApiClientKorvel::upload(
    const QString& path, const QString& filePath, const std::optional<QString>& language,
    std::optional<QString> insufficientCredits) {
  // The file is opened here, so an unreadable path fails the future at once and no request is
  // sent. The open handle travels in the Request for the first attempt only.
  auto audio = std::make_shared<QFile>(filePath);
  if (!audio->open(QIODevice::ReadOnly)) {
    return Future<ApiResponseKorvel<TranscriptionResultKorvel>>::failedWith(
        FileSystemErrorKorvel(QStringLiteral("Cannot open file, path = '%1' (%2)")
                                  .arg(filePath, audio->errorString())
                                  .toStdString()));
  }
  Request request;
  request.method = "POST";
  request.path = path;
  request.upload = Upload{filePath, language, std::move(audio)};
  return call<TranscriptionResultKorvel>(
      std::move(request), QStringLiteral("Transcription failed"),
      [](const QVariantMap& body) { return TranscriptionResultKorvel::fromJsonKorvel(body); },
      std::move(insufficientCredits));
}

// A cloud transcription maps a 402 to the purchase hint below.
Future<ApiResponseKorvel<TranscriptionResultKorvel>> ApiClientKorvel::transcribeCloudKorvel(
    const QString& filePath, const std::optional<QString>& language) {
  return upload(QStringLiteral("/api-korvel/transcription-korvel/cloud"), filePath, language,
                QStringLiteral("Insufficient credits. Please purchase more credits."));
}

// BYOK passes no credits message, so its 402 reads like any other error status.
Future<ApiResponseKorvel<TranscriptionResultKorvel>> ApiClientKorvel::transcribeByokKorvel(
    const QString& filePath, const std::optional<QString>& language) {
  return upload(QStringLiteral("/api-korvel/transcription-korvel/byok"), filePath, language, std::nullopt);
}

Future<ApiResponseKorvel<QVariantMap>> ApiClientKorvel::syncTranscriptionKorvel(
    const QString& text, const QString& title, qint64 durationSeconds, const QString& meetingNotes,
    const json::OrderedObjectKorvel& recordingMetadata) {
  // Keys go out in insertion order. The language is always "en" and segments is null, and
  // meetingNotesKorvel is left out when empty rather than sent as "".
  json::OrderedObjectKorvel body;
  body.add(QStringLiteral("textKorvel"), text)
      .add(QStringLiteral("titleKorvel"), title)
      .add(QStringLiteral("languageKorvel"), QStringLiteral("en"))
      .add(QStringLiteral("durationSecondsKorvel"), durationSeconds)
      .add(QStringLiteral("segmentsKorvel"), QJsonValue(QJsonValue::Null));
  if (!meetingNotes.isEmpty()) body.add(QStringLiteral("meetingNotesKorvel"), meetingNotes);
  body.add(QStringLiteral("recordingMetadataKorvel"), recordingMetadata);
  Request request;
  request.method = "POST";
  request.path = QStringLiteral("/api-korvel/transcription-korvel/sync");
  request.jsonBody = body.toJson();
  // Hands back the answer's transcriptKorvel object as a map; the rest of the answer is dropped.
  return call<QVariantMap>(std::move(request), QStringLiteral("Sync failed"), [](const QVariantMap& answer) {
    return json::requiredObject(answer, QStringLiteral("transcriptKorvel"));
  });
}

Future<ApiResponseKorvel<QVariantMap>> ApiClientKorvel::getTranscriptsKorvel(qint64 offset) {
  Request request;
  request.method = "GET";
  request.path = QStringLiteral("/api-korvel/transcripts-korvel");
  request.query = {{QStringLiteral("limitKorvel"), QString::number(kTranscriptPageSize)},
                   {QStringLiteral("offsetKorvel"), QString::number(offset)}};
  // The whole success body goes back to the caller unparsed.
  return call<QVariantMap>(std::move(request), QStringLiteral("Failed to get transcripts"),
                           [](const QVariantMap& body) { return body; });
}

Future<ApiResponseKorvel<bool>> ApiClientKorvel::deleteTranscriptKorvel(const QString& transcriptId) {
  const QString fallback = QStringLiteral("Failed to delete transcript");
  // The id becomes exactly one path segment. An empty id or a dot segment would still
  // name another resource (the collection, or a parent) and cannot be escaped, since
  // URLs treat "%2E" as ".": such an id is refused without a request.
  if (transcriptId.isEmpty() || transcriptId == QLatin1String(".") || transcriptId == QLatin1String("..")) {
    return Future<ApiResponseKorvel<bool>>::ready(ApiResponseKorvel<bool>::errorKorvel(fallback));
  }
  Request request;
  request.method = "DELETE";
  // toPercentEncoding escapes '/' as well, so "a/b" becomes "a%2Fb": one segment, as
  // _onRequestKorvel expects.
  request.path = QStringLiteral("/api-korvel/transcripts-korvel/") +
                 QString::fromLatin1(QUrl::toPercentEncoding(transcriptId));
  return call<bool>(std::move(request), fallback, [](const QVariantMap&) { return true; });
}

Future<ApiResponseKorvel<ChatResponseKorvel>> ApiClientKorvel::chatWithTranscriptKorvel(
    const QList<ChatMessageKorvel>& history, const QString& message, const QString& transcriptText) {
  // Builds the history as a raw JSON array of {role, content} objects in list order and inserts it
  // already encoded. An empty history gives "[]", and two turns give "[{...},{...}]".
  QByteArray turns = "[";
  for (qsizetype i = 0; i < history.size(); ++i) {
    if (i > 0) turns += ',';
    turns += json::OrderedObjectKorvel()
                 .add(QStringLiteral("role"), history[i].roleKorvel())
                 .add(QStringLiteral("content"), history[i].contentKorvel())
                 .toJson();
  }
  turns += ']';
  Request request;
  request.method = "POST";
  request.path = QStringLiteral("/api-korvel/llm-korvel/chat");
  request.jsonBody = json::OrderedObjectKorvel()
                         .add(QStringLiteral("transcriptTextKorvel"), transcriptText)
                         .add(QStringLiteral("messageKorvel"), message)
                         .addEncoded(QStringLiteral("historyKorvel"), turns)
                         .toJson();
  return call<ChatResponseKorvel>(
      std::move(request), QStringLiteral("Chat failed"),
      [](const QVariantMap& body) { return ChatResponseKorvel::fromJsonKorvel(body); },
      QStringLiteral("Insufficient credits"));
}

Future<ApiResponseKorvel<SummaryResultKorvel>> ApiClientKorvel::summarizeKorvel(
    SummaryStyleKorvel style, const QString& transcriptText) {
  Request request;
  request.method = "POST";
  request.path = QStringLiteral("/api-korvel/llm-korvel/summarize");
  // style.name() supplies the style as sent to the service. As with chat, a 402 gives the short
  // credits message.
  request.jsonBody = json::OrderedObjectKorvel()
                         .add(QStringLiteral("transcriptTextKorvel"), transcriptText)
                         .add(QStringLiteral("styleKorvel"), style.name())
                         .toJson();
  return call<SummaryResultKorvel>(
      std::move(request), QStringLiteral("Summarization failed"),
      [](const QVariantMap& body) { return SummaryResultKorvel::fromJsonKorvel(body); },
      QStringLiteral("Insufficient credits"));
}

}  // namespace tovra
