/*
 * Tests for the transcription settings providers (mode, model, language, auto-detect and a stored
 * switch), each run in a ProviderContainer whose preference store is overridden by an in-memory
 * fake or by a SettingsPreferenceStoreKorvel on a real file. The fake counts reads and can fail,
 * throw or hold back its answers, so the tests can see a load that ends after the container is
 * created, state that changes before its write completes, and failed writes that resolve
 * successfully and only show in the save status. The tests wait for listener callbacks or counters
 * rather than sleeping. The file-backed tests cover a restart, a named failure cause followed by
 * catch-up, file kinds that must not be opened, and the file QSettings would name.
 */
#include "app/features_korvel/settings_korvel/stored_preference_korvel.h"
#include "app/features_korvel/settings_korvel/transcription_settings_providers_korvel.h"
#include "support/failing_folder.h"
#include "support/odd_files.h"
#include "support/qt_printers.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>
#include <map>

namespace tovra::app {
namespace {

using providers::ProviderContainer;

using test::waitForPostedWork;
using test::waitUntil;

constexpr int kWaitMs = 5000;

// An in-memory preference store whose answers the test can hold back or fail.
class FakePreferenceStore : public PreferenceStoreKorvel {
 public:
  // Stored strings by key; tests seed and inspect it directly, and a completed write lands here.
  std::map<QString, QString> values;
  // Two ways a read can fail: failReads answers with a failed future, throwOnRead throws from the
  // call itself.
  bool failReads = false;
  bool throwOnRead = false;
  bool failWrites = false;
  bool holdWrites = false;
  // Counts every read call, including ones that then throw or fail, because it is incremented
  // first.
  int reads = 0;
  // Promises of writes held back; resolving one runs the continuation that stores its value.
  std::vector<Promise<void>> heldWrites;

  Future<std::optional<QString>> getStringKorvel(const QString& key) override {
    ++reads;
    if (throwOnRead) throw std::runtime_error("store unavailable");
    if (failReads) return Future<std::optional<QString>>::failedWith(std::runtime_error("read failed"));
    const auto it = values.find(key);
    // A missing key is a ready future holding nullopt, not a failure.
    return Future<std::optional<QString>>::ready(it == values.end() ? std::nullopt
                                                                    : std::optional(it->second));
  }
  Future<void> setStringKorvel(const QString& key, const QString& value) override {
    // failWrites is checked before holdWrites, so a failing store never holds a write.
    if (failWrites) return Future<void>::failedWith(std::runtime_error("disk full"));
    if (holdWrites) {
      Promise<void> done;
      heldWrites.push_back(done);
      // The value lands when the write completes.
      return done.future().then(nullptr, [this, key, value] { values[key] = value; });
    }
    values[key] = value;
    return Future<void>::ready();
  }
};

// Each test gets a fresh fake store, shared by the test and every container it starts.
class TranscriptionSettingsTest : public ::testing::Test {
 protected:
  // The container starts loading the stored settings but nothing here waits for that load to
  // finish.
  std::unique_ptr<ProviderContainer> start() {
    return std::make_unique<ProviderContainer>(
        std::vector<providers::Override>{preferenceStoreProviderKorvel.overrideWithValue(store_)});
  }
  // Started, with both stored settings read and in force: a stored value shows as a
  // change of its setting; a missing or unreadable one leaves the setting as it is.
  std::unique_ptr<ProviderContainer> startLoaded() {
    // Reads are counted from here, because one store may serve several startLoaded calls in a loop
    // and its counter keeps growing.
    const int readsBefore = store_->reads;
    auto c = start();
    // A change notification is expected only for a setting whose value exists and can be read;
    // otherwise the load ends silently and only the read count shows it.
    const bool readable = !store_->failReads && !store_->throwOnRead;
    const bool modeStored =
        readable && store_->values.count(TranscriptionModeNotifierKorvel::kPreferenceKeyKorvel);
    const bool modelStored =
        readable && store_->values.count(TranscriptionModelNotifierKorvel::kPreferenceKeyKorvel);
    int modeChanges = 0;
    int modelChanges = 0;
    // The subscriptions end when this method returns, before the counters they capture go out of
    // scope.
    auto watchingMode = c->listen(transcriptionModeProviderKorvel, [&] { ++modeChanges; });
    auto watchingModel = c->listen(transcriptionModelProviderKorvel, [&] { ++modelChanges; });
    EXPECT_TRUE(waitUntil(
        [&] {
          // Two reads, one for mode and one for model, mark that both loads have run.
          return store_->reads - readsBefore == 2 && (!modeStored || modeChanges > 0) &&
                 (!modelStored || modelChanges > 0);
        },
        kWaitMs))
        << "the stored settings were not loaded";
    return c;
  }

