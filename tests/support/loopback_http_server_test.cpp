// The loopback service that other tests rely on: what it records, how it answers, and
// that it stops promptly.

#include "support/loopback_http_server.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <memory>

namespace tovra::test {
namespace {

// A snapshot of a reply, taken so the QNetworkReply itself can be deleted; finished stays false
// when the timeout ran out first.
struct Reply {
  bool finished = false;
  QNetworkReply::NetworkError error = QNetworkReply::NoError;
  int status = 0;
  QByteArray body;
  QByteArray contentType;
};

// Spins the event loop in 10 ms slices until the reply finishes or timeoutMs passes, then copies
// everything out and schedules the reply for deletion; status is 0 when no HTTP status line
// arrived, as with a dropped connection.
Reply await(QNetworkReply* reply, int timeoutMs = 20000) {
  QElapsedTimer clock;
  clock.start();
  while (!reply->isFinished() && clock.elapsed() < timeoutMs)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  Reply r;
  r.finished = reply->isFinished();
  r.error = reply->error();
  r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  r.body = reply->readAll();
  r.contentType = reply->rawHeader("Content-Type");
  reply->deleteLater();
  return r;
}

class LoopbackServerTest : public ::testing::Test {
 protected:
  // Order matters: stopping the server drops open connections, so the manager must go before the
  // server.
  void TearDown() override {
    network.reset();  // its keep-alive connections first
    server.reset();
  }
  QNetworkRequest request(const QString& pathAndQuery) { return QNetworkRequest(server->url(pathAndQuery)); }

  // Each test gets a fresh server on its own port and a fresh manager, so no script, record or
  // connection carries over.
  std::unique_ptr<LoopbackHttpServer> server = std::make_unique<LoopbackHttpServer>();
  std::unique_ptr<QNetworkAccessManager> network = std::make_unique<QNetworkAccessManager>();
};

TEST_F(LoopbackServerTest, RecordsTheRequestAsSent) {
  server->enqueue(LoopbackResponse::json(201, {{"ok", true}}));
  // An encoded slash and a repeated key: rawPath must keep %2F while path decodes it, and the
  // query keeps both x items in the order sent.
  QNetworkRequest req = request("/a%2Fb/c?x=1&y=two%20words&x=3");
  req.setRawHeader("Content-Type", "application/json");
  req.setRawHeader("X-Trace", "abc");
  // The keys are sent unsorted and the value of "mid" holds a brace and an escaped quote, which
  // jsonKeys must read as string content rather than as the object's end.
  const Reply reply = await(network->post(req, R"({"zeta":1,"alpha":{"k":[1,2]},"mid":"}\""})"));

  EXPECT_EQ(reply.status, 201);
  EXPECT_EQ(reply.body, R"({"ok":true})");
  EXPECT_EQ(reply.contentType, "application/json");
  ASSERT_EQ(server->requestCount(), 1);
  const LoopbackRequest r = server->lastRequest();
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.rawPath, "/a%2Fb/c");
  EXPECT_EQ(r.path, "/a/b/c");
  EXPECT_EQ(r.queryKeys(), (QStringList{"x", "y", "x"}));
  EXPECT_EQ(r.queryValue("y"), "two words");
  // A lowercase name still finds X-Trace as sent.
  EXPECT_EQ(r.header("x-trace"), "abc");
  EXPECT_FALSE(r.hasHeader("Authorization"));
  EXPECT_EQ(r.jsonKeys(), (QStringList{"zeta", "alpha", "mid"}));
  EXPECT_EQ(r.jsonObject().value("mid").toString(), "}\"");
}

TEST_F(LoopbackServerTest, RecordsMultipartPartsInOrder) {
  // The form lives on the heap and is parented to the reply below, so it stays alive while the
  // body is sent and goes away with the reply's deleteLater in await.
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  QHttpPart file;
  file.setRawHeader("Content-Disposition", R"(form-data; name="audio"; filename="rec.wav")");
  file.setRawHeader("Content-Type", "application/octet-stream");
  // The data starts with CRLF and a "--" line and holds a NUL (hence the explicit length 15), so
  // the part must come back byte for byte.
  file.setBody(QByteArray("\r\n--binary\0data", 15));
  form->append(file);
  QHttpPart field;
  field.setRawHeader("Content-Disposition", R"(form-data; name="language")");
  field.setBody("de");
  form->append(field);
  server->enqueue(LoopbackResponse::empty(204));
  QNetworkReply* reply = network->post(request("/upload"), form);
  form->setParent(reply);
  EXPECT_EQ(await(reply).status, 204);

  const LoopbackRequest r = server->lastRequest();
  EXPECT_EQ(r.partNames(), (QList<QByteArray>{"audio", "language"}));
  const auto audio = r.part("audio");
  ASSERT_TRUE(audio.has_value());
  EXPECT_EQ(audio->fileName, QByteArray("rec.wav"));
  EXPECT_EQ(audio->contentType, "application/octet-stream");
  EXPECT_EQ(audio->data, QByteArray("\r\n--binary\0data", 15));
  EXPECT_FALSE(r.part("language")->fileName.has_value());
  EXPECT_EQ(r.part("language")->data, "de");
}

