#include "support/loopback_http_server.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QPointer>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>

#include <map>
#include <stdexcept>
#include <thread>

namespace tovra::test {

namespace {

// Case-insensitive comparison, used for header names and for tokens such as "chunked", "close" and
// "100-continue".
bool sameName(QByteArrayView a, QByteArrayView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Gives the phrase for the status line and for HTML error pages. A code not listed here, such as
// 418, becomes "HTTP/1.1 418 Status".
const char* reasonPhrase(int status) {
  switch (status) {
    case 100:
      return "Continue";
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 204:
      return "No Content";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 402:
      return "Payment Required";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 409:
      return "Conflict";
    case 422:
      return "Unprocessable Entity";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    default:
      return "Status";
  }
}

// The value of parameter `key` in a header value such as
// `form-data; name="audio"; filename="rec.wav"`.
std::optional<QByteArray> headerParameter(const QByteArray& value, QByteArrayView key) {
  // Parameters only start after the first ';', so the leading value (form-data in the example) is
  // never taken as a key. A value with no ';' at all gives nullopt.
  qsizetype i = value.indexOf(';');
  while (i >= 0 && i < value.size()) {
    ++i;
    while (i < value.size() && value[i] == ' ') ++i;
    const qsizetype eq = value.indexOf('=', i);
    // A segment without '=' ends the search, even when a later segment holds the key.
    if (eq < 0) return std::nullopt;
    const QByteArray name = value.mid(i, eq - i).trimmed();
    qsizetype j = eq + 1;
    QByteArray parsed;
    // Inside quotes a backslash takes the next byte literally, so "a\"b" yields a"b.
    if (j < value.size() && value[j] == '"') {
      ++j;
      while (j < value.size() && value[j] != '"') {
        if (value[j] == '\\' && j + 1 < value.size()) ++j;
        parsed.append(value[j]);
        ++j;
      }
      ++j;  // closing quote
    } else {
      // An unquoted value runs to the next ';' or to the end, trimmed.
      const qsizetype end = value.indexOf(';', j);
      parsed = value.mid(j, end < 0 ? -1 : end - j).trimmed();
      j = end < 0 ? value.size() : end;
    }
    // Whole names are compared, so key "name" does not match "filename". In the example above, key
    // filename first parses name="audio", which does not match, then returns rec.wav.
    if (sameName(name, key)) return parsed;
    i = value.indexOf(';', j);
  }
  return std::nullopt;
}

// Splits on LF and drops a trailing CR, so both CRLF and bare LF lines work. Lines without a
// colon, or starting with one, are skipped, and repeated names are kept in order.
QList<HttpHeader> parseHeaderLines(const QByteArray& block) {
  QList<HttpHeader> headers;
  for (const QByteArray& line : block.split('\n')) {
    const QByteArray trimmed = line.endsWith('\r') ? line.chopped(1) : line;
    if (trimmed.isEmpty()) continue;
    const qsizetype colon = trimmed.indexOf(':');
    if (colon <= 0) continue;
    headers.append({trimmed.left(colon).trimmed(), trimmed.mid(colon + 1).trimmed()});
  }
  return headers;
}

// The first match wins. An absent header and an empty one both give an empty array.
QByteArray findHeader(const QList<HttpHeader>& headers, QByteArrayView name) {
  for (const auto& h : headers)
    if (sameName(h.first, name)) return h.second;
  return {};
}

// Anything before the first delimiter is ignored. Each part runs up to the next CRLF plus
// delimiter, so the CRLF that comes before a delimiter is not part of the data.
std::vector<LoopbackPart> parseMultipart(const QByteArray& body, const QByteArray& boundary) {
  std::vector<LoopbackPart> parts;
  const QByteArray delimiter = "--" + boundary;
  qsizetype pos = body.indexOf(delimiter);
  if (pos < 0) return parts;
  pos += delimiter.size();
  while (pos < body.size()) {
    // "--" straight after a delimiter marks the closing delimiter.
    if (body.mid(pos, 2) == "--") break;  // closing delimiter
    if (body.mid(pos, 2) == "\r\n") pos += 2;
    const qsizetype next = body.indexOf("\r\n" + delimiter, pos);
    // A part with no delimiter after it is dropped.
    if (next < 0) break;
    const QByteArray raw = body.mid(pos, next - pos);
    LoopbackPart part;
    qsizetype headerEnd = raw.indexOf("\r\n\r\n");
    // A part starting with CRLF has an empty header block, and everything after that CRLF is data.
    if (raw.startsWith("\r\n")) {
      part.data = raw.mid(2);
    } else if (headerEnd >= 0) {
      part.headers = parseHeaderLines(raw.left(headerEnd));
      part.data = raw.mid(headerEnd + 4);
    } else {
      part.data = raw;
    }
    const QByteArray disposition = findHeader(part.headers, "Content-Disposition");
    part.name = headerParameter(disposition, "name").value_or(QByteArray());
    // fileName stays nullopt when there is no filename parameter, so "no filename" differs from an
    // empty one.
    part.fileName = headerParameter(disposition, "filename");
    part.contentType = findHeader(part.headers, "Content-Type");
    parts.push_back(std::move(part));
    // Moves past CRLF and the delimiter. The loop then checks for "--" or the CRLF that opens the
    // next part.
    pos = next + 2 + delimiter.size();
  }
  return parts;
}

// Skips one JSON value starting at i (whitespace already skipped); gives the index
// after it, or -1 when the text ends first.
qsizetype skipJsonValue(const QByteArray& text, qsizetype i) {
  // Counts bracket depth outside strings. "ab" in quotes returns the index after the closing
  // quote. 12, returns the index of the comma. {"a":[1]} returns the index after }.
  int depth = 0;
  bool inString = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        // Skips the escaped byte, so \" does not end the string.
        ++i;
      } else if (c == '"') {
        inString = false;
        if (depth == 0) return i + 1;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      if (depth == 0) return i;  // end of the enclosing object: a bare scalar ended
      if (--depth == 0) return i + 1;
    } else if (depth == 0 && (c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
      return i;
    }
  }
  // Text ending at depth 0 outside a string, such as a trailing true, gives text.size(). An
  // unclosed string or bracket gives -1.
  return depth == 0 && !inString ? i : -1;
}

qsizetype skipSpace(const QByteArray& text, qsizetype i) {
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
  return i;
}

}  // namespace

// ---------------------------------------------------------------------------------
// LoopbackRequest

bool LoopbackRequest::hasHeader(QByteArrayView name) const {
  // Unlike header(), this tells an absent header from an empty one.
  for (const auto& h : headers)
    if (sameName(h.first, name)) return true;
  return false;
}

QByteArray LoopbackRequest::header(QByteArrayView name) const { return findHeader(headers, name); }

// Keys are compared case-sensitively.
bool LoopbackRequest::hasQueryItem(const QString& key) const {
  for (const auto& item : query)
    if (item.first == key) return true;
  return false;
}

// With a repeated key the first value wins. An absent key gives a null QString.
QString LoopbackRequest::queryValue(const QString& key) const {
  for (const auto& item : query)
    if (item.first == key) return item.second;
  return {};
}

QStringList LoopbackRequest::queryKeys() const {
  QStringList keys;
  for (const auto& item : query) keys.append(item.first);
  return keys;
}

QJsonValue LoopbackRequest::json() const {
  // Wrapping in an array lets any JSON value (not only objects and arrays) parse.
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson("[" + body + "]", &error);
  // An empty body parses as an array of size 0, and a body such as 1,2 as size 2; both give a null
  // value, as a parse error does.
  if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1) return {};
  return doc.array().at(0);
}