  std::shared_ptr<FakePreferenceStore> store_ = std::make_shared<FakePreferenceStore>();
};

// With nothing stored, the defaults are mode local, model ggml-base.bin, language en and
// auto-detect on.
TEST_F(TranscriptionSettingsTest, FirstStartWithAnEmptyStore) {
  auto c = startLoaded();
  EXPECT_EQ(c->read(transcriptionModeProviderKorvel), TranscriptionModeKorvel::local);
  EXPECT_EQ(c->read(transcriptionModelProviderKorvel), "ggml-base.bin");
  EXPECT_EQ(c->read(transcriptionLanguageProviderKorvel), "en");
  EXPECT_TRUE(c->read(autoDetectLanguageProviderKorvel));
  EXPECT_TRUE(store_->values.empty()) << "loading wrote something";
}

TEST_F(TranscriptionSettingsTest, StoredModeIsLoadedAfterCreationByExactName) {
  struct Case {
    const char* stored;
    TranscriptionModeKorvel expected;
  };
  // Only an exact, case-sensitive name selects a mode; "Cloud", "BYOK", " cloud" and "remote" all
  // fall back to local. A stored "local" still produces one change notification although the value
  // stays the same.
  for (const Case c :
       {Case{"cloud", TranscriptionModeKorvel::cloud}, Case{"byok", TranscriptionModeKorvel::byok},
        Case{"local", TranscriptionModeKorvel::local}, Case{"Cloud", TranscriptionModeKorvel::local},
        Case{"BYOK", TranscriptionModeKorvel::local}, Case{" cloud", TranscriptionModeKorvel::local},
        Case{"remote", TranscriptionModeKorvel::local}, Case{"", TranscriptionModeKorvel::local}}) {
    SCOPED_TRACE(c.stored);
    store_->values = {{"transcription_mode_korvel", c.stored}};
    auto container = start();
    int changes = 0;
    auto watching = container->listen(transcriptionModeProviderKorvel, [&] { ++changes; });
    // Until the load completes the initial value is in force.
    EXPECT_EQ(container->read(transcriptionModeProviderKorvel), TranscriptionModeKorvel::local);
    // The test waits on the listener because the load completes after creation, never inside
    // start().
    ASSERT_TRUE(waitUntil([&] { return changes > 0; }, kWaitMs)) << "the stored mode was not loaded";
    EXPECT_EQ(container->read(transcriptionModeProviderKorvel), c.expected);
    EXPECT_EQ(changes, 1);
    // An unknown name stays in the store until the next choice overwrites it.
    EXPECT_EQ(store_->values["transcription_mode_korvel"], c.stored);
  }
}

TEST_F(TranscriptionSettingsTest, StoredModelKeyIsLoadedUnchanged) {
  // The model key is taken verbatim, with no check against known model names.
  for (const char* key : {"whisper-small", "ggml-large-v3.bin", "", "anything at all"}) {
    SCOPED_TRACE(key);
    store_->values = {{"transcription_model_korvel", key}};
    auto c = start();
    int changes = 0;
    auto watching = c->listen(transcriptionModelProviderKorvel, [&] { ++changes; });
    EXPECT_EQ(c->read(transcriptionModelProviderKorvel), "ggml-base.bin");
    ASSERT_TRUE(waitUntil([&] { return changes > 0; }, kWaitMs)) << "the stored model was not loaded";
    EXPECT_EQ(c->read(transcriptionModelProviderKorvel), key);
  }
}

// After both reads and one set, the count is still 2: reading a provider again or setting it does
// not load again.
TEST_F(TranscriptionSettingsTest, EachStoredValueIsReadOnceForTheRun) {
  // Stored values, so that the end of each load shows.
  store_->values = {{"transcription_mode_korvel", "cloud"}, {"transcription_model_korvel", "ggml-tiny.bin"}};
  auto c = startLoaded();
  c->read(transcriptionModeProviderKorvel);
  c->read(transcriptionModelProviderKorvel);
  const auto written = c->notifier(transcriptionModelProviderKorvel)->setModelKorvel("ggml-small.bin");
  ASSERT_TRUE(written.waitFor(kWaitMs));
  EXPECT_EQ(store_->reads, 2);
}

// With writes held, setting the mode changes the state and notifies listeners at once, while the
// store write stays pending.
TEST_F(TranscriptionSettingsTest, SettingChangesTheStateBeforeTheWriteCompletes) {
  store_->holdWrites = true;
  auto c = startLoaded();
  int changes = 0;
  auto watching = c->listen(transcriptionModeProviderKorvel, [&] { ++changes; });

  const auto written =
      c->notifier(transcriptionModeProviderKorvel)->setModeKorvel(TranscriptionModeKorvel::byok);
  EXPECT_EQ(c->read(transcriptionModeProviderKorvel), TranscriptionModeKorvel::byok);
  EXPECT_EQ(changes, 1);
  // The write reaches the store only after posted work runs, so the test waits for it to appear.
  ASSERT_TRUE(waitUntil([&] { return store_->heldWrites.size() == 1; }, kWaitMs)) << "nothing was written";
  EXPECT_FALSE(written.isFinished());
  EXPECT_FALSE(store_->values.count("transcription_mode_korvel"));

  ASSERT_EQ(store_->heldWrites.size(), 1u);
  // Resolving the held promise runs the continuation in setStringKorvel, which puts "byok" into
  // values.
  store_->heldWrites[0].resolve();
  ASSERT_TRUE(written.waitFor(5000));
  EXPECT_TRUE(written.peek()->hasValue());
  EXPECT_EQ(store_->values["transcription_mode_korvel"], "byok");
}

TEST_F(TranscriptionSettingsTest, SettingTheModelStoresTheKey) {
  auto c = startLoaded();
  const auto written = c->notifier(transcriptionModelProviderKorvel)->setModelKorvel("whisper-large-v3");
  EXPECT_EQ(c->read(transcriptionModelProviderKorvel), "whisper-large-v3");
  ASSERT_TRUE(written.waitFor(5000));
  EXPECT_EQ(store_->values["transcription_model_korvel"], "whisper-large-v3");
}

// Because startLoaded sees the store as unreadable, it waits only for the two reads and expects no
// change; a failed read and a throwing read both keep the defaults.
TEST_F(TranscriptionSettingsTest, AStoreThatCannotBeReadLeavesTheInitialValues) {
  for (const bool throws : {false, true}) {
    SCOPED_TRACE(throws ? "throws" : "fails");
    store_->values = {{"transcription_mode_korvel", "cloud"},
                      {"transcription_model_korvel", "ggml-tiny.bin"}};
    store_->failReads = !throws;
    store_->throwOnRead = throws;
    auto c = startLoaded();
    EXPECT_EQ(c->read(transcriptionModeProviderKorvel), TranscriptionModeKorvel::local);
    EXPECT_EQ(c->read(transcriptionModelProviderKorvel), "ggml-base.bin");
  }
}

// A failed write still resolves with a value; the new choice stays in force for the run and the
// store keeps the old text.
TEST_F(TranscriptionSettingsTest, AFailedWriteKeepsTheNewValueForTheRunAndTheOldOneStored) {
  store_->values = {{"transcription_mode_korvel", "local"}, {"transcription_model_korvel", "ggml-base.bin"}};
  auto c = startLoaded();
  store_->failWrites = true;
  const auto mode =
      c->notifier(transcriptionModeProviderKorvel)->setModeKorvel(TranscriptionModeKorvel::cloud);
  const auto model = c->notifier(transcriptionModelProviderKorvel)->setModelKorvel("ggml-small.bin");
  ASSERT_TRUE(mode.waitFor(5000));
  ASSERT_TRUE(model.waitFor(5000));
  EXPECT_TRUE(mode.peek()->hasValue()) << "a failed write is not reported";
  EXPECT_TRUE(model.peek()->hasValue()) << "a failed write is not reported";
  EXPECT_EQ(c->read(transcriptionModeProviderKorvel), TranscriptionModeKorvel::cloud);
  EXPECT_EQ(c->read(transcriptionModelProviderKorvel), "ggml-small.bin");
  EXPECT_EQ(store_->values["transcription_mode_korvel"], "local");
  EXPECT_EQ(store_->values["transcription_model_korvel"], "ggml-base.bin");
}

// Failed saves are one spell until a save goes through again: the save status starts a
// spell at its first failure, whichever preference failed, and later failures of the
// same spell change nothing (the person is told once per spell).
TEST_F(TranscriptionSettingsTest, FailedSavesMakeOneSpellUntilASaveGoesThrough) {
  auto c = startLoaded();
  std::vector<PreferenceSaveStatusKorvel> seen;
  auto watching = c->listen(preferenceSaveStatusProviderKorvel,
                            [&] { seen.push_back(c->read(preferenceSaveStatusProviderKorvel)); });
  auto mode = c->notifier(transcriptionModeProviderKorvel);
  auto model = c->notifier(transcriptionModelProviderKorvel);
  // Odd i saves the mode (cloud when i % 4 == 1, byok otherwise) and even i saves the model as
  // "model-i". So i = 0..5 sets model-0, cloud, model-2, byok, model-4, cloud, and the last
  // three-save loop leaves the model at model-2.
  const auto save = [&](int i) {
    auto written = i % 2 ? mode->setModeKorvel(i % 4 == 1 ? TranscriptionModeKorvel::cloud
                                                          : TranscriptionModeKorvel::byok)
                         : model->setModelKorvel(QStringLiteral("model-%1").arg(i));
    ASSERT_TRUE(written.waitFor(kWaitMs));
    EXPECT_TRUE(written.peek()->hasValue());
  };
  store_->failWrites = true;
  for (int i = 0; i < 6; ++i) save(i);
  const QString told = "The setting could not be saved: disk full. It holds until Tovra quits.";
  ASSERT_EQ(seen.size(), 1u) << "one spell of failures was told more than once";
  // The second field counts spells: 1 here and 2 after the next run of failures.
  EXPECT_EQ(seen[0], (PreferenceSaveStatusKorvel{true, 1, told}));

  store_->failWrites = false;
  // The first save that succeeds ends the spell with one status where failing is false; the two
  // saves after it change nothing more.
  for (int i = 0; i < 3; ++i) save(i);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_FALSE(seen[1].failing);

  store_->failWrites = true;
  for (int i = 0; i < 3; ++i) save(i);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[2], (PreferenceSaveStatusKorvel{true, 2, told}));
  // The choices hold for the run all the same.
  EXPECT_EQ(c->read(transcriptionModelProviderKorvel), "model-2");
}

// A preference of a new kind is one description: a switch stored as "true"/"false"
// reads back after a restart, and a stored text that is neither leaves its initial value.
TEST_F(TranscriptionSettingsTest, AStoredSwitchIsOneDescription) {
  // The switch is stored under "keep_audio_korvel" and starts as true.
  const StoredPreferenceProviderKorvel<bool> keepAudio =
      storedPreferenceProviderKorvel("keepAudio", storedSwitchKorvel("keep_audio_korvel", true));
  {
    auto c = startLoaded();
    EXPECT_TRUE(c->read(keepAudio));
    ASSERT_TRUE(c->notifier(keepAudio)->storeKorvel(false).waitFor(kWaitMs));
    EXPECT_FALSE(c->read(keepAudio));
  }
  // The value written through the notifier is still in the store after its container has gone.
  EXPECT_EQ(store_->values["keep_audio_korvel"], "false");
  for (const auto& [stored, expected] : std::vector<std::pair<QString, bool>>{
           {"false", false}, {"true", true}, {"False", true}, {"0", true}, {"", true}}) {
    SCOPED_TRACE(stored.toStdString());
    store_->values["keep_audio_korvel"] = stored;
    auto c = start();
    int changes = 0;
    auto watching = c->listen(keepAudio, [&] { ++changes; });
    // An unrecognised text produces no change, so the test waits for posted work and the read
    // count rather than for a notification.
    ASSERT_TRUE(waitForPostedWork());
    ASSERT_TRUE(waitUntil([&] { return store_->reads > 0; }, kWaitMs));
    EXPECT_EQ(c->read(keepAudio), expected);
  }
}

TEST_F(TranscriptionSettingsTest, LanguageSettingsLastOnlyForTheRun) {
  {
    auto c = start();
    c->notifier(autoDetectLanguageProviderKorvel)->set(false);
    c->notifier(transcriptionLanguageProviderKorvel)->set("ja");
    EXPECT_FALSE(c->read(autoDetectLanguageProviderKorvel));
    EXPECT_EQ(c->read(transcriptionLanguageProviderKorvel), "ja");
    // A write the store would take goes through the event loop before this container ends.
    ASSERT_TRUE(waitForPostedWork());
  }
  // A new container on the same store shows the defaults again, and the store stays empty, because
  // these two settings are never written.
  auto restarted = start();
  EXPECT_TRUE(restarted->read(autoDetectLanguageProviderKorvel));
  EXPECT_EQ(restarted->read(transcriptionLanguageProviderKorvel), "en");
  EXPECT_TRUE(store_->values.empty());
}

TEST(SettingsPreferenceStoreTest, ModeAndModelSurviveARestart) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath("prefs.ini");
  {
    // overrideWithValue is given a shared_ptr of the base type, so the file store is upcast
    // explicitly.
    ProviderContainer c({preferenceStoreProviderKorvel.overrideWithValue(
        std::shared_ptr<PreferenceStoreKorvel>(std::make_shared<SettingsPreferenceStoreKorvel>(file)))});
    ASSERT_TRUE(c.notifier(transcriptionModeProviderKorvel)
                    ->setModeKorvel(TranscriptionModeKorvel::byok)
                    .waitFor(5000));
    ASSERT_TRUE(c.notifier(transcriptionModelProviderKorvel)->setModelKorvel("whisper-small").waitFor(5000));
  }
  // A second store on the same file plays the part of the application after a restart.
  ProviderContainer restarted({preferenceStoreProviderKorvel.overrideWithValue(
      std::shared_ptr<PreferenceStoreKorvel>(std::make_shared<SettingsPreferenceStoreKorvel>(file)))});
  int changes = 0;
  auto watchingMode = restarted.listen(transcriptionModeProviderKorvel, [&] { ++changes; });
  auto watchingModel = restarted.listen(transcriptionModelProviderKorvel, [&] { ++changes; });
  // Two changes, one per setting, show that both values were read from the file.
  ASSERT_TRUE(waitUntil([&] { return changes == 2; }, kWaitMs)) << "the stored settings were not loaded";
  EXPECT_EQ(restarted.read(transcriptionModeProviderKorvel), TranscriptionModeKorvel::byok);
  EXPECT_EQ(restarted.read(transcriptionModelProviderKorvel), "whisper-small");
}

