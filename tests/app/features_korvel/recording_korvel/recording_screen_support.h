#pragma once
// The recording page in the real application window, opened from the home screen with
// real clicks, over a recording notifier whose state the test sets and whose
// operations it counts.

#include "app/core_korvel/widgets_korvel/messenger_korvel.h"
#include "recording_test_support.h"
#include "tests/support/app_harness.h"
#include "tests/support/screen_fixture_base.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlProperty>

#include <tuple>

namespace tovra::test {

// The real notifier with its state in the test's hands and its operations counted.
class ScriptedRecordingNotifier : public app::RecordingNotifierKorvel {
 public:
  using RecordingNotifierKorvel::RecordingNotifierKorvel;
  void show(app::RecordingStateKorvel state) { setState(std::move(state)); }

  Future<void> loadWhisperModelKorvel(const QString& key) override {
    loads.push_back(key);
    return Future<void>::ready();
  }
  Future<void> startRecordingKorvel() override {
    ++starts;
    return Future<void>::ready();
  }
  Future<void> stopRecordingKorvel() override {
    ++stops;
    return Future<void>::ready();
  }
  Future<void> transcribeAgainKorvel() override {
    ++transcribedAgain;
    return Future<void>::ready();
  }

  std::vector<QString> loads;
  int starts = 0;
  int stops = 0;
  int transcribedAgain = 0;
};

class RecordingScreenFixture : public ScreenFixtureBase {
 protected:
  void TearDown() override { closeApp(); }

  // Starts the application with the scripted notifier (or the real one) and the
  // scripted plug-in (or none: the test registers the real one).
  void startApp(bool scripted = true, bool fakePlugin = true) {
    auto overrides = service.overrides();
    overrides.push_back(app::preferenceStoreProviderKorvel.overrideWithValue(
        std::shared_ptr<app::PreferenceStoreKorvel>(prefs)));
    if (scripted) {
      overrides.push_back(app::recordingStateProviderKorvel.overrideWith([this](providers::Ref& ref) {
        auto made = std::make_shared<ScriptedRecordingNotifier>(ref);
        notifier = made;
        return made;
      }));
    }
    harness = std::make_unique<AppHarness>(std::move(overrides), windowSize);
    ASSERT_TRUE(harness->start());
    if (fakePlugin) plugin = std::make_unique<FakeCapturePlugin>(harness->controller()->pluginMessenger());
  }
  void closeApp() {
    if (!harness) return;
    // The notifier's listener goes while the plug-in messenger still exists.
    harness->container().invalidate(app::recordingStateProviderKorvel);
    plugin.reset();
    harness.reset();
    app::MessengerKorvel::instance()->clearAll();
  }

  providers::ProviderContainer& container() { return harness->container(); }
  ScriptedRecordingNotifier& scripted() {
    container().notifier(app::recordingStateProviderKorvel);
    return *notifier.lock();
  }
  void setMode(app::TranscriptionModeKorvel mode) {
    ASSERT_TRUE(
        container().notifier(app::transcriptionModeProviderKorvel)->setModeKorvel(mode).waitFor(kWaitMs));
  }
  void signIn() {
    service.signIn();
    container().invalidate(app::authProviderKorvel);
    container().read(app::authProviderKorvel);
    ASSERT_TRUE(waitUntil([&] { return container().read(app::authProviderKorvel).isSignedIn(); }, kWaitMs));
  }

  // Home screen, then the "New Note" card.
  QQuickItem* openPage() {
    QQuickItem* card = harness->find("newNoteCard", kWaitMs);
    EXPECT_NE(card, nullptr);
    // The home screen shows its body once the stored sign-in has been checked.
    EXPECT_TRUE(waitUntil([&] { return shown(card) && settled(); }, kWaitMs));
    const int depth = harness->pageDepth();
    harness->click(card);
    EXPECT_TRUE(waitUntil([&] { return harness->pageDepth() == depth + 1 && settled(); }, kWaitMs));
    return harness->find("recordingScreen", kWaitMs);
  }
  void goBack() {
    const int depth = harness->pageDepth();
    harness->click(item("appBarBack"));
    EXPECT_TRUE(waitUntil([&] { return harness->pageDepth() == depth - 1 && settled(); }, kWaitMs));
  }
  bool settled() { return navigatorIdle(); }
  // The navigator has come to rest and what the page posted on the way has run: what
  // opening the page (or a tap on it) starts has been started.
  bool pageAtRest() {
    return waitUntil([&] { return settled(); }, kWaitMs) && waitForPostedWork();
  }