// Any value that is not an object gives an empty object.
QJsonObject LoopbackRequest::jsonObject() const { return json().toObject(); }

// Reads the keys straight from the body text, in their order and with duplicates, which a
// QJsonObject cannot show because it keeps keys sorted and one per name.
QStringList LoopbackRequest::jsonKeys() const {
  QStringList keys;
  // The hand scanner only runs on a body that already parsed as an object.
  if (!json().isObject()) return keys;
  qsizetype i = skipSpace(body, 0);
  if (i >= body.size() || body[i] != '{') return keys;
  i = skipSpace(body, i + 1);
  while (i < body.size() && body[i] == '"') {
    const qsizetype end = skipJsonValue(body, i);
    if (end < 0) return keys;
    const QJsonDocument key = QJsonDocument::fromJson("[" + body.mid(i, end - i) + "]");
    keys.append(key.array().at(0).toString());
    i = skipSpace(body, end);
    if (i >= body.size() || body[i] != ':') return keys;
    i = skipSpace(body, i + 1);
    const qsizetype valueEnd = skipJsonValue(body, i);
    if (valueEnd < 0) return keys;
    i = skipSpace(body, valueEnd);
    // After a value, a comma is skipped. The loop ends at any byte that is not a quote, such as
    // the closing brace.
    if (i < body.size() && body[i] == ',') i = skipSpace(body, i + 1);
  }
  return keys;
}

