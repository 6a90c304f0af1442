// A damaged model on the real recogniser: copies of the installed US English model with
// files overwritten by random bytes or cut short. The transcription fails saying that
// the model is damaged and where it is, and this process, which would be ended by
// loading such a model, lives on: it never loads a model that no helper has loaded or
// that its package's checksums disown.
#include "platform/speech_recognizer/recognizer.h"
#include "platform/speech_recognizer/speech_model.h"
#include "platform/speech_recognizer/worker_pool.h"
#include "support/speech_audio.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using tovra::speech::ModelPlace;
using tovra::speech::WorkerDeadlines;
using tovra::speech::WorkerPool;

const std::string kPackage = "pocketsphinx-en-us";

// The installed model's files, copied into a file system of their own (`root`) at the
// place the package put them, with the package's real checksums beside them.
struct ModelCopy {
  explicit ModelCopy(const QTemporaryDir& dir) : root(dir.path().toStdString()) {
    const std::string installed = tovra::speech::recognizerModelDirectory();
    directory = root + installed;
    for (const std::string& file : tovra::speech::modelFilesIn(installed)) {
      const fs::path to = root + file;
      fs::create_directories(to.parent_path());
      fs::copy_file(file, to);
    }
    const std::string sums = "/var/lib/dpkg/info/" + kPackage + ".md5sums";
    fs::create_directories(fs::path(root + sums).parent_path());
    fs::copy_file(sums, root + sums);
  }
  // The copy as its package's, or as a model that no package claims.
  ModelPlace packaged() const { return {directory, kPackage, root}; }
  ModelPlace unpackaged() const { return {directory, "", "/"}; }

  std::string root;
  std::string directory;
};

enum class Damage { RandomBytes, CutInHalf };

