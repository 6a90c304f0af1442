#pragma once
// A scriptable HTTP/1.1 service on 127.0.0.1 for tests that need a real peer.
//
// The service listens on a free port of the loopback interface and runs on its own
// thread, so a test may block its main thread in Future::waitFor (which spins the
// event loop) while the service answers. Every request is recorded in full (method,
// path, query, headers, body, multipart parts) as soon as it has arrived, before it is
// answered, so a test can inspect a request whose answer is still held back.
//
// Answers come from a script, consulted in this order for each request:
//   1. the queue of answers enqueued for the request's method and path,
//   2. the general queue of answers (whatever the request),
//   3. the handler function, when one is set,
//   4. otherwise 500 with the text "no scripted answer" (counted by unscriptedCount()).
//
// A handler runs on the service's thread: it must not touch the test's QObjects and
// must guard anything it shares with the test.
//
// Stopping (stop() or the destructor) drops every open connection at once; a client
// that still holds a keep-alive connection sees it closed. Destroy or reset the
// client's QNetworkAccessManager first when the test checks what the client does next.

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QThread;

namespace tovra::test {

using HttpHeader = QPair<QByteArray, QByteArray>;

// One part of a multipart/form-data body.
struct LoopbackPart {
  QByteArray name;                     // the form field name
  std::optional<QByteArray> fileName;  // filename= of the part, absent for plain fields
  QByteArray contentType;              // empty when the part declares none
  QList<HttpHeader> headers;           // every header of the part, as sent
  QByteArray data;
};

// A request exactly as the service received it.
struct LoopbackRequest {
  QByteArray method;                     // "GET", "POST", ...
  QByteArray target;                     // the request target as sent (path and query)
  QByteArray rawPath;                    // the path as sent, percent-encoding intact
  QString path;                          // the path, percent-decoded
  QList<QPair<QString, QString>> query;  // decoded query items, in the order sent
  QList<HttpHeader> headers;             // in the order sent, names as sent
  QByteArray body;                       // the whole body, de-chunked
  std::vector<LoopbackPart> parts;       // the parts of a multipart/form-data body, in order

  // Header lookups ignore the case of the name; header() gives the first value or an
  // empty array, so test with hasHeader() where an empty value matters.
  bool hasHeader(QByteArrayView name) const;
  QByteArray header(QByteArrayView name) const;
  bool hasQueryItem(const QString& key) const;
  QString queryValue(const QString& key) const;
  QStringList queryKeys() const;  // in the order sent

  // The body as JSON; undefined when it does not parse.
  QJsonValue json() const;
  QJsonObject jsonObject() const;
  // The keys of a JSON object body in the order they were sent (QJsonObject sorts
  // them); empty when the body is not a JSON object.
  QStringList jsonKeys() const;

  // The first part named `name` (a copy: requests() and lastRequest() give copies too).
  std::optional<LoopbackPart> part(QByteArrayView name) const;
  QList<QByteArray> partNames() const;  // in the order sent
};

// Released by the test to let held answers go out (see LoopbackResponse::heldBy).
class LoopbackGate {
 public:
  LoopbackGate() = default;
  LoopbackGate(const LoopbackGate&) = delete;
  LoopbackGate& operator=(const LoopbackGate&) = delete;

  void open();
  bool isOpen() const;

 private:
  friend class LoopbackHttpServer;
  // Runs fn once the gate is open (at once when it is already open).
  void whenOpen(std::function<void()> fn);

  mutable std::mutex mutex_;
  bool open_ = false;
  std::vector<std::function<void()>> waiting_;
};

// One scripted answer.
struct LoopbackResponse {
  int status = 200;
  QByteArray contentType = "application/json";  // empty: no Content-Type header
  QList<HttpHeader> headers;                    // further headers
  QByteArray body;
  std::chrono::milliseconds delay{0};      // wait before answering (server-side latency)
  std::shared_ptr<LoopbackGate> gate;      // answer only once this gate is open
  std::optional<qint64> cutAfterBytes;     // announce the whole body, send only this many
                                           // bytes of it, then drop the connection
  std::optional<qint64> stallAfterBytes;   // announce the whole body, send only this many
                                           // bytes of it, then say nothing more while
                                           // keeping the connection open (a peer that
                                           // stopped, as SIGSTOP does)
  bool hangUp = false;                     // drop the connection without any answer
  std::chrono::milliseconds dripEvery{0};  // send the body one byte at a time, this far apart
  bool unannounced = false;                // no Content-Length: the body ends when the
                                           // connection closes