// The first part whose name matches exactly, case-sensitively, returned as a copy.
std::optional<LoopbackPart> LoopbackRequest::part(QByteArrayView name) const {
  for (const auto& p : parts)
    if (p.name == name) return p;
  return std::nullopt;
}

QList<QByteArray> LoopbackRequest::partNames() const {
  QList<QByteArray> names;
  for (const auto& p : parts) names.append(p.name);
  return names;
}

// ---------------------------------------------------------------------------------
// LoopbackGate

void LoopbackGate::open() {
  // Each gate opens once, and a second call does nothing. The callbacks run after the lock is
  // released, so a callback may call isOpen or whenOpen.
  std::vector<std::function<void()>> run;
  {
    std::lock_guard lock(mutex_);
    if (open_) return;
    open_ = true;
    run.swap(waiting_);
  }
  for (auto& fn : run) fn();
}

bool LoopbackGate::isOpen() const {
  std::lock_guard lock(mutex_);
  return open_;
}

// On an open gate fn runs at once on the caller's thread. Otherwise it runs later on whichever
// thread calls open().
void LoopbackGate::whenOpen(std::function<void()> fn) {
  {
    std::lock_guard lock(mutex_);
    if (!open_) {
      waiting_.push_back(std::move(fn));
      return;
    }
  }
  fn();
}

// ---------------------------------------------------------------------------------
// LoopbackResponse

