#pragma once
// Shared by the client's tests: a loopback service, an in-memory token store and a
// client of that service.

#include "app/core_korvel/api_korvel/api_client_korvel.h"
#include "app/core_korvel/api_korvel/memory_secure_store_korvel.h"
#include "support/loopback_http_server.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace tovra::test {

inline constexpr int kWaitMs = 30000;

// How an operation ended, in a form that tables can compare.
struct Ending {
  bool raised = false;
  QString raisedText;
  bool success = false;
  QString errorText;
};

template <typename T>
Ending endingOf(const Future<ApiResponseKorvel<T>>& future) {
  Ending ending;
  if (!future.waitFor(kWaitMs)) {
    ADD_FAILURE() << "the operation did not finish";
    return ending;
  }
  const auto result = *future.peek();
  if (result.hasError()) {
    ending.raised = true;
    ending.raisedText = result.errorMessage();
    return ending;
  }
  ending.success = result.value().isSuccessKorvel();
  ending.errorText = result.value().errorTextKorvel().value_or(QString());
  return ending;
}

// The value of a finished future; fails the test when it failed or did not finish.
template <typename T>
T valueOf(const Future<T>& future) {
  EXPECT_TRUE(future.waitFor(kWaitMs)) << "the operation did not finish";
  const auto result = future.peek();
  if (!result) throw std::runtime_error("the operation did not finish");
  if (result->hasError())
    throw std::runtime_error("the operation failed: " + result->errorMessage().toStdString());
  if constexpr (!std::is_void_v<T>) return result->value();
}

// The exception a future failed with, or nullptr.
template <typename T>
std::exception_ptr errorOf(const Future<T>& future) {
  EXPECT_TRUE(future.waitFor(kWaitMs)) << "the operation did not finish";
  const auto result = future.peek();
  return result ? result->error() : nullptr;
}

class ApiClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<LoopbackHttpServer>();
    store = std::make_shared<MemorySecureStoreKorvel>();
    client = std::make_unique<ApiClientKorvel>(server->baseUrl(), store);
    ASSERT_TRUE(files.isValid());
  }

  void TearDown() override {
    // The client first, so that its keep-alive connections are gone before the
    // service stops.
    client.reset();
    server.reset();
  }

  // A recording file with `bytes` of content under the test's own directory.
  QString recording(const QString& relativePath, const QByteArray& bytes) {
    const QString path = files.filePath(relativePath);
    const QString dir = path.left(path.lastIndexOf('/'));
    QDir().mkpath(dir);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
      ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
  }

  void storeTokens(const std::optional<QString>& access, const std::optional<QString>& refresh) {
    store->setValue(SecureStoreKorvel::accessTokenKey, access);
    store->setValue(SecureStoreKorvel::refreshTokenKey, refresh);
  }
  std::optional<QString> accessToken() const { return store->value(SecureStoreKorvel::accessTokenKey); }
  std::optional<QString> refreshToken() const { return store->value(SecureStoreKorvel::refreshTokenKey); }

  QTemporaryDir files;
  std::unique_ptr<LoopbackHttpServer> server;
  std::shared_ptr<MemorySecureStoreKorvel> store;
  std::unique_ptr<ApiClientKorvel> client;
};

}  // namespace tovra::test