  static LoopbackResponse json(int status, const QJsonObject& body);
  // Raw JSON text (any JSON value, or text that is not JSON at all) with a JSON type.
  static LoopbackResponse jsonText(int status, QByteArray text);
  static LoopbackResponse html(int status, QByteArray page);
  static LoopbackResponse text(int status, QByteArray body, QByteArray contentType = "text/plain");
  static LoopbackResponse bytes(QByteArray body, QByteArray contentType = "application/octet-stream");
  static LoopbackResponse empty(int status);  // no body, no Content-Type
  // Qt resends a request whose connection dropped before any answer (up to twice), so
  // script a dropped connection with setHandler() rather than one queued answer.
  static LoopbackResponse connectionDropped();

  LoopbackResponse withHeader(QByteArray name, QByteArray value) const;
  LoopbackResponse withDelay(std::chrono::milliseconds wait) const;
  LoopbackResponse heldBy(std::shared_ptr<LoopbackGate> until) const;
  LoopbackResponse cutAfter(qint64 bytes) const;
  LoopbackResponse stallAfter(qint64 bytes) const;
  LoopbackResponse drippedEvery(std::chrono::milliseconds interval) const;
  LoopbackResponse withoutLength() const;
};

// The usual answers of the Tovra web service: every answer is a JSON object with
// "successKorvel" and, on failure, "errorKorvel".
namespace answers {

// {"successKorvel": true, ...fields}; status 200 unless given.
LoopbackResponse success(const QJsonObject& fields = {}, int status = 200);
// {"successKorvel": false, "errorKorvel": text} (and "errorCodeKorvel" when given).
LoopbackResponse failure(int status, const QString& errorText, const QString& errorCode = {});
// {"successKorvel": false} without a message.
LoopbackResponse refusal(int status = 200);
// A user object as the service sends it.
QJsonObject user(const QString& email = "ada@example.org", const QString& tier = "pro",
                 const QString& displayName = "Ada");
// The answer to a sign-in or registration: tokens (omitted when empty) and the user.
LoopbackResponse signedIn(const QString& accessToken, const QString& refreshToken,
                          const QJsonObject& userObject = user());
// The answer to a token refresh: a new access token (omitted when empty).
LoopbackResponse refreshed(const QString& accessToken);
// An HTML error page such as a proxy sends.
LoopbackResponse htmlPage(int status);

}  // namespace answers

class LoopbackHttpServer {
 public:
  using Handler = std::function<LoopbackResponse(const LoopbackRequest&)>;

  // Starts listening at once; throws std::runtime_error when no port can be bound.
  LoopbackHttpServer();
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  quint16 port() const;
  QUrl baseUrl() const;                         // http://127.0.0.1:<port>
  QUrl url(const QString& pathAndQuery) const;  // baseUrl() followed by pathAndQuery

  // Answers the next request, whatever it is.
  void enqueue(LoopbackResponse response);
  // Answers the next request with this method and decoded path (the query is ignored).
  void enqueue(QByteArray method, QString path, LoopbackResponse response);
  void setHandler(Handler handler);
  // Answers still waiting in the queues.
  int pendingCount() const;
  // Requests that found no scripted answer.
  int unscriptedCount() const;
  // Answers whose time has come: written out, or found their client gone (a held answer
  // counts once its gate has opened).
  int answeredCount() const;

  std::vector<LoopbackRequest> requests() const;
  int requestCount() const;
  LoopbackRequest request(int index) const;  // throws std::out_of_range
  LoopbackRequest lastRequest() const;       // throws std::out_of_range
  // Spins the calling thread's event loop until `count` requests have arrived.
  bool waitForRequestCount(int count, int timeoutMs = 20000) const;
  void clearRequests();

  // Connections accepted from now on take at most `bytes` of what the client sends
  // every `interval`, as a slow line does: the client's sending waits on the service
  // (the system's socket buffers, several megabytes, still take a burst first). Zero
  // bytes lifts the pace, for the paced connections too.
  void setReceivePace(qint64 bytes, std::chrono::milliseconds interval);

  // Drops every open connection (the listener stays).
  void closeConnections();
  // Drops every connection and stops listening; safe to call twice.
  void stop();

 private:
  class Worker;
  friend class Worker;
  std::optional<LoopbackResponse> takeAnswer(const LoopbackRequest& request);
  void record(const LoopbackRequest& request);
  void countAnswered();

  mutable std::mutex mutex_;
  std::vector<LoopbackRequest> requests_;
  std::vector<LoopbackResponse> queue_;
  std::vector<std::pair<std::pair<QByteArray, QString>, LoopbackResponse>> routed_;
  Handler handler_;
  int unscripted_ = 0;
  int answered_ = 0;
  quint16 port_ = 0;
  QThread* thread_ = nullptr;
  Worker* worker_ = nullptr;
};

}  // namespace tovra::test
