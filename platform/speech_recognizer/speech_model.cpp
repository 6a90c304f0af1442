#include "platform/speech_recognizer/speech_model.h"

#include "platform/speech_recognizer/decoder_pool.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <map>

namespace tovra::speech {
namespace {

// The acoustic model's files that the recogniser reads from this model's folder.
constexpr const char* kAcousticFiles[] = {"feat.params",         "mdef",     "means", "noisedict", "sendump",
                                          "transition_matrices", "variances"};

bool sameTime(const std::timespec& a, const std::timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

std::string resolved(const std::string& path) {
  char buffer[PATH_MAX];
  return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

// The package's record of its files: path (relative to the root it was installed into)
// to MD5 checksum, as dpkg keeps it.
std::map<std::string, QByteArray> packageChecksums(const ModelPlace& place) {
  std::map<std::string, QByteArray> sums;
  QFile list(QString::fromStdString(place.packageRoot + "/var/lib/dpkg/info/" + place.package + ".md5sums"));
  if (!list.open(QIODevice::ReadOnly)) return sums;
  while (!list.atEnd()) {
    const QByteArray line = list.readLine().trimmed();
    // "<32 hex digits>  <path>"
    if (line.size() < 35 || line.at(32) != ' ') continue;
    sums[line.mid(34).toStdString()] = line.left(32).toLower();
  }
  return sums;
}

QByteArray md5Of(const std::string& path) {
  QFile file(QString::fromStdString(path));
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
  if (root == "/") {
    relative = directory.substr(1);
  } else if (directory.compare(0, root.size() + 1, root + "/") == 0) {
    relative = directory.substr(root.size() + 1);
  } else {
    return verdict;
  }
  const std::map<std::string, QByteArray> sums = packageChecksums(place);
  const std::size_t prefix = place.directory.size() + 1;
  for (const std::string& path : modelFilesIn(place.directory)) {
    const std::string inFolder = path.substr(prefix);
    const auto recorded = sums.find(relative + "/" + inFolder);
    if (recorded == sums.end()) continue;
    if (verdict.result == ChecksumVerdict::Result::NotPackaged)
      verdict.result = ChecksumVerdict::Result::Match;
    const QByteArray now = md5Of(path);
    if (now == recorded->second) continue;
    struct stat st {};
    verdict.result = ChecksumVerdict::Result::Differ;
    verdict.file = inFolder;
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

}  // namespace tovra::speech
