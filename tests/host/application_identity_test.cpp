// The application's name on the desktop and on disk: the folders it keeps its data,
// preferences and cache in, and the one-time move of what earlier versions kept in
// folders named after the executable.
#include "host/application_identity.h"
#include "support/odd_files.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <vector>

namespace {

// QSettings reads the configuration folder once per process, so every test shares one
// home, emptied before each.
QTemporaryDir& sharedHome() {
  // The function-local static is built on the first call and lives until the process ends, so
  // every fixture instance gets the same folder, and it is removed only at exit.
  static QTemporaryDir home;
  return home;
}

// Each test begins with an empty shared home, the three XDG variables pointing into it, and the
// application's identity applied, so the standard locations resolve under home/data, home/config
// and home/cache.
class ApplicationIdentity : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    // Emptying the home comes first, so no test sees files that an earlier test or case left
    // behind.
    clearHome();
    // On Linux, QStandardPaths takes the data, config and cache folders from these variables,
    // which is why the expected paths below begin with data/, config/ and cache/.
    qputenv("XDG_DATA_HOME", QFile::encodeName(path("data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(path("config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(path("cache")));
    tovra::host::applyApplicationIdentity();
  }

  // Joins a relative path onto the shared home; for example, "data" becomes <home>/data.
  QString path(const QString& relative) const { return QDir(home_.path()).filePath(relative); }

  // removeRecursively also returns true when the folder is already gone, and mkpath then restores
  // an empty home for the next case.
  void clearHome() const {
    ASSERT_TRUE(QDir(home_.path()).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(home_.path()));
  }

  // The parent folders are made first because QFile does not create missing folders. The content
  // is written exactly as given.
  void write(const QString& relative, const QByteArray& content) const {
    QDir().mkpath(QFileInfo(path(relative)).absolutePath());
    QFile file(path(relative));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }

  // A file that cannot be opened reads as "<missing>", the same marker the cases use for a file
  // that must be gone. This lets absence be checked with EXPECT_EQ like any content.
  QByteArray read(const QString& relative) const {
    QFile file(path(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }

  // This is a reference bound at construction, so all fixtures share the one home rather than each
  // owning a temporary folder.
  QTemporaryDir& home_ = sharedHome();
};

TEST_F(ApplicationIdentity, FoldersCarryTheApplicationsName) {
  EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Tovra"));
  EXPECT_FALSE(QCoreApplication::organizationName().isEmpty());
  // The writable locations append the organisation and application names, so the expected
  // data/Tovra/Tovra means both names are Tovra.
  EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), path("data/Tovra/Tovra"));
  EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation), path("config/Tovra/Tovra"));
  EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::CacheLocation), path("cache/Tovra/Tovra"));
  // The preference store opens QSettings with the organisation and application names.
  EXPECT_EQ(QSettings(QCoreApplication::organizationName(), QCoreApplication::applicationName()).fileName(),
            path("config/Tovra/Tovra.conf"));
}

TEST_F(ApplicationIdentity, WaylandAppIdIsTheReverseDnsApplicationId) {
  // TOVRA_EXPECTED_APP_ID comes from the build, and the desktop file name Qt uses must be that
  // same id.
  EXPECT_EQ(tovra::host::applicationId(), QStringLiteral(TOVRA_EXPECTED_APP_ID));
  EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral(TOVRA_EXPECTED_APP_ID));
}

// One scenario: the files written before the move, the contents expected after it, and the counts
// the move report must give.
struct LegacyCase {
  const char* name;
  std::vector<std::pair<QString, QByteArray>> before;
  std::vector<std::pair<QString, QByteArray>> after;  // "<missing>" for a file that must be gone
  int moved;
  int kept;
};

TEST_F(ApplicationIdentity, EarlierVersionsFilesMoveOnceAndNothingIsLost) {
  const QByteArray missing("<missing>");
  // For example, "the same model in both folders" moves nothing and counts one kept file, and both
  // files keep their own contents, "new" and "old".
  const std::vector<LegacyCase> cases = {
      {"nothing from an earlier version", {}, {{"data/Tovra/Tovra/ggml-base.bin", missing}}, 0, 0},
      {"a downloaded model and no new folder",
       {{"data/tovra_flutter_korvel/ggml-base.bin", "old model"}},
       {{"data/Tovra/Tovra/ggml-base.bin", "old model"},
        {"data/tovra_flutter_korvel/ggml-base.bin", missing}},
       1,
       0},
      {"a model beside a new folder that has another",
       {{"data/tovra_flutter_korvel/ggml-tiny.bin", "tiny"}, {"data/Tovra/Tovra/ggml-base.bin", "base"}},
       {{"data/Tovra/Tovra/ggml-tiny.bin", "tiny"},
        {"data/Tovra/Tovra/ggml-base.bin", "base"},
        {"data/tovra_flutter_korvel/ggml-tiny.bin", missing}},
       1,
       0},
      {"the same model in both folders: both stay",
       {{"data/tovra_flutter_korvel/ggml-base.bin", "old"}, {"data/Tovra/Tovra/ggml-base.bin", "new"}},
       {{"data/Tovra/Tovra/ggml-base.bin", "new"}, {"data/tovra_flutter_korvel/ggml-base.bin", "old"}},
       0,
       1},
      {"the preferences",
       {{"config/tovra_flutter_korvel/tovra_flutter_korvel.conf",
         "[General]\ntranscription_mode_korvel=cloud\n"}},
       {{"config/Tovra/Tovra.conf", "[General]\ntranscription_mode_korvel=cloud\n"},
        {"config/tovra_flutter_korvel/tovra_flutter_korvel.conf", missing}},
       1,
       0},
      {"preferences already in the new place win",
       {{"config/tovra_flutter_korvel/tovra_flutter_korvel.conf", "old"}, {"config/Tovra/Tovra.conf", "new"}},
       {{"config/Tovra/Tovra.conf", "new"}, {"config/tovra_flutter_korvel/tovra_flutter_korvel.conf", "old"}},
       0,
       1},
  };
  // Each case starts from an emptied home and writes only its own before files.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clearHome();
    for (const auto& [file, content] : c.before) write(file, content);

    // The first call performs the move. Its report must match the case's counts and have no
    // failures, and every after file must read as listed.
    const auto first = tovra::host::moveLegacyUserFiles();
    EXPECT_EQ(first.moved.size(), c.moved) << first.moved.join(", ").toStdString();
    EXPECT_EQ(first.keptBecausePresent.size(), c.kept);
    EXPECT_TRUE(first.failures.isEmpty()) << first.failures.join(", ").toStdString();
    for (const auto& [file, content] : c.after) EXPECT_EQ(read(file), content) << file.toStdString();

    // A second start finds nothing more to move and changes nothing.
    const auto second = tovra::host::moveLegacyUserFiles();
    // Only the moved list is checked on the second call. Re-reading the after files then shows
    // that the second call changed nothing on disk.
    EXPECT_TRUE(second.moved.isEmpty());
    for (const auto& [file, content] : c.after) EXPECT_EQ(read(file), content) << file.toStdString();
  }
}