void damage(const std::string& path, Damage how) {
  const auto size = fs::file_size(path);
  if (how == Damage::CutInHalf) {
    fs::resize_file(path, size / 2);
    return;
  }
  std::mt19937 random(std::random_device{}());
  std::string bytes(size, '\0');
  for (char& c : bytes) c = char(random());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

WorkerDeadlines testDeadlines() {
  WorkerDeadlines d;
  d.loaderStart = 20s;
  d.loaderAnswer = 2s;
  d.exchangeBase = 5s;
  d.perAudio = 2;
  d.proverLoad = 60s;
  return d;
}

// The text, or "(failed: <why>)".
std::string transcribe(WorkerPool& pool) {
  try {
    return tovra::speech::recognize(tovra::test::goForwardSpeech(), 2, {}, &pool).text;
  } catch (const std::exception& e) {
    return std::string("(failed: ") + e.what() + ")";
  }
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Damage that ends the recogniser (the acoustic model) or only costs words (the
// dictionary); the checksums of the package catch all of it, and a model no package
// claims is refused once a helper has died loading it. This process lives to say so.
TEST(DamagedModelTest, IsReportedWithWhereItIsAndNeverLoadedHere) {
  struct Case {
    const char* name;
    const char* file;  // in the model's folder
    Damage damage;
    bool packaged;
  };
  const Case cases[] = {
      {"acoustic definitions, packaged", "en-us/mdef", Damage::RandomBytes, true},
      {"acoustic means, packaged", "en-us/means", Damage::RandomBytes, true},
      {"dictionary cut in half, packaged", "cmudict-en-us.dict", Damage::CutInHalf, true},
      {"acoustic definitions, no package", "en-us/mdef", Damage::RandomBytes, false},
      {"acoustic means, no package", "en-us/means", Damage::RandomBytes, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ModelCopy copy(dir);
    damage(copy.directory + "/" + c.file, c.damage);
    const ModelPlace place = c.packaged ? copy.packaged() : copy.unpackaged();
    WorkerPool pool(TOVRA_SPEECH_WORKER, 2, 60s, testDeadlines(), place);
    // Twice: once the loader has failed, the second finds no loader to ask and must
    // not load the model here either.
    for (int attempt = 0; attempt < 2; ++attempt) {
      const std::string text = transcribe(pool);
      EXPECT_TRUE(contains(text, "(failed: The speech model in " + copy.directory + " is damaged")) << text;
      if (c.packaged) {
        EXPECT_TRUE(contains(text, c.file)) << text;
        EXPECT_TRUE(contains(text, "sudo apt-get install --reinstall " + kPackage)) << text;
      } else {
        EXPECT_TRUE(contains(text, "Replace the files in " + copy.directory)) << text;
      }
    }
    // The checksums stop a packaged model before any process loads it.
    if (c.packaged) {
      EXPECT_EQ(pool.loaderPid(), 0);
    }
  }
}

// The same copies intact: the checksums match, and the loader's load counts as proof.
TEST(DamagedModelTest, AnIntactCopyIsTranscribed) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const ModelCopy copy(dir);
  for (const ModelPlace& place : {copy.packaged(), copy.unpackaged()}) {
    SCOPED_TRACE(place.package.empty() ? "no package" : "packaged");
    WorkerPool pool(TOVRA_SPEECH_WORKER, 2, 60s, testDeadlines(), place);
    EXPECT_EQ(transcribe(pool), "go forward ten meters");
    EXPECT_EQ(tovra::speech::compareWithPackage(place).result,
              place.package.empty() ? tovra::speech::ChecksumVerdict::Result::NotPackaged
                                    : tovra::speech::ChecksumVerdict::Result::Match);
  }
}

// Without a loader that loads anything, this process loads a model only once its
// package has vouched for it, or the loader program, started afresh to prove it, has
// loaded it; the recogniser never runs in a fork of this process. With no loader
// program at all nothing can prove a model no package claims, and it is refused.
TEST(DamagedModelTest, WithoutAHelperTheModelIsProvenInAProgramOfItsOwnBeforeItIsLoadedHere) {
  struct Case {
    const char* name;
    const char* loader;  // a stand-in mode, or none: no loader program
    bool packaged;
    bool damaged;         // random acoustic definitions
    const char* outcome;  // the text, or the start of the failure
    const char* detail;   // in the failure
    int programs;         // started from the loader program: the loader, and any prover
  };
  const Case cases[] = {
      {"packaged, no loader program", nullptr, true, false, "go forward ten meters", "", 0},
      {"no package, no loader program", nullptr, false, false,
       "(failed: No helper process could load the speech model in ", "no program could load it to prove it",
       0},
      {"no package, damaged, no loader program", nullptr, false, true,
       "(failed: No helper process could load the speech model in ", "no program could load it to prove it",
       0},
      {"no package, a silent loader", "silent", false, false, "go forward ten meters", "", 2},
      {"no package, damaged, a silent loader", "silent", false, true, "(failed: The speech model in ",
       " is damaged: the speech recogniser ended while loading it", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ModelCopy copy(dir);
    if (c.damaged) damage(copy.directory + "/en-us/mdef", Damage::RandomBytes);
    const std::string log = dir.filePath("starts").toStdString();
    ::setenv("TOVRA_STAND_IN_LOADER_LOG", log.c_str(), 1);
    if (c.loader) ::setenv("TOVRA_STAND_IN_LOADER", c.loader, 1);
    WorkerDeadlines deadlines = testDeadlines();
    deadlines.loaderStart = 1s;
    {
      WorkerPool pool(c.loader ? TOVRA_STAND_IN_LOADER : "/nonexistent/tovra_speech_worker", 2, 60s,
                      deadlines, c.packaged ? copy.packaged() : copy.unpackaged());
      // Twice: the second asks no program again and must not load the model here either.
      for (int attempt = 0; attempt < 2; ++attempt) {
        const std::string text = transcribe(pool);
        EXPECT_EQ(text.substr(0, std::string(c.outcome).size()), c.outcome) << text;
        EXPECT_TRUE(contains(text, c.detail)) << text;
        if (c.outcome[0] == '(') {
          EXPECT_TRUE(contains(text, copy.directory)) << text;
        }
      }
    }
    ::unsetenv("TOVRA_STAND_IN_LOADER");
    ::unsetenv("TOVRA_STAND_IN_LOADER_LOG");
    std::ifstream starts(log);
    int programs = 0;
    for (std::string line; std::getline(starts, line);) ++programs;
    EXPECT_EQ(programs, c.programs);
  }
}

// A loader that ends while it loads the model: the model ended it unless it was killed
// from outside; one that is slow or stuck says nothing about the model, which is then
// loaded here once its package or the loader program started to prove it has vouched
// for it.
TEST(DamagedModelTest, ALoaderEndingWhileItLoadsCondemnsTheModelOnlyWhenTheModelEndedIt) {
  struct Case {
    const char* mode;
    bool packaged;
    const char* outcome;  // the text, or the start of the failure
  };
  const Case cases[] = {
      {"exits-loading", true, "(failed: The speech model in "},
      {"exits-loading", false, "(failed: The speech model in "},
      {"killed-loading", true, "go forward ten meters"},
      {"killed-loading", false, "go forward ten meters"},
      {"hangs-loading", true, "go forward ten meters"},
      {"hangs-loading", false, "go forward ten meters"},
  };
  const std::string installed = tovra::speech::recognizerModelDirectory();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + (c.packaged ? ", packaged" : ", no package"));
    ::setenv("TOVRA_STAND_IN_LOADER", c.mode, 1);
    {
      WorkerDeadlines deadlines = testDeadlines();
      deadlines.loaderStart = 1s;
      const ModelPlace place = c.packaged ? ModelPlace::installed() : ModelPlace{installed, "", "/"};
      WorkerPool pool(TOVRA_STAND_IN_LOADER, 2, 60s, deadlines, place);
      const std::string text = transcribe(pool);
      EXPECT_EQ(text.substr(0, std::string(c.outcome).size()), c.outcome) << text;
      if (std::string(c.mode) == "exits-loading") {
        EXPECT_TRUE(contains(text, installed + " is damaged: the speech recogniser ended while loading it"))
            << text;
      }
      EXPECT_EQ(pool.loaderPid(), 0);
    }
    ::unsetenv("TOVRA_STAND_IN_LOADER");
  }
}

}  // namespace