// Trace: /other has no route and takes queued-1; /special?q=1 matches the route because the query
// is ignored; the second /special finds the route used up and takes queued-2; /x finds both queues
// empty and reaches the handler, giving 202.
TEST_F(LoopbackServerTest, AnswersFromRoutesThenQueueThenHandler) {
  server->enqueue(LoopbackResponse::text(200, "queued-1"));
  server->enqueue(LoopbackResponse::text(200, "queued-2"));
  server->enqueue("GET", "/special", LoopbackResponse::text(200, "routed"));
  server->setHandler(
      [](const LoopbackRequest& r) { return LoopbackResponse::text(202, "handled " + r.rawPath); });

  EXPECT_EQ(await(network->get(request("/other"))).body, "queued-1");
  EXPECT_EQ(await(network->get(request("/special?q=1"))).body, "routed");
  EXPECT_EQ(await(network->get(request("/special"))).body, "queued-2");
  const Reply handled = await(network->get(request("/x")));
  EXPECT_EQ(handled.status, 202);
  EXPECT_EQ(handled.body, "handled /x");
  EXPECT_EQ(server->pendingCount(), 0);
  EXPECT_EQ(server->unscriptedCount(), 0);
}

// With no queue and no handler, a request gets 500 and adds one to unscriptedCount.
TEST_F(LoopbackServerTest, UnscriptedRequestsAreCountedAndFail) {
  const Reply reply = await(network->get(request("/nothing")));
  EXPECT_EQ(reply.status, 500);
  EXPECT_EQ(server->unscriptedCount(), 1);
}

TEST_F(LoopbackServerTest, HeldAnswerWaitsForItsGate) {
  auto gate = std::make_shared<LoopbackGate>();
  server->enqueue(LoopbackResponse::text(200, "late").heldBy(gate));
  QNetworkReply* reply = network->get(request("/slow"));
  // Requests are recorded before they are answered, so the count reaches 1 while the answer is
  // held; the processEvents call then gives any answer a chance to arrive, which makes the
  // isFinished check meaningful.
  ASSERT_TRUE(server->waitForRequestCount(1));
  // The request is visible while its answer is held back.
  QCoreApplication::processEvents();
  EXPECT_FALSE(reply->isFinished());
  gate->open();
  EXPECT_EQ(await(reply).body, "late");
}

TEST_F(LoopbackServerTest, DelayedAnswerArrives) {
  server->enqueue(LoopbackResponse::text(200, "later").withDelay(std::chrono::milliseconds(50)));
  EXPECT_EQ(await(network->get(request("/d"))).body, "later");
}

// The full 100000 bytes are announced but only 1000 are sent before the drop, so the reply must
// end in an error with a short body.
TEST_F(LoopbackServerTest, CutOffAnswerEndsInATransportError) {
  server->enqueue(LoopbackResponse::bytes(QByteArray(100000, 'm')).cutAfter(1000));
  const Reply reply = await(network->get(request("/model.bin")));
  EXPECT_TRUE(reply.finished);
  EXPECT_NE(reply.error, QNetworkReply::NoError);
  EXPECT_LT(reply.body.size(), 100000);
}

// A handler and not a queued answer, because Qt resends a request whose connection dropped before
// any answer; the handler drops each retry as well.
TEST_F(LoopbackServerTest, DroppedConnectionIsATransportError) {
  server->setHandler([](const LoopbackRequest&) { return LoopbackResponse::connectionDropped(); });
  const Reply reply = await(network->get(request("/drop")));
  EXPECT_TRUE(reply.finished);
  EXPECT_EQ(reply.status, 0);
  EXPECT_NE(reply.error, QNetworkReply::NoError);
}

// Five requests in sequence through one manager; each answer echoes its raw path, so a mismatched
// answer would show.
TEST_F(LoopbackServerTest, KeepAliveConnectionServesSeveralRequests) {
  server->setHandler([](const LoopbackRequest& r) { return LoopbackResponse::text(200, r.rawPath); });
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(await(network->get(request(QString("/n%1").arg(i)))).body, "/n" + QByteArray::number(i));
  EXPECT_EQ(server->requestCount(), 5);
}

// The first request leaves an idle keep-alive connection and the second waits on a gate that is
// never opened; stop() must drop both within 3 s and the pending reply must end in an error.
TEST_F(LoopbackServerTest, StopsPromptlyWithOpenConnectionsAndPendingAnswers) {
  auto gate = std::make_shared<LoopbackGate>();  // never opened
  server->enqueue(LoopbackResponse::text(200, "ok"));
  await(network->get(request("/keep-alive")));
  server->enqueue(LoopbackResponse::text(200, "never").heldBy(gate));
  QNetworkReply* pending = network->get(request("/held"));
  ASSERT_TRUE(server->waitForRequestCount(2));

  QElapsedTimer clock;
  clock.start();
  server->stop();
  EXPECT_LT(clock.elapsed(), 3000);
  const Reply reply = await(pending);
  EXPECT_TRUE(reply.finished);
  EXPECT_NE(reply.error, QNetworkReply::NoError);
  server->stop();  // twice is harmless
}

// Two live instances must each bind a distinct free port on 127.0.0.1.
TEST(LoopbackServer, EachInstanceHasItsOwnPort) {
  LoopbackHttpServer a;
  LoopbackHttpServer b;
  EXPECT_NE(a.port(), 0);
  EXPECT_NE(a.port(), b.port());
  EXPECT_EQ(a.baseUrl().host(), "127.0.0.1");
}

}  // namespace
}  // namespace tovra::test