TEST(SettingsPreferenceStoreTest, ReadsNothingForAMissingKeyAndReportsAFailedSave) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  SettingsPreferenceStoreKorvel store(dir.filePath("prefs.ini"));
  // The future is finished right after the call, since peek() is used without waiting.
  const auto missing = store.getStringKorvel("transcription_mode_korvel");
  ASSERT_TRUE(missing.peek()->hasValue());
  EXPECT_FALSE(missing.peek()->value().has_value());

  // A file inside a regular file can never be written, whoever runs the test.
  QFile blocker(dir.filePath("blocker"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // The parent path is a regular file, so no settings file can be created under it.
  SettingsPreferenceStoreKorvel broken(dir.filePath("blocker/prefs.ini"));
  const auto saved = broken.setStringKorvel("transcription_mode_korvel", "cloud");
  ASSERT_TRUE(saved.isFinished());
  EXPECT_TRUE(saved.peek()->hasError());
}

// The file as it is on disk (a QSettings of this process would also show what the
// store holds unsaved).
QByteArray onDisk(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A save that fails says why in the person's words, and once the cause is gone the next
// save goes through and writes what the failed ones could not: a full disk, and a
// folder that cannot be written (read-only).
TEST(SettingsPreferenceStoreTest, AFailedSaveNamesItsCauseAndTheNextGoodSaveCatchesUp) {
  using test::FailingFolder;
  for (const FailingFolder::Failure failure :
       {FailingFolder::Failure::fullDisk, FailingFolder::Failure::readOnly}) {
    SCOPED_TRACE(failure == FailingFolder::Failure::fullDisk ? "full disk" : "read-only folder");
    FailingFolder folder(failure);
    // When the folder cannot produce the failure on this machine, the case is reported as skipped
    // and the loop moves on.
    if (!folder.ready()) {
      std::cout << "[  SKIPPED ] " << folder.problem().toStdString() << std::endl;
      continue;
    }
    const QString file = folder.file("Tovra.conf");
    SettingsPreferenceStoreKorvel store(file);
    auto first = store.setStringKorvel("transcription_mode_korvel", "cloud");
    // The first save must succeed before the folder is made to fail.
    ASSERT_TRUE(first.peek() && first.peek()->hasValue());

    ASSERT_TRUE(folder.fail());
    for (const char* model : {"ggml-small.bin", "ggml-tiny.bin"}) {
      auto saved = store.setStringKorvel("transcription_model_korvel", model);
      ASSERT_TRUE(saved.isFinished());
      ASSERT_TRUE(saved.peek()->hasError()) << "the save did not fail";
      // The error message is the folder's own account of the cause, such as a full disk or a
      // read-only folder.
      EXPECT_EQ(saved.peek()->errorMessage(), folder.cause());
    }
    // Neither failed model save reached the file.
    EXPECT_FALSE(onDisk(file).contains("transcription_model_korvel"));

    ASSERT_TRUE(folder.mend());
    // After the folder is mended, a save of a different key also writes the last model value that
    // failed (ggml-tiny.bin), because the store still holds it.
    auto mended = store.setStringKorvel("transcription_mode_korvel", "byok");
    ASSERT_TRUE(mended.isFinished());
    EXPECT_TRUE(mended.peek()->hasValue()) << mended.peek()->errorMessage().toStdString();
    EXPECT_TRUE(onDisk(file).contains("transcription_mode_korvel=byok\n"));
    EXPECT_TRUE(onDisk(file).contains("transcription_model_korvel=ggml-tiny.bin\n"));
  }
}

// Whatever sits where the preferences file belongs, the start completes: a regular file
// (or a link to one) is read and saved to; anything else is never opened (a FIFO would
// block the start for good), stays as it was, and the settings keep their defaults.
TEST(SettingsPreferenceStoreTest, OnlyARegularFileIsOpenedAndTheStartNeverBlocks) {
  using test::FileKind;
  struct Case {
    FileKind kind;
    bool used;  // read, and saved to
  };
  // used marks the kinds the store reads and saves to; absent is used but has nothing to read.
  const std::vector<Case> cases = {
      {FileKind::regular, true}, {FileKind::absent, true},        {FileKind::linkToRegular, true},
      {FileKind::fifo, false},   {FileKind::linkToFifo, false},   {FileKind::directory, false},
      {FileKind::socket, false}, {FileKind::danglingLink, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(test::fileKindName(c.kind));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("Tovra.conf");
    ASSERT_TRUE(test::makeFileKind(c.kind, file,
                                   "[General]\ntranscription_mode_korvel=byok\n"
                                   "transcription_model_korvel=whisper-small\n"));

    std::shared_ptr<PreferenceStoreKorvel> store;
    bool saved = false;
    // Creating the store and making one unrelated write must finish within 10 seconds, whatever
    // sits at the path.
    ASSERT_TRUE(test::finishesWithin(10000, {file, file + ".target"}, [&] {
      store = std::make_shared<SettingsPreferenceStoreKorvel>(file);
      auto write = store->setStringKorvel("unrelated_korvel", "x");
      saved = write.isFinished() && write.peek()->hasValue();
    })) << "the start blocked on the preferences file";

    ProviderContainer container({preferenceStoreProviderKorvel.overrideWithValue(store)});
    int changes = 0;
    auto watchingMode = container.listen(transcriptionModeProviderKorvel, [&] { ++changes; });
    auto watchingModel = container.listen(transcriptionModelProviderKorvel, [&] { ++changes; });
    // Stored values are expected only from an existing file the store uses; for every other case
    // the defaults remain.
    const bool stored = c.used && c.kind != FileKind::absent;
    if (stored) {
      ASSERT_TRUE(waitUntil([&] { return changes == 2; }, kWaitMs)) << "the stored settings were not loaded";
    }
    ASSERT_TRUE(waitForPostedWork());
    EXPECT_EQ(container.read(transcriptionModeProviderKorvel),
              stored ? TranscriptionModeKorvel::byok : TranscriptionModeKorvel::local);
    EXPECT_EQ(container.read(transcriptionModelProviderKorvel), stored ? "whisper-small" : "ggml-base.bin");
    EXPECT_EQ(saved, c.used);
    // The kind at the path stays as it was, except that an absent file is created as a regular
    // file by the save.
    EXPECT_EQ(test::fileKindAt(file), c.kind == FileKind::absent ? FileKind::regular : c.kind);
    if (c.kind == FileKind::danglingLink) {
      // The store never creates the file a dangling link points to.
      EXPECT_FALSE(QFileInfo::exists(file + ".target"));
    }
  }
}

// The application's own file is the one QSettings names, found without opening it.
// (QSettings learns the configuration folder once per process, at its first use by
// organisation and application name, which is here.)
TEST(SettingsPreferenceStoreTest, TheApplicationsFileIsTheOneQSettingsWouldUse) {
  QTemporaryDir config;
  ASSERT_TRUE(config.isValid());
  // XDG_CONFIG_HOME and the application names are saved here and restored at the end, so later
  // tests in the process see them unchanged.
  const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
  const QString application = QStringLiteral("Tovra");
  const QString previousApplication = QCoreApplication::applicationName();
  const QString previousOrganization = QCoreApplication::organizationName();
  QCoreApplication::setApplicationName(application);
  QCoreApplication::setOrganizationName(application);
  // The path must match the one QSettings gives for the same organisation and application name,
  // and lie under the temporary configuration folder.
  EXPECT_EQ(SettingsPreferenceStoreKorvel::applicationFileKorvel(),
            QSettings(application, application).fileName());
  EXPECT_TRUE(SettingsPreferenceStoreKorvel::applicationFileKorvel().startsWith(config.path()));
  QCoreApplication::setApplicationName(previousApplication);
  QCoreApplication::setOrganizationName(previousOrganization);
  qputenv("XDG_CONFIG_HOME", previous);
}

}  // namespace
}  // namespace tovra::app
