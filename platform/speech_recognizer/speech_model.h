#pragma once
// The files of a US English model: which ones the recogniser reads, whether they are
// still the ones it read before, and whether they are what their package installed.
//
// The recogniser ends the process that loads it on some damaged files (an acoustic
// model of the wrong form makes it call exit(), others make it crash) and takes others
// without a word (a dictionary cut short only costs words). A model is therefore
// loaded in the application only once it is known to be sound: a helper process loaded
// these very files in this run, or they are byte for byte what their package installed.

#include <sys/types.h>

#include <ctime>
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

}  // namespace tovra::speech
