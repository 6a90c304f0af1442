// The binding over a stand-in engine found among the process's own symbols.
#include "fake_engine.h"
#include "speech_engine/whisper.h"
#include "speech_engine/whisper_errors.h"
#include "speech_engine/whisper_flutter_bindings.h"
#include "support/loopback_http_server.h"
#include "support/qt_printers.h"
#include "whisper_printers.h"
#include "whisper_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <thread>

namespace tovra {
namespace {

using namespace std::chrono_literals;
using test::LoopbackHttpServer;
using test::LoopbackResponse;

// Each test starts with no engine calls recorded, the default version reply, and a model address
// on a loopback server. Nothing is queued there, so any download shows up as a request and fails.
class WhisperBindingTest : public ModelDirectoryTest {
 protected:
  void SetUp() override {
    ModelDirectoryTest::SetUp();
    fake_engine::reset();
    // Any download would show up here.
    setModelBaseAddress(server_.baseUrl().toString() + "/models");
  }

  // An empty file is enough: preparation treats any existing file as the model and does not
  // download it.
  void placeModel(const char* name) {
    ASSERT_TRUE(QDir().mkpath(modelDir_));
    QFile f(modelDir_ + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }

  template <typename T>
  Result<T> await(const Future<T>& future) {
    // Waits up to 20 s and records a failure if the future has not finished by then.
    EXPECT_TRUE(future.waitFor(20000));
    return *future.peek();
  }

  LoopbackHttpServer server_;
};

TEST_F(WhisperBindingTest, VersionWithoutModelSendsOnlyTheVersionRequest) {
  // With no model, nothing is prepared, so neither the model folder nor the server is touched.
  const auto result = await(Whisper(WhisperModel::none, modelBaseAddress()).getVersion());
  ASSERT_TRUE(result.hasValue()) << result.errorMessage();
  EXPECT_EQ(result.value(), "fake 1.0");
  const auto calls = fake_engine::calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].body, R"({"@type":"getVersion"})");
  EXPECT_FALSE(QFileInfo::exists(modelDir_)) << "the model directory was touched";
  EXPECT_EQ(server_.requestCount(), 0);
}

TEST_F(WhisperBindingTest, VersionProbePreparesTheModelFirst) {
  // A file already in place means no request reaches the server before the single engine call.
  placeModel("ggml-base.bin");  // empty: any file counts
  fake_engine::watchModelFile(modelDir_ + "/ggml-base.bin");
  const auto result = await(Whisper(WhisperModel::base, modelBaseAddress()).getVersion());
  ASSERT_TRUE(result.hasValue()) << result.errorMessage();
  EXPECT_EQ(server_.requestCount(), 0);
  ASSERT_EQ(fake_engine::calls().size(), 1u);
  EXPECT_EQ(fake_engine::calls()[0].body, R"({"@type":"getVersion"})");
}

TEST_F(WhisperBindingTest, MissingModelIsDownloadedBeforeTheEngineIsCalled) {
  server_.enqueue("GET", "/models/ggml-small.bin", LoopbackResponse::bytes("model bytes"));
  // `modelFileExisted` is checked when the engine is entered, so true here shows that the download
  // finished and was written before the call.
  fake_engine::watchModelFile(modelDir_ + "/ggml-small.bin");
  const auto result = await(Whisper(WhisperModel::small, modelBaseAddress()).getVersion());
  ASSERT_TRUE(result.hasValue()) << result.errorMessage();
  ASSERT_EQ(server_.requestCount(), 1);
  EXPECT_EQ(server_.lastRequest().path, "/models/ggml-small.bin");
  ASSERT_EQ(fake_engine::calls().size(), 1u);
  EXPECT_TRUE(fake_engine::calls()[0].modelFileExisted);
}

TEST_F(WhisperBindingTest, FailedPreparationNeverReachesTheEngine) {
  // The engine is never called, and no file is left under the model's name after the 404.
  server_.enqueue(LoopbackResponse::text(404, "no such model"));
  const auto result =
      await(Whisper(WhisperModel::tiny, modelBaseAddress()).transcribe({.audio = "/tmp/a.wav"}));
  ASSERT_TRUE(result.hasError());
  EXPECT_TRUE(result.errorMessage().contains("404")) << result.errorMessage();
  EXPECT_TRUE(fake_engine::calls().empty());
  EXPECT_FALSE(QFileInfo::exists(modelDir_ + "/ggml-tiny.bin"));
}

TEST_F(WhisperBindingTest, AFolderAtTheModelPathIsNoModel) {
  // A folder at the model path is not taken for a model. The download is tried once, fails, and
  // the folder stays a folder.
  ASSERT_TRUE(QDir().mkpath(modelDir_ + "/ggml-base.bin"));
  server_.enqueue(LoopbackResponse::bytes("model bytes"));
  const auto result = await(Whisper(WhisperModel::base, modelBaseAddress()).getVersion());
  ASSERT_TRUE(result.hasError());
  EXPECT_EQ(server_.requestCount(), 1) << "the download was not attempted";
  EXPECT_TRUE(fake_engine::calls().empty());
  EXPECT_TRUE(QFileInfo(modelDir_ + "/ggml-base.bin").isDir());
}

// The body's key order and defaults are compared as one exact string. Segment times arrive in
// steps of 10 ms with the fraction dropped: `from_ts` 12.7 becomes 12 × 10 = 120 ms, and `to_ts`
// 150 becomes 1500 ms.
TEST_F(WhisperBindingTest, TranscriptionSendsTheFourteenKeysAndDecodesTheReply) {
  placeModel("ggml-base.bin");
  fake_engine::setReply(QByteArray(
      R"({"@type":"getTextFromWavFile","text":"hello there","segments":[{"from_ts":12.7,"to_ts":150,"text":"hello there"}]})"));
  const auto result =
      await(Whisper(WhisperModel::base, modelBaseAddress()).transcribe({.audio = "/tmp/rec.wav"}));
  ASSERT_TRUE(result.hasValue()) << result.errorMessage();
  EXPECT_EQ(result.value(),
            WhisperTranscribeResponse("getTextFromWavFile", "hello there",
                                      QList{WhisperTranscribeSegment(120ms, 1500ms, "hello there")}));
  ASSERT_EQ(fake_engine::calls().size(), 1u);
  EXPECT_EQ(fake_engine::calls()[0].body,
            R"({"@type":"getTextFromWavFile","audio":"/tmp/rec.wav","model":")" + modelDir_.toStdString() +
                R"(/ggml-base.bin","is_translate":false,"threads":8,"is_verbose":false,"language":"auto",)"
                R"("is_special_tokens":false,"is_no_timestamps":true,"n_processors":1,"split_on_word":true,)"
                R"("no_fallback":false,"diarize":false,"speed_up":false})");
}