LoopbackResponse LoopbackResponse::json(int status, const QJsonObject& body) {
  // The object is written in compact form.
  return jsonText(status, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

// The text is sent as given and not checked, so a test can send malformed JSON.
LoopbackResponse LoopbackResponse::jsonText(int status, QByteArray text) {
  LoopbackResponse r;
  r.status = status;
  r.contentType = "application/json";
  r.body = std::move(text);
  return r;
}

LoopbackResponse LoopbackResponse::html(int status, QByteArray page) {
  return text(status, std::move(page), "text/html; charset=utf-8");
}

LoopbackResponse LoopbackResponse::text(int status, QByteArray body, QByteArray contentType) {
  LoopbackResponse r;
  r.status = status;
  r.contentType = std::move(contentType);
  r.body = std::move(body);
  return r;
}

LoopbackResponse LoopbackResponse::bytes(QByteArray body, QByteArray contentType) {
  return text(200, std::move(body), std::move(contentType));
}

// The cleared type means answer() writes no Content-Type; Content-Length: 0 is still sent.
LoopbackResponse LoopbackResponse::empty(int status) {
  LoopbackResponse r;
  r.status = status;
  r.contentType.clear();
  return r;
}

// answer() aborts the connection without writing anything.
LoopbackResponse LoopbackResponse::connectionDropped() {
  LoopbackResponse r;
  r.hangUp = true;
  return r;
}

// Each builder returns a changed copy, so a base response can be reused. A Content-Length given
// here replaces the computed one.
LoopbackResponse LoopbackResponse::withHeader(QByteArray name, QByteArray value) const {
  LoopbackResponse r = *this;
  r.headers.append({std::move(name), std::move(value)});
  return r;
}

LoopbackResponse LoopbackResponse::withDelay(std::chrono::milliseconds wait) const {
  LoopbackResponse r = *this;
  r.delay = wait;
  return r;
}

LoopbackResponse LoopbackResponse::heldBy(std::shared_ptr<LoopbackGate> until) const {
  LoopbackResponse r = *this;
  r.gate = std::move(until);
  return r;
}

LoopbackResponse LoopbackResponse::drippedEvery(std::chrono::milliseconds interval) const {
  LoopbackResponse r = *this;
  r.dripEvery = interval;
  return r;
}

// The headers announce the full length but only the first bytes follow, then the connection
// closes. A negative count is treated as 0.
LoopbackResponse LoopbackResponse::cutAfter(qint64 bytes) const {
  LoopbackResponse r = *this;
  r.cutAfterBytes = bytes;
  return r;
}

LoopbackResponse LoopbackResponse::stallAfter(qint64 bytes) const {
  LoopbackResponse r = *this;
  r.stallAfterBytes = bytes;
  return r;
}

// Without Content-Length the answer also carries Connection: close, so the client sees the body
// end when the connection closes.
LoopbackResponse LoopbackResponse::withoutLength() const {
  LoopbackResponse r = *this;
  r.unannounced = true;
  return r;
}

// ---------------------------------------------------------------------------------
// answers

namespace answers {

// successKorvel is written after the fields, so it overrides a field of the same name.
LoopbackResponse success(const QJsonObject& fields, int status) {
  QJsonObject body = fields;
  body.insert("successKorvel", true);
  return LoopbackResponse::json(status, body);
}

// errorCodeKorvel is only added when the code is not empty.
LoopbackResponse failure(int status, const QString& errorText, const QString& errorCode) {
  QJsonObject body{{"successKorvel", false}, {"errorKorvel", errorText}};
  if (!errorCode.isEmpty()) body.insert("errorCodeKorvel", errorCode);
  return LoopbackResponse::json(status, body);
}

LoopbackResponse refusal(int status) { return LoopbackResponse::json(status, {{"successKorvel", false}}); }

// The id and creation stamp are fixed. displayNameKorvel is only added when a name is given.
QJsonObject user(const QString& email, const QString& tier, const QString& displayName) {
  QJsonObject u{{"userIdKorvel", "user-1"},
                {"emailKorvel", email},
                {"subscriptionTierKorvel", tier},
                {"createdAtKorvel", "2025-01-31T12:00:00Z"}};
  if (!displayName.isEmpty()) u.insert("displayNameKorvel", displayName);
  return u;
}

// An empty token is left out, so a test can send a sign-in without one or both tokens.
LoopbackResponse signedIn(const QString& accessToken, const QString& refreshToken,
                          const QJsonObject& userObject) {
  QJsonObject fields{{"userKorvel", userObject}};
  if (!accessToken.isEmpty()) fields.insert("accessTokenKorvel", accessToken);
  if (!refreshToken.isEmpty()) fields.insert("refreshTokenKorvel", refreshToken);
  return success(fields);
}

LoopbackResponse refreshed(const QString& accessToken) {
  QJsonObject fields;
  if (!accessToken.isEmpty()) fields.insert("accessTokenKorvel", accessToken);
  return success(fields);
}

// Puts the code and phrase in both the title and the heading; 502, for example, gives "502 Bad
// Gateway".
LoopbackResponse htmlPage(int status) {
  const QByteArray code = QByteArray::number(status);
  const QByteArray reason = reasonPhrase(status);
  return LoopbackResponse::html(status, "<!DOCTYPE html>\n<html><head><title>" + code + " " + reason +
                                            "</title></head>\n<body><center><h1>" + code + " " + reason +
                                            "</h1></center><hr><center>nginx</center></body></html>\n");
}

}  // namespace answers

// ---------------------------------------------------------------------------------
// The service's thread: accepts connections, parses requests, writes answers.

class LoopbackHttpServer::Worker : public QObject {
 public:
  // Runs on the constructing thread, before the move to the service thread. link_ is shared so
  // that gate callbacks can hold a weak reference to it.
  explicit Worker(LoopbackHttpServer* owner) : owner_(owner), link_(std::make_shared<Link>()) {
    link_->worker = this;
  }

  // Port 0 lets the system pick a free port. A failed listen returns 0, which the owner's
  // constructor treats as an error.
  quint16 listen() {
    server_ = new QTcpServer(this);
    connect(server_, &QTcpServer::newConnection, this, [this] { accept(); });
    if (!server_->listen(QHostAddress::LocalHost, 0)) return 0;
    return server_->serverPort();
  }

  // New connections read this when they are accepted. On connections already paced, setting 0
  // lifts the pace at their next timer tick.
  void setReceivePace(qint64 bytes, std::chrono::milliseconds interval) {
    paceBytes_ = bytes;
    paceInterval_ = interval;
  }

  void closeConnections() {
    // Works on a copy because drop() erases from connections_.
    const auto open = connections_;
    for (auto& [socket, conn] : open) drop(socket);
  }

  // The link is cleared first, under its lock, so a gate opened later cannot post work to this
  // worker. Then the connections are dropped and the listener is closed.
  void shutdown() {
    {
      std::lock_guard lock(link_->mutex);
      link_->worker = nullptr;
    }
    closeConnections();
    if (server_) {
      server_->close();
      delete server_;
      server_ = nullptr;
    }
  }

 private:
  // Lets a gate opened on another thread reach this worker while it exists.
  struct Link {
    std::mutex mutex;
    Worker* worker = nullptr;
  };

  struct Connection {
    QByteArray buffer;
    // While set, later bytes only collect in the buffer until finish() clears the flag.
    bool busy = false;  // an answer is pending; later requests wait in the buffer
    // Set per request from the Connection header and the HTTP version.
    bool closeAfter = false;
  };

  // Drains every pending connection. Parenting to the worker ties each socket's lifetime to it.
  void accept() {
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
      socket->setParent(this);
      connections_[socket] = Connection{};
      connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        // While paced, readyRead is ignored and the pace timer pulls the data instead.
        if (paceBytes_ == 0) onData(socket);
      });
      if (paceBytes_ > 0) pace(socket);
      connect(socket, &QTcpSocket::disconnected, this, [this, socket] { forget(socket); });
    }
  }

  // Takes at most paceBytes_ a turn: Qt stops taking from the system once its buffer
  // holds that much, so the client's bytes wait in the socket until the next turn. Once
  // the pace is lifted, the connection reads at full speed.
  void pace(QTcpSocket* socket) {
    socket->setReadBufferSize(paceBytes_);
    auto* turns = new QTimer(socket);
    connect(turns, &QTimer::timeout, this, [this, socket, turns] {
      if (paceBytes_ > 0) {
        onData(socket, paceBytes_);
        return;
      }
      // With the pace lifted the timer goes away and the buffer limit is removed (0 means
      // unlimited in Qt), so all waiting data is read.
      turns->deleteLater();
      socket->setReadBufferSize(0);
      onData(socket);
    });
    turns->start(paceInterval_);
  }

  // Only deletes sockets still tracked, because drop() and finish() untrack a socket and arrange
  // its deletion themselves.
  void forget(QTcpSocket* socket) {
    if (connections_.erase(socket) > 0) socket->deleteLater();
  }

  void drop(QTcpSocket* socket) {
    connections_.erase(socket);
    // Cuts the signals before abort() so the disconnected signal does not reach forget(). abort()
    // discards unsent data.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
  }

  // Takes what the client sent, at most `limit` bytes of it when positive.
  void onData(QTcpSocket* socket, qint64 limit = 0) {
    auto it = connections_.find(socket);
    if (it == connections_.end()) return;
    const QByteArray taken = limit > 0 ? socket->read(limit) : socket->readAll();
    if (taken.isEmpty()) return;
    it->second.buffer.append(taken);
    processBuffer(socket);
  }

  // Parses at most one complete request from the buffer and answers it.
  void processBuffer(QTcpSocket* socket) {
    auto it = connections_.find(socket);
    // A busy connection waits: finish() calls back here once the answer is out.
    if (it == connections_.end() || it->second.busy) return;
    Connection& conn = it->second;
    const qsizetype headerEnd = conn.buffer.indexOf("\r\n\r\n");
    // Until the blank line arrives, nothing is consumed and the next read tries again.
    if (headerEnd < 0) return;
    const QByteArray head = conn.buffer.left(headerEnd);
    const qsizetype lineEnd = head.indexOf("\r\n");
    const QByteArray requestLine = lineEnd < 0 ? head : head.left(lineEnd);
    const QList<QByteArray> words = requestLine.split(' ');
    // A request line needs method, target and version. Without them the connection is dropped
    // unanswered.
    if (words.size() < 3) {
      drop(socket);
      return;
    }
    LoopbackRequest request;
    request.method = words[0];
    request.target = words[1];
    request.headers = parseHeaderLines(lineEnd < 0 ? QByteArray() : head.mid(lineEnd + 2));
    const QByteArray version = words[2];

    qsizetype consumed = headerEnd + 4;
    // A chunked body takes precedence over Content-Length.
    if (sameName(request.header("Transfer-Encoding"), "chunked")) {
      QByteArray body;
      qsizetype pos = consumed;
      for (;;) {
        const qsizetype sizeEnd = conn.buffer.indexOf("\r\n", pos);
        // An incomplete chunk returns without consuming anything, so the next read parses the body
        // again from its start.
        if (sizeEnd < 0) return;
        bool ok = false;
        const qint64 size =
            conn.buffer.mid(pos, sizeEnd - pos).split(';').first().trimmed().toLongLong(&ok, 16);
        if (!ok) {
          drop(socket);
          return;
        }
        if (size == 0) {
          // After the last chunk, the blank line either follows at once or comes after trailer
          // lines, which are skipped.
          const qsizetype trailerEnd = conn.buffer.indexOf("\r\n\r\n", sizeEnd);
          if (conn.buffer.mid(sizeEnd, 4) == "\r\n\r\n") {
            consumed = sizeEnd + 4;
          } else if (trailerEnd >= 0) {
            consumed = trailerEnd + 4;
          } else {
            return;
          }
          break;
        }
        // The chunk data and its CRLF must both be buffered.
        if (conn.buffer.size() < sizeEnd + 2 + size + 2) return;
        body.append(conn.buffer.mid(sizeEnd + 2, size));
        pos = sizeEnd + 2 + size + 2;
      }
      request.body = body;
    } else {
      // A missing or unreadable Content-Length gives 0, that is, an empty body.
      const qint64 length = request.header("Content-Length").toLongLong();
      // 100 Continue is sent once per request, only while the body is incomplete. The set stops
      // repeats on later partial reads.
      if (sameName(request.header("Expect"), "100-continue") && conn.buffer.size() < consumed + length &&
          !expectAnswered_.contains(socket)) {
        expectAnswered_.insert(socket);
        socket->write("HTTP/1.1 100 Continue\r\n\r\n");
      }
      if (conn.buffer.size() < consumed + length) return;
      request.body = conn.buffer.mid(consumed, length);
      consumed += length;
    }
    // Cleared so the next request on the same socket can get its own 100 Continue.
    expectAnswered_.remove(socket);
    conn.buffer.remove(0, consumed);

    const qsizetype q = request.target.indexOf('?');
    request.rawPath = q < 0 ? request.target : request.target.left(q);
    // path is percent-decoded and rawPath keeps the bytes as sent. Query items are fully decoded.
    request.path = QUrl::fromPercentEncoding(request.rawPath);
    if (q >= 0) {
      const QUrlQuery query(QString::fromUtf8(request.target.mid(q + 1)));
      request.query = query.queryItems(QUrl::FullyDecoded);
    }
    const QByteArray contentType = request.header("Content-Type");
    if (contentType.trimmed().toLower().startsWith("multipart/")) {
      // Parts are parsed only when a boundary parameter is present.
      if (auto boundary = headerParameter(contentType, "boundary"))
        request.parts = parseMultipart(request.body, *boundary);
    }

    const QByteArray connectionHeader = request.header("Connection");
    // HTTP/1.0 closes by default unless it asks for keep-alive. HTTP/1.1 closes only on an
    // explicit close.
    conn.closeAfter = sameName(connectionHeader, "close") ||
                      (version == "HTTP/1.0" && !sameName(connectionHeader, "keep-alive"));
    // Marked busy before answering, so pipelined requests wait in the buffer.
    conn.busy = true;

    // Recorded before the answer is chosen, so a handler already sees this request in requests().
    owner_->record(request);
    std::optional<LoopbackResponse> answer = owner_->takeAnswer(request);
    LoopbackResponse response =
        answer ? std::move(*answer) : LoopbackResponse::text(500, "no scripted answer");
    schedule(socket, std::move(response));
  }

  // Runs in stages: gate, then delay, then answer. heldBy(g).withDelay(50ms), for example, waits
  // for g to open, comes back here on the worker thread, waits 50 ms, then answers.
  void schedule(QTcpSocket* socket, LoopbackResponse response) {
    // The QPointer turns null when the socket is deleted while the answer waits. answer() checks
    // for that.
    QPointer<QTcpSocket> guarded(socket);
    if (response.gate && !response.gate->isOpen()) {
      auto gate = response.gate;
      // The gate keeps its waiting callbacks; holding it from them would keep it alive.
      response.gate.reset();
      std::weak_ptr<Link> link = link_;
      gate->whenOpen([link, guarded, response]() mutable {
        auto l = link.lock();
        // Does nothing when the worker has shut down or the link is gone. The lock is held while
        // posting, so shutdown() cannot clear the worker in between.
        if (!l) return;
        std::lock_guard lock(l->mutex);
        if (!l->worker) return;
        Worker* w = l->worker;
        // Queued, so schedule runs on the worker's thread rather than on the thread that opened
        // the gate.
        QMetaObject::invokeMethod(
            w, [w, guarded, response]() mutable { w->schedule(guarded, std::move(response)); },
            Qt::QueuedConnection);
      });
      return;
    }
    if (response.delay.count() > 0) {
      const auto wait = response.delay;
      response.delay = std::chrono::milliseconds(0);
      QTimer::singleShot(wait, this,
                         [this, guarded, response]() mutable { answer(guarded, std::move(response)); });
      return;
    }
    answer(guarded, std::move(response));
  }

  void answer(QTcpSocket* socket, LoopbackResponse response) {
    // Counted before the client check, so answeredCount includes answers whose client had already
    // gone.
    owner_->countAnswered();
    if (!socket) return;  // the client has gone
    auto it = connections_.find(socket);
    if (it == connections_.end()) return;
    if (response.hangUp) {
      drop(socket);
      return;
    }
    const bool closeAfter =
        it->second.closeAfter || response.cutAfterBytes.has_value() || response.unannounced;
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(response.status) + " " + reasonPhrase(response.status) + "\r\n";
    if (!response.contentType.isEmpty()) out += "Content-Type: " + response.contentType + "\r\n";
    bool hasLength = false;
    for (const auto& h : response.headers) {
      if (sameName(h.first, "Content-Length")) hasLength = true;
      out += h.first + ": " + h.second + "\r\n";
    }
    if (!hasLength && !response.unannounced)
      out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += closeAfter ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    out += "\r\n";
    // The headers go out at once and the body follows in single bytes.
    if (response.dripEvery.count() > 0) {
      socket->write(out);
      drip(socket, response.body, response.dripEvery, closeAfter);
      return;
    }
    if (response.stallAfterBytes) {
      // The connection stays busy and open: nothing more is sent on it, and it ends
      // only when the client drops it or the service stops.
      socket->write(out + response.body.left(qMax<qint64>(0, *response.stallAfterBytes)));
      return;
    }
    if (response.cutAfterBytes) {
      // A 10-byte body with cutAfter(4) sends Content-Length: 10, then 4 bytes, then closes.
      out += response.body.left(qMax<qint64>(0, *response.cutAfterBytes));
    } else {
      out += response.body;
    }
    socket->write(out);
    finish(socket, closeAfter);
  }

  // Writes the body a byte at a time, then finishes the answer; stops when the client
  // has gone.
  void drip(QTcpSocket* socket, QByteArray body, std::chrono::milliseconds interval, bool closeAfter) {
    // The timer is parented to the socket and its slot runs in the socket's context, so both go
    // away with the socket.
    auto* timer = new QTimer(socket);
    auto sent = std::make_shared<qsizetype>(0);
    connect(timer, &QTimer::timeout, socket, [this, socket, timer, body, sent, closeAfter] {
      // The connection was dropped or forgotten, so the timer stops.
      if (connections_.find(socket) == connections_.end()) {
        timer->deleteLater();
        return;
      }
      if (*sent < body.size()) {
        // One byte per tick: a 5-byte body at 20 ms takes five ticks, and a sixth tick finishes
        // the answer.
        socket->write(body.mid((*sent)++, 1));
        return;
      }
      timer->deleteLater();
      finish(socket, closeAfter);
    });
    timer->start(interval);
  }

  void finish(QTcpSocket* socket, bool closeAfter) {
    auto it = connections_.find(socket);
    if (it == connections_.end()) return;
    // The socket is untracked and its signals cut first, so forget() will not run for it.
    // disconnectFromHost() lets pending bytes go out, and the socket deletes itself once
    // disconnected.
    if (closeAfter) {
      connections_.erase(socket);
      socket->disconnect(this);
      connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      socket->disconnectFromHost();
      return;
    }
    // Clearing busy lets the next buffered request be parsed.
    it->second.busy = false;
    // A pipelined request may already wait in the buffer.
    processBuffer(socket);
  }

  LoopbackHttpServer* owner_;
  std::shared_ptr<Link> link_;
  QTcpServer* server_ = nullptr;
  // Each tracked socket's buffer and state. A socket missing from it has been dropped, closed or
  // forgotten.
  std::map<QTcpSocket*, Connection> connections_;
  QSet<QTcpSocket*> expectAnswered_;
  // 0 means no pacing: sockets read on readyRead.
  qint64 paceBytes_ = 0;
  std::chrono::milliseconds paceInterval_{0};
};

