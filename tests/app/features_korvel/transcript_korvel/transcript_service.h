#pragma once
// The web service on loopback as the transcript features see it: a stored list of
// transcripts served page by page and deleted one by one, the current user, sign-in
// and sign-out. Answers enqueued on the server for one request come first, so a test
// can still script a single odd answer.

#include "tests/app/core_korvel/providers_korvel/account_service_fixture.h"

#include "support/wait.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QStringList>

#include <mutex>

namespace tovra::test {

inline const QString kTranscriptsPath = QStringLiteral("/api-korvel/transcripts-korvel");
inline const QString kSummarizePath = QStringLiteral("/api-korvel/llm-korvel/summarize");
inline const QString kChatPath = QStringLiteral("/api-korvel/llm-korvel/chat");

// One stored transcript as the service lists it.
inline QJsonObject storedEntry(int n) {
  return QJsonObject{{"idKorvel", QStringLiteral("t%1").arg(n)},
                     {"titleKorvel", QStringLiteral("Transcript %1").arg(n)},
                     {"previewKorvel", QStringLiteral("Preview of transcript %1").arg(n)},
                     {"createdAtKorvel", "2025-03-07T10:00:00Z"},
                     {"durationSecondsKorvel", 60 * n},
                     {"wordCountKorvel", 10 * n},
                     {"hasSummaryKorvel", n % 2 == 0}};
}

class TranscriptService {
 public:
  // Takes over the answers of `service` (its server and token store stay as they are).
  explicit TranscriptService(AccountService& service) : account(service) {
    account.server.setHandler([this](const LoopbackRequest& request) { return answer(request); });
  }
  ~TranscriptService() { account.server.setHandler({}); }

  // Replaces the stored list with entries 1 to count.
  void store(int count) {
    std::lock_guard lock(mutex_);
    stored_.clear();
    for (int n = 1; n <= count; ++n) stored_.append(storedEntry(n));
  }
  void storeEntries(const QList<QJsonObject>& entries) {
    std::lock_guard lock(mutex_);
    stored_ = entries;
  }
  QStringList storedIds() const {
    std::lock_guard lock(mutex_);
    QStringList ids;
    for (const QJsonObject& e : stored_) ids.append(e.value("idKorvel").toString());
    return ids;
  }
  // Deletions are refused with this answer from now on (none: they succeed again).
  void refuseDeletions(std::optional<LoopbackResponse> refusal) {
    std::lock_guard lock(mutex_);
    deleteRefusal_ = std::move(refusal);
  }
  // Who /me and the sign-in answer with.
  void setUser(const QJsonObject& user) {
    std::lock_guard lock(mutex_);
    user_ = user;
  }

  // The offsets of the list requests so far.
  QList<qint64> listOffsets() const {
    QList<qint64> offsets;
    for (const auto& r : account.requestsTo(kTranscriptsPath))
      offsets.append(r.queryValue("offsetKorvel").toLongLong());
    return offsets;
  }

  AccountService& account;

 private:
  LoopbackResponse answer(const LoopbackRequest& request) {
    std::lock_guard lock(mutex_);
    if (request.path == kMePath) return meAnswer(user_);
    if (request.path == kLoginPath) return answers::signedIn("a2", "r2", user_);
    if (request.path == kLogoutPath) return answers::success();
    if (request.path == kCreditsPath) return creditsAnswer(100, "pro", 500);
    if (request.method == "GET" && request.path == kTranscriptsPath) {
      const qsizetype offset = request.queryValue("offsetKorvel").toLongLong();
      const qsizetype limit = request.queryValue("limitKorvel").toLongLong();
      QJsonArray page;
      for (qsizetype i = offset; i < stored_.size() && i < offset + limit; ++i) page.append(stored_[i]);
      return answers::success({{"transcriptsKorvel", page}});
    }
    if (request.method == "DELETE" && request.path.startsWith(kTranscriptsPath + "/")) {
      if (deleteRefusal_) return *deleteRefusal_;
      const QString id = request.path.mid(kTranscriptsPath.size() + 1);
      for (qsizetype i = 0; i < stored_.size(); ++i) {
        if (stored_[i].value("idKorvel").toString() == id) {
          stored_.removeAt(i);
          return answers::success();
        }
      }
      return answers::failure(404, "Transcript not found");
    }
    return answers::failure(404, "Not found");
  }

  mutable std::mutex mutex_;
  QList<QJsonObject> stored_;
  std::optional<LoopbackResponse> deleteRefusal_;
  QJsonObject user_ = answers::user();
};

// Which properties of a view's controller announced a change: one spy per property
// with a change signal of its own.
class AnnouncedChanges {
 public:
  explicit AnnouncedChanges(QObject* controller) {
    const QMetaObject* meta = controller->metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
      const QMetaProperty property = meta->property(i);
      if (!property.hasNotifySignal()) continue;
      spies_.emplace_back(property.name(), std::make_unique<QSignalSpy>(controller, property.notifySignal()));
    }
  }
  // The properties announced since the last call, in declaration order.
  QStringList take() {
    QStringList names;
    for (auto& [name, spy] : spies_) {
      if (!spy->isEmpty()) names.append(name);
      spy->clear();
    }
    return names;
  }

 private:
  std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> spies_;
};

// A provider scope of the test's own, signed in against the service before each test.
class SignedInScopeTest : public ::testing::Test {
 protected:
  static constexpr int kWaitMs = 20000;

  void SetUp() override {
    service.account.storeTokens("a1", "r1");
    container = std::make_unique<providers::ProviderContainer>(service.account.overrides());
    auth = container->listen(app::authProviderKorvel, [] {});
    ASSERT_TRUE(waitUntil([&] { return signedIn(); }, kWaitMs));
  }
  void TearDown() override {
    watched.clear();
    auth.close();
    container.reset();
  }
  bool signedIn() { return container->read(app::authProviderKorvel).isSignedIn(); }
  // Keeps provider alive for the rest of the test.
  void keep(const providers::ProviderBase& provider) {
    watched.push_back(container->listen(provider, [] {}));
  }

  AccountService accountService;
  TranscriptService service{accountService};
  std::unique_ptr<providers::ProviderContainer> container;
  providers::Subscription auth;
  std::vector<providers::Subscription> watched;
};

}  // namespace tovra::test
