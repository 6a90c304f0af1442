/*
 * Identifies a model's files by their stat data, compares them with the MD5 sums that dpkg
 * recorded, and words messages about a damaged model. ModelRule keeps, under a single mutex, each
 * verdict together with the ModelIdentity seen when it was reached: the checksum result from
 * check, helper reports from loaded, refused and noHelper, and proofs run by whyNotLoadHere. A
 * change to any file's inode, size or times makes the identity differ, so the old verdict no
 * longer applies. whyNotLoadHere looks at a refusal, then a load, then a checksum match, and only
 * then runs the prover.
 */
#include "platform/speech_recognizer/speech_model.h"

#include "platform/speech_recognizer/decoder_pool.h"
#include "platform/speech_recognizer/speech_log.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>

#include <sys/stat.h>
#include <sys/wait.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>

namespace tovra::speech {
namespace {

// The acoustic model's files that the recogniser reads from this model's folder.
constexpr const char* kAcousticFiles[] = {"feat.params",         "mdef",     "means", "noisedict", "sendump",
                                          "transition_matrices", "variances"};

bool sameTime(const std::timespec& a, const std::timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Resolves symbolic links, so root and folder are compared in canonical form; an empty result
// means the path could not be resolved.
std::string resolved(const std::string& path) {
  char buffer[PATH_MAX];
  return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

// The package's record of its files: path (relative to the root it was installed into)
// to MD5 checksum, as dpkg keeps it.
std::map<std::string, QByteArray> packageChecksums(const ModelPlace& place) {
  std::map<std::string, QByteArray> sums;
  // A missing or unreadable list gives an empty map, and compareWithPackage then finds nothing
  // recorded and answers NotPackaged.
  QFile list(QString::fromStdString(place.packageRoot + "/var/lib/dpkg/info/" + place.package + ".md5sums"));
  if (!list.open(QIODevice::ReadOnly)) return sums;
  while (!list.atEnd()) {
    const QByteArray line = list.readLine().trimmed();
    // "<32 hex digits>  <path>"
    if (line.size() < 35 || line.at(32) != ' ') continue;
    // Lowercased because QByteArray::toHex yields lowercase digits, which md5Of's result is
    // compared against.
    sums[line.mid(34).toStdString()] = line.left(32).toLower();
  }
  return sums;
}

QByteArray md5Of(const std::string& path) {
  QFile file(QString::fromStdString(path));
  // An unreadable file gives an empty sum, which never equals a recorded one, so it counts as
  // differing.
  if (!file.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Md5);
  if (!hash.addData(&file)) return {};
  return hash.result().toHex();
}

}  // namespace

ModelPlace ModelPlace::installed() { return {recognizerModelDirectory(), "pocketsphinx-en-us", "/"}; }

bool FileIdentity::operator==(const FileIdentity& other) const {
  return path == other.path && present == other.present && device == other.device && inode == other.inode &&
         size == other.size && sameTime(modified, other.modified) && sameTime(changed, other.changed);
}

std::vector<std::string> modelFilesIn(const std::string& directory) {
  std::vector<std::string> files;
  // The order is fixed because identities are compared element by element.
  for (const char* name : kAcousticFiles) files.push_back(directory + "/en-us/" + name);
  files.push_back(directory + "/en-us.lm.bin");
  files.push_back(directory + "/cmudict-en-us.dict");
  return files;
}

ModelIdentity identityOf(const std::string& directory) {
  ModelIdentity identity;
  for (const std::string& path : modelFilesIn(directory)) {
    FileIdentity file;
    file.path = path;
    struct stat st {};
    // When stat fails the entry keeps present false and zero fields, so two identities that both
    // lack a file still compare equal.
    if (::stat(path.c_str(), &st) == 0) {
      file.present = true;
      file.device = st.st_dev;
      file.inode = st.st_ino;
      file.size = st.st_size;
      file.modified = st.st_mtim;
      file.changed = st.st_ctim;
    }
    identity.push_back(file);
  }
  return identity;
}

ChecksumVerdict compareWithPackage(const ModelPlace& place) {
  ChecksumVerdict verdict;
  if (place.package.empty()) return verdict;
  const std::string root = resolved(place.packageRoot);
  const std::string directory = resolved(place.directory);
  if (root.empty() || directory.empty()) return verdict;
  // The folder as the package names it: relative to its root, without a leading '/'.
  std::string relative;
  // For example, a root of "/srv/r" and a folder of "/srv/r/usr/m" give "usr/m"; a folder outside
  // the root gives NotPackaged.
  if (root == "/") {
    relative = directory.substr(1);
  } else if (directory.compare(0, root.size() + 1, root + "/") == 0) {
    relative = directory.substr(root.size() + 1);
  } else {
    return verdict;
  }
  const std::map<std::string, QByteArray> sums = packageChecksums(place);
  // Strips place.directory, not its resolved form, because modelFilesIn builds its paths from the
  // unresolved one.
  const std::size_t prefix = place.directory.size() + 1;
  for (const std::string& path : modelFilesIn(place.directory)) {
    const std::string inFolder = path.substr(prefix);
    const auto recorded = sums.find(relative + "/" + inFolder);
    // Files the package does not list are skipped; the result is Match only when at least one
    // listed file was hashed and none differed.
    if (recorded == sums.end()) continue;
    if (verdict.result == ChecksumVerdict::Result::NotPackaged)
      verdict.result = ChecksumVerdict::Result::Match;
    const QByteArray now = md5Of(path);
    if (now == recorded->second) continue;
    struct stat st {};
    verdict.result = ChecksumVerdict::Result::Differ;
    verdict.file = inFolder;
    // The first differing file ends the comparison; stat tells a missing file from a changed one.
    verdict.missing = ::stat(path.c_str(), &st) != 0;
    return verdict;
  }
  return verdict;
}

std::string remedyFor(const ModelPlace& place) {
  if (!place.package.empty()) {
    return "It comes with the package " + place.package +
           ": reinstall it (sudo apt-get install --reinstall " + place.package + ").";
  }
  return "Replace the files in " + place.directory + " with intact ones.";
}

std::string damagedModelMessage(const ModelPlace& place, const std::string& detail) {
  return "The speech model in " + place.directory + " is damaged: " + detail + ". " + remedyFor(place);
}

std::string howItEnded(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("signal ") + ::strsignal(WTERMSIG(status));
  // Covers wait statuses that are neither an exit nor a signal.
  return "status " + std::to_string(status);
}

ModelRule::ModelRule(ModelPlace place, Prover prover, std::chrono::milliseconds proveFor,
                     std::chrono::milliseconds retryProofAfter)
    : place_(std::move(place)),
      prover_(std::move(prover)),
      proveFor_(proveFor),
      retryProofAfter_(retryProofAfter) {}

void ModelRule::check() {
  std::lock_guard lock(mutex_);
  const ModelIdentity files = identityOf(place_.directory);
  // The files are hashed again only when their identity has changed since the last comparison.
  if (checkedFiles_ != files) {
    checksums_ = compareWithPackage(place_);
    // Files replaced while they were read are read again next time.
    checkedFiles_ = identityOf(place_.directory) == files ? std::optional(files) : std::nullopt;
  }
  // NotPackaged passes as Match does; only a differing file throws.
  if (checksums_.result != ChecksumVerdict::Result::Differ) return;
  throw std::runtime_error(damagedModelMessage(
      place_, checksums_.file + (checksums_.missing ? " is missing"
                                                    : " is not the file that the package " + place_.package +
                                                          " installed")));
}

void ModelRule::loaded(const ModelIdentity& files) {
  std::lock_guard lock(mutex_);
  // Files replaced while it loaded are not the ones it vouches for.
  if (identityOf(place_.directory) != files) return;
  loadedFiles_ = files;
  // A successful load of these files overrides an earlier refusal of them.
  refusedFiles_.reset();
  refusal_.clear();
}

void ModelRule::refused(const ModelIdentity& files, const std::string& message) {
  std::lock_guard lock(mutex_);
  refusedFiles_ = files;
  refusal_ = message;
  // A load verdict is withdrawn only when it is for the same identity that was refused.
  if (loadedFiles_ == files) loadedFiles_.reset();
}

void ModelRule::noHelper(const std::string& reason) {
  std::lock_guard lock(mutex_);
  noHelper_ = reason;
}

std::string ModelRule::whyNotLoadHere() {
  std::lock_guard lock(mutex_);
  const ModelIdentity files = identityOf(place_.directory);
  // A refusal is checked first, so a file set refused after it was loaded stays refused.
  if (refusedFiles_ == files) return refusal_;
  if (loadedFiles_ == files) return {};
  // A checksum match counts only when check has run on exactly these files.
  if (checkedFiles_ == files && checksums_.result == ChecksumVerdict::Result::Match) return {};
  const std::string unproven =
      "No helper process could load the speech model in " + place_.directory + " (" +
      (noHelper_.empty() ? std::string("none was started") : noHelper_) +
      "), and no program could load it to prove it sound: it is not loaded inside the application "
      "before one has.";
  // Nothing vouches for these files yet: a program started for that alone loads them
  // first, once for these files (and again after a while, if it was ended from outside).
  if (provenFiles_ == files && std::chrono::steady_clock::now() < provenAt_ + retryProofAfter_)
    return unproven;
  // The prover runs while the mutex is held, so concurrent callers wait for it, up to about
  // proveFor_.
  const int status = prover_ ? prover_(place_.directory, proveFor_) : -1;
  if (identityOf(place_.directory) != files) return unproven;  // replaced meanwhile
  provenFiles_ = files;
  provenAt_ = std::chrono::steady_clock::now();
  // A start failure, a timeout or SIGKILL proves nothing either way; the attempt is still
  // recorded, so no new proof runs for these files until retryProofAfter_ has passed.
  if (status == -1 || (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) return unproven;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    loadedFiles_ = files;
    return {};
  }
  refusedFiles_ = files;
  // An exit with kRefused means the recogniser declined the model; any other exit code or signal
  // is reported as damage, with how the prover ended.
  refusal_ = WIFEXITED(status) && WEXITSTATUS(status) == kRefused
                 ? "The speech model in " + place_.directory + " cannot be loaded. " + remedyFor(place_)
                 : damagedModelMessage(
                       place_, "the speech recogniser ended while loading it (" + howItEnded(status) + ")");
  qCWarning(lcSpeech).noquote() << QString::fromStdString(refusal_);
  return refusal_;
}

}  // namespace tovra::speech