// ---------------------------------------------------------------------------------
// LoopbackHttpServer

LoopbackHttpServer::LoopbackHttpServer() {
  thread_ = new QThread();
  thread_->setObjectName("loopback-http");
  // Built on this thread, then moved. The thread's finished signal hands the worker's deletion to
  // the end of the thread.
  worker_ = new Worker(this);
  worker_->moveToThread(thread_);
  QObject::connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
  thread_->start();
  quint16 port = 0;
  // Blocking, so port is set before the check below; taking port by reference is fine because this
  // thread waits.
  QMetaObject::invokeMethod(
      worker_, [this, &port] { port = worker_->listen(); }, Qt::BlockingQueuedConnection);
  if (port == 0) {
    // A throwing constructor runs no destructor, so the thread is stopped here.
    stop();
    throw std::runtime_error("the loopback HTTP service could not listen on 127.0.0.1");
  }
  port_ = port;
}

LoopbackHttpServer::~LoopbackHttpServer() { stop(); }

// Does nothing once stopped. Shutdown runs on the worker's thread; then the thread ends and the
// worker is deleted with it.
void LoopbackHttpServer::stop() {
  if (!thread_) return;
  Worker* worker = worker_;
  QMetaObject::invokeMethod(
      worker, [worker] { worker->shutdown(); }, Qt::BlockingQueuedConnection);
  thread_->quit();
  thread_->wait();
  delete thread_;
  thread_ = nullptr;
  worker_ = nullptr;
}