  // The item of that name on the current page (the sheet included).
  QQuickItem* item(const QString& name) {
    QQuickItem* page = harness->currentPage();
    QQuickItem* found = nullptr;
    waitUntil([&] { return (found = findItem(page ? page : harness->root(), name)) != nullptr; }, kWaitMs);
    return found;
  }
  // A real click on the named item once the window has laid out what it shows now.
  void tap(const QString& name) {
    QQuickItem* target = item(name);
    ASSERT_NE(target, nullptr) << name.toStdString();
    harness->grab();
    harness->click(target);
  }
  static QString textOf(QQuickItem* item) { return item ? item->property("text").toString() : QString(); }

  app::MessengerKorvel& messages() { return *app::MessengerKorvel::instance(); }

  // The billing service's answers: this plan, a month's usage and three prices.
  void answerBilling(const QString& tier, const QString& status) {
    service.answer(
        "GET", QStringLiteral("/api-korvel/billing-korvel/subscription"),
        answers::success(
            {{"subscriptionKorvel", QJsonObject{{"tierKorvel", tier},
                                                {"statusKorvel", status},
                                                {"cancelAtPeriodEndKorvel", false},
                                                {"currentPeriodEndKorvel", "2025-04-01T00:00:00Z"}}},
             {"usageKorvel", QJsonObject{{"transcriptionMinutesUsedKorvel", 12},
                                         {"transcriptionMinutesLimitKorvel", 600},
                                         {"storageBytesUsedKorvel", 1536},
                                         {"storageBytesLimitKorvel", 500LL * 1024 * 1024},
                                         {"llmTokensUsedKorvel", 12345}}}}));
    QJsonArray prices;
    for (const auto& [id, priceTier, interval, amount] :
         {std::tuple{"price_pro_m", "pro", "month", 1500}, std::tuple{"price_team_m", "team", "month", 2500},
          std::tuple{"price_pro_y", "pro", "year", 14400}}) {
      prices.append(QJsonObject{{"idKorvel", id},
                                {"tierKorvel", priceTier},
                                {"intervalKorvel", interval},
                                {"amountKorvel", amount},
                                {"featuresKorvel", QJsonArray{"600 minutes", "Priority support"}}});
    }
    service.answer("GET", QStringLiteral("/api-korvel/billing-korvel/prices"),
                   answers::success({{"pricesKorvel", prices}}));
  }
  // The transcript list's answer: this many transcripts.
  void answerTranscripts(int count) {
    QJsonArray list;
    for (int n = 1; n <= count; ++n) {
      list.append(QJsonObject{{"idKorvel", QStringLiteral("t%1").arg(n)},
                              {"titleKorvel", QStringLiteral("Transcript %1").arg(n)},
                              {"previewKorvel", QStringLiteral("Preview of transcript %1").arg(n)},
                              {"createdAtKorvel", "2025-03-07T10:00:00Z"},
                              {"durationSecondsKorvel", 60 * n},
                              {"wordCountKorvel", 10 * n},
                              {"hasSummaryKorvel", n % 2 == 0}});
    }
    service.answer("GET", QStringLiteral("/api-korvel/transcripts-korvel"),
                   answers::success({{"transcriptsKorvel", list}}));
  }

  // The window's size in device-independent pixels, set before startApp.
  QSize windowSize{1100, 780};
  PrivateFolders folders;
  RecordingService service;
  std::shared_ptr<MemoryPreferenceStore> prefs = std::make_shared<MemoryPreferenceStore>();
  std::unique_ptr<FakeCapturePlugin> plugin;
  std::weak_ptr<ScriptedRecordingNotifier> notifier;
};

}  // namespace tovra::test