// Something other than a regular file where either version keeps its preferences:
// start-up goes on without opening it (a FIFO would block it for good), leaves it as
// it is, and moves nothing over a thing already in the new place.
TEST_F(ApplicationIdentity, OddFilesInThePreferencesPlacesAreLeftAloneWithoutBlocking) {
  using tovra::test::FileKind;
  const QString legacy = "config/tovra_flutter_korvel/tovra_flutter_korvel.conf";
  const QString current = "config/Tovra/Tovra.conf";
  const QByteArray content = "[General]\ntranscription_mode_korvel=cloud\n";
  struct Case {
    FileKind legacy;
    FileKind current;
    int moved;
    int kept;
    // A failure is counted only when the old place holds something that is not a regular file or a
    // link to one.
    int failures;  // the old file's place holds something that is not preferences
  };
  // Worked rows: a FIFO at the old place with nothing new gives 0 moved, 0 kept and 1 failure. A
  // regular old file facing a FIFO at the new place gives 1 kept. A link to a regular file with
  // nothing new gives 1 moved.
  const std::vector<Case> cases = {
      {FileKind::fifo, FileKind::absent, 0, 0, 1},
      {FileKind::directory, FileKind::absent, 0, 0, 1},
      {FileKind::socket, FileKind::absent, 0, 0, 1},
      {FileKind::linkToFifo, FileKind::absent, 0, 0, 1},
      {FileKind::danglingLink, FileKind::absent, 0, 0, 1},
      {FileKind::fifo, FileKind::fifo, 0, 0, 1},
      {FileKind::regular, FileKind::fifo, 0, 1, 0},
      {FileKind::regular, FileKind::linkToFifo, 0, 1, 0},
      {FileKind::regular, FileKind::directory, 0, 1, 0},
      {FileKind::regular, FileKind::socket, 0, 1, 0},
      {FileKind::regular, FileKind::danglingLink, 0, 1, 0},
      {FileKind::linkToRegular, FileKind::absent, 1, 0, 0},
      {FileKind::absent, FileKind::fifo, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("old: ") + tovra::test::fileKindName(c.legacy) +
                 ", new: " + tovra::test::fileKindName(c.current));
    // Both places are recreated for each case, and absent makes nothing at that place.
    clearHome();
    ASSERT_TRUE(tovra::test::makeFileKind(c.legacy, path(legacy), content));
    ASSERT_TRUE(tovra::test::makeFileKind(c.current, path(current), content));
    const QStringList fifos = {path(legacy), path(legacy) + ".target", path(current),
                               path(current) + ".target"};

    tovra::host::LegacyMoveReport report;
    // The call is given ten seconds. Opening a FIFO for reading with no writer would block, so a
    // call that opened one would exceed this limit.
    ASSERT_TRUE(tovra::test::finishesWithin(10000, fifos, [&] {
      report = tovra::host::moveLegacyUserFiles();
    })) << "start-up blocked";
    EXPECT_EQ(report.moved.size(), c.moved) << report.moved.join(", ").toStdString();
    EXPECT_EQ(report.keptBecausePresent.size(), c.kept);
    EXPECT_EQ(report.failures.size(), c.failures) << report.failures.join(", ").toStdString();
    // When nothing moved, both places must still hold the same kind of thing they were made as. In
    // the one moving case, the old place must be empty and the new file must hold the content that
    // was read through the link.
    if (c.moved == 0) {
      EXPECT_EQ(tovra::test::fileKindAt(path(legacy)), c.legacy);
      EXPECT_EQ(tovra::test::fileKindAt(path(current)), c.current);
    } else {
      EXPECT_EQ(tovra::test::fileKindAt(path(legacy)), FileKind::absent);
      EXPECT_EQ(read(current), content);
    }
  }
}

// This checks that the move lands at the exact file QSettings opens with the organisation and
// application names, so the moved key is read back as a preference.
TEST_F(ApplicationIdentity, MovedPreferencesAreReadByTheNewStore) {
  write("config/tovra_flutter_korvel/tovra_flutter_korvel.conf",
        "[General]\ntranscription_model_korvel=ggml-small.bin\n");
  tovra::host::moveLegacyUserFiles();
  QSettings settings(QCoreApplication::organizationName(), QCoreApplication::applicationName());
  EXPECT_EQ(settings.value(QStringLiteral("transcription_model_korvel")).toString(),
            QStringLiteral("ggml-small.bin"));
}

}  // namespace