void LoopbackHttpServer::setReceivePace(qint64 bytes, std::chrono::milliseconds interval) {
  if (!thread_) return;
  Worker* worker = worker_;
  // Blocks until the worker has applied the new pace.
  QMetaObject::invokeMethod(
      worker, [worker, bytes, interval] { worker->setReceivePace(bytes, interval); },
      Qt::BlockingQueuedConnection);
}

void LoopbackHttpServer::closeConnections() {
  if (!thread_) return;
  Worker* worker = worker_;
  QMetaObject::invokeMethod(
      worker, [worker] { worker->closeConnections(); }, Qt::BlockingQueuedConnection);
}

quint16 LoopbackHttpServer::port() const { return port_; }

QUrl LoopbackHttpServer::baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port_)); }

QUrl LoopbackHttpServer::url(const QString& pathAndQuery) const {
  return QUrl(baseUrl().toString() + pathAndQuery);
}

// Queued answers serve, in order, any request that no route matches.
void LoopbackHttpServer::enqueue(LoopbackResponse response) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(response));
}

// Matched on the exact method and the decoded path. Each route is used once, and among duplicates
// the earliest is used first.
void LoopbackHttpServer::enqueue(QByteArray method, QString path, LoopbackResponse response) {
  std::lock_guard lock(mutex_);
  routed_.push_back({{std::move(method), std::move(path)}, std::move(response)});
}