TEST_F(WhisperBindingTest, RepliesBecomeResultsOrFailureTexts) {
  placeModel("ggml-base.bin");
  struct Case {
    const char* name;
    std::optional<QByteArray> reply;
    std::optional<QString> text;  // the transcript, or nothing for a failure
    QString failure;              // the failure's text (a part of it for engine failures)
  };
  // A text (even empty) gives a result with no segments. A message, or a null or missing text,
  // gives exactly "Exception" or "Exception: " plus the message, where a number is written as its
  // digits. Any other bad reply is matched by a substring.
  const std::vector<Case> cases{
      {"empty text", QByteArray(R"({"@type":"t","text":""})"), "", ""},
      {"null segments", QByteArray(R"({"@type":"t","text":"a","segments":null})"), "a", ""},
      {"message", QByteArray(R"({"@type":"error","message":"Audio file not found: /x.wav"})"), std::nullopt,
       "Exception: Audio file not found: /x.wav"},
      {"null text", QByteArray(R"({"text":null,"message":"busy"})"), std::nullopt, "Exception: busy"},
      {"no message", QByteArray(R"({"@type":"error"})"), std::nullopt, "Exception"},
      {"null message", QByteArray(R"({"message":null})"), std::nullopt, "Exception"},
      {"number message", QByteArray(R"({"message":42})"), std::nullopt, "Exception: 42"},
      {"text of wrong type", QByteArray(R"({"@type":"t","text":1})"), std::nullopt, "no string \"text\""},
      {"null pointer", std::nullopt, std::nullopt, "returned no reply"},
      {"not UTF-8", QByteArray("{\"@type\":\"t\",\"text\":\"\xff\xfe\"}"), std::nullopt, "not UTF-8"},
      {"not JSON", QByteArray("Segmentation fault"), std::nullopt, "not JSON"},
      {"array", QByteArray("[{\"text\":\"a\"}]"), std::nullopt, "not a JSON object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake_engine::setReply(c.reply);
    const auto result =
        await(Whisper(WhisperModel::base, modelBaseAddress()).transcribe({.audio = "/tmp/a.wav"}));
    if (c.text) {
      ASSERT_TRUE(result.hasValue()) << result.errorMessage();
      EXPECT_EQ(result.value().text(), *c.text);
      EXPECT_FALSE(result.value().segments().has_value());
    } else if (c.failure.startsWith("Exception")) {
      ASSERT_TRUE(result.hasError());
      EXPECT_EQ(result.errorMessage(), c.failure);
    } else {
      ASSERT_TRUE(result.hasError());
      EXPECT_TRUE(result.errorMessage().contains(c.failure)) << result.errorMessage();
    }
  }
}

TEST_F(WhisperBindingTest, BothBuffersAreReleasedWithFree) {
  placeModel("ggml-base.bin");
  fake_engine::setReply(QByteArray(R"({"@type":"t","text":"a"})"));
  ASSERT_TRUE(
      await(Whisper(WhisperModel::base, modelBaseAddress()).transcribe({.audio = "/a.wav"})).hasValue());
  // A second call whose reply fails to decode shows that both buffers are released on the failing
  // path as well.
  fake_engine::setReply(QByteArray("not json"));
  ASSERT_TRUE(
      await(Whisper(WhisperModel::base, modelBaseAddress()).transcribe({.audio = "/a.wav"})).hasError());
  const auto calls = fake_engine::calls();
  ASSERT_EQ(calls.size(), 2u);
  for (const auto& call : calls) {
    // Both calls use four of the 64 watch slots, so none has been overwritten by the time these
    // checks run.
    EXPECT_TRUE(fake_engine::wasFreed(call.bodyBuffer));
    EXPECT_TRUE(fake_engine::wasFreed(call.replyBuffer));
  }
}

// With a rendezvous of 2, each call waits inside the engine until the other arrives, so the calls
// must be in it at the same time. The thread ids then show that neither call ran on the test
// thread and that the two ran on different threads.
TEST_F(WhisperBindingTest, EachRequestRunsOnAFreshWorkerAndNothingSerialisesThem) {
  // Each engine call waits until both are inside it: they must run at the same time.
  fake_engine::setRendezvous(2);
  const Whisper whisper(WhisperModel::none, modelBaseAddress());
  const auto first = whisper.getVersion();
  const auto second = whisper.getVersion();
  const auto a = await(first);
  const auto b = await(second);
  ASSERT_TRUE(a.hasValue()) << a.errorMessage();
  ASSERT_TRUE(b.hasValue()) << b.errorMessage();
  const auto calls = fake_engine::calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_NE(calls[0].thread, std::this_thread::get_id());
  EXPECT_NE(calls[1].thread, std::this_thread::get_id());
  EXPECT_NE(calls[0].thread, calls[1].thread);
}

TEST(WhisperFlutterBindingsTest, LooksUpTheEntryPointOnceAndFailsWithoutIt) {
  int lookups = 0;
  WhisperFlutterBindings found([&](const char* name) -> void* {
    ++lookups;
    // The unary `+` turns the captureless lambda into a plain function pointer, which can be cast
    // to `void*` as a looked-up symbol would be.
    return std::string(name) == "request" ? reinterpret_cast<void*>(+[](char*) -> char* { return nullptr; })
                                          : nullptr;
  });
  EXPECT_EQ(found.request(nullptr), nullptr);
  EXPECT_EQ(found.request(nullptr), nullptr);
  // The entry point is looked up on the first `request` and kept: two calls, one lookup.
  EXPECT_EQ(lookups, 1);

  WhisperFlutterBindings missing([](const char*) -> void* { return nullptr; });
  try {
    missing.request(nullptr);
    ADD_FAILURE() << "no failure";
  } catch (const WhisperEngineError& e) {
    // When the lookup finds nothing, the call throws `WhisperEngineError` naming the missing
    // symbol.
    EXPECT_NE(std::string(e.what()).find("'request'"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace tovra
