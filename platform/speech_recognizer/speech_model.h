#pragma once
// The files of a US English model: which ones the recogniser reads, whether they are
// still the ones it read before, and whether they are what their package installed.
//
// The recogniser ends the process that loads it on some damaged files (an acoustic
// model of the wrong form makes it call exit(), others make it crash) and takes others
// without a word (a dictionary cut short only costs words). A model is therefore
// loaded in the application only once it is known to be sound: a helper process loaded
// these very files in this run, or they are byte for byte what their package installed,
// or a freshly started program loaded them to prove it (ModelRule below).

#include <sys/types.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tovra::speech {

// Where a model is, and where the package that installed it keeps its checksums.
struct ModelPlace {
  std::string directory;          // laid out as the installed US English model
  std::string package;            // the Debian package that installs it; empty for none
  std::string packageRoot = "/";  // the file system it was installed into

  // The installed model, from package pocketsphinx-en-us.
  static ModelPlace installed();
};

// One file as it is now: two equal identities mean the same file, unchanged.
struct FileIdentity {
  std::string path;
  bool present = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::timespec modified{};
  std::timespec changed{};
  bool operator==(const FileIdentity& other) const;
};
using ModelIdentity = std::vector<FileIdentity>;

// The files of the model in `directory` that the recogniser reads, in a fixed order.
std::vector<std::string> modelFilesIn(const std::string& directory);
ModelIdentity identityOf(const std::string& directory);

// The model's files against the checksums their package recorded when it installed
// them, each read once through.
struct ChecksumVerdict {
  enum class Result { Match, Differ, NotPackaged };
  Result result = Result::NotPackaged;
  // The first file that differs or is missing, relative to the model's folder.
  std::string file;
  bool missing = false;
};
ChecksumVerdict compareWithPackage(const ModelPlace& place);

// What the user is told about a model that cannot be used, and what to do about it:
// `detail` says what is wrong.
std::string damagedModelMessage(const ModelPlace& place, const std::string& detail);
std::string remedyFor(const ModelPlace& place);

// How a process ended, in words, from its wait status.
std::string howItEnded(int waitStatus);

// The rule "may this process load the model?", and what is known of the model's files
// in this run. Every verdict holds for the files as they were when it was reached (same
// size, times and inode), and lapses when they change.
class ModelRule {
 public:
  // Loads the model in `directory` in a freshly started program (never a fork of this
  // one) that ends once it has: its wait status, or -1 when no program could be started
  // or it did not end by `limit` (it has then been ended).
  using Prover = std::function<int(const std::string& directory, std::chrono::milliseconds limit)>;
  // The exit status of a prover whose recogniser refused the model (the library's own
  // exit() on a damaged one gives 1): worker::kProverRefused.
  static constexpr int kRefused = 2;

  // `proveFor` bounds one proof; a proof that could not be had is not tried again for
  // `retryProofAfter`.
  ModelRule(ModelPlace place, Prover prover, std::chrono::milliseconds proveFor,
            std::chrono::milliseconds retryProofAfter);

  const ModelPlace& place() const { return place_; }

  // Throws, saying what to do about it, when the model's files are not the ones their
  // package installed; they are read through once for each identity of theirs.
  void check();
  // Empty when the model may be loaded in this process: a helper, or a program started
  // to prove it, has loaded these very files in this run, or they are what their package
  // installed. Otherwise why not, for the user: this process must not be ended by a
  // model nobody has loaded. Proves an unproven model first, once for these files.
  std::string whyNotLoadHere();

  // A helper's verdict on the files it was started on.
  void loaded(const ModelIdentity& files);
  void refused(const ModelIdentity& files, const std::string& message);
  // Why no helper could be had, for the message of a model nothing vouches for.
  void noHelper(const std::string& reason);

 private:
  const ModelPlace place_;
  const Prover prover_;
  const std::chrono::milliseconds proveFor_;
  const std::chrono::milliseconds retryProofAfter_;

  std::mutex mutex_;
  // The files as they were when their checksums were compared, and the result.
  std::optional<ModelIdentity> checkedFiles_;
  ChecksumVerdict checksums_;
  // The files as they were when a helper or prover last loaded them, or was ended or
  // refused by them (and what the user is told then).
  std::optional<ModelIdentity> loadedFiles_;
  std::optional<ModelIdentity> refusedFiles_;
  std::string refusal_;
  std::string noHelper_;
  // The files as they were when a proof was last tried, and when.
  std::optional<ModelIdentity> provenFiles_;
  std::chrono::steady_clock::time_point provenAt_{};
};

}  // namespace tovra::speech