void LoopbackHttpServer::setHandler(Handler handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

int LoopbackHttpServer::pendingCount() const {
  std::lock_guard lock(mutex_);
  // Counts scripted answers not yet taken, queued and routed together.
  return static_cast<int>(queue_.size() + routed_.size());
}

int LoopbackHttpServer::unscriptedCount() const {
  std::lock_guard lock(mutex_);
  // Requests for which no route, queued answer or handler gave an answer.
  return unscripted_;
}

int LoopbackHttpServer::answeredCount() const {
  std::lock_guard lock(mutex_);
  return answered_;
}

void LoopbackHttpServer::countAnswered() {
  std::lock_guard lock(mutex_);
  ++answered_;
}

std::vector<LoopbackRequest> LoopbackHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  // Returns a copy, so the caller may read it while the service keeps recording.
  return requests_;
}

int LoopbackHttpServer::requestCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(requests_.size());
}

LoopbackRequest LoopbackHttpServer::request(int index) const {
  std::lock_guard lock(mutex_);
  if (index < 0 || index >= static_cast<int>(requests_.size()))
    throw std::out_of_range("no loopback request with index " + std::to_string(index));
  return requests_[index];
}

LoopbackRequest LoopbackHttpServer::lastRequest() const {
  std::lock_guard lock(mutex_);
  if (requests_.empty()) throw std::out_of_range("the loopback service has received no request");
  return requests_.back();
}

// Spins the calling thread's event loop while it waits, if an application object exists, so client
// code on that thread can send its requests.
bool LoopbackHttpServer::waitForRequestCount(int count, int timeoutMs) const {
  QDeadlineTimer deadline(timeoutMs);
  const bool canSpin = QCoreApplication::instance() != nullptr;
  while (requestCount() < count && !deadline.hasExpired()) {
    if (canSpin) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // A short sleep keeps the wait from spinning hot when there is no event loop.
    if (requestCount() < count) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return requestCount() >= count;
}

void LoopbackHttpServer::clearRequests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

void LoopbackHttpServer::record(const LoopbackRequest& request) {
  std::lock_guard lock(mutex_);
  requests_.push_back(request);
}

// Answers in order of precedence: a matching route, then the queue, then the handler.
std::optional<LoopbackResponse> LoopbackHttpServer::takeAnswer(const LoopbackRequest& request) {
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    for (auto it = routed_.begin(); it != routed_.end(); ++it) {
      if (it->first.first == request.method && it->first.second == request.path) {
        LoopbackResponse r = std::move(it->second);
        routed_.erase(it);
        return r;
      }
    }
    if (!queue_.empty()) {
      LoopbackResponse r = std::move(queue_.front());
      queue_.erase(queue_.begin());
      return r;
    }
    // The handler is copied under the lock so it can be called outside it.
    handler = handler_;
    if (!handler) {
      ++unscripted_;
      return std::nullopt;
    }
  }
  // Outside the lock, so that a handler may look at the recorded requests.
  return handler(request);
}

}  // namespace tovra::test
