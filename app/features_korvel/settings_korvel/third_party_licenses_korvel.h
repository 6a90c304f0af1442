#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>

#include <span>

namespace tovra::app {

// A library or data set that the program links or loads, the license (an SPDX
// expression) it is used under, and where Debian keeps its terms.
struct ThirdPartyComponentKorvel {
  const char* name;
  const char* license;
  // The Debian package whose copyright file (<doc folder>/<package>/copyright) gives the
  // component's authors and terms.
  const char* package;
  // The license in Debian's common-licenses folder that the copyright file refers to
  // instead of quoting it; null when the copyright file quotes the terms in full.
  const char* commonLicense;
};

// Everything the program links or loads that is not its own, in the order the licenses
// dialog lists it. The Debian package's copyright file names the same components.
std::span<const ThirdPartyComponentKorvel> thirdPartyComponentsKorvel();

// Where Debian keeps license texts.
struct LicenseFoldersKorvel {
  QString packageDocs = QStringLiteral("/usr/share/doc");
  QString commonLicenses = QStringLiteral("/usr/share/common-licenses");
};

// The most of one license file that is shown; Debian's longest copyright files are a
// fraction of this.
inline constexpr qint64 kLicenseFileLimitKorvel = 512 * 1024;

// A component's terms as a reader sees them: its package's copyright file, then the
// common license that file refers to. A file that is missing, not a plain file or
// unreadable is named in its place, with the license the component is used under; a
// longer file is cut at kLicenseFileLimitKorvel bytes, and the cut is said.
QString licenseTextKorvel(const ThirdPartyComponentKorvel& component,
                          const LicenseFoldersKorvel& folders = {});

// The words of the licenses dialog.
struct LicensesTextsKorvel {
  Q_GADGET
  QML_VALUE_TYPE(licensesTexts)
  Q_PROPERTY(QString title MEMBER title CONSTANT)
  Q_PROPERTY(QString intro MEMBER intro CONSTANT)
  Q_PROPERTY(QString back MEMBER back CONSTANT)
  Q_PROPERTY(QString close MEMBER close CONSTANT)

 public:
  QString title = QStringLiteral("Licenses");
  QString intro = QStringLiteral("Tovra uses the following, each under its own license:");
  QString back = QStringLiteral("Back");
  QString close = QStringLiteral("Close");

  bool operator==(const LicensesTextsKorvel&) const = default;
};

// One row of the licenses dialog's list.
struct LicenseEntryKorvel {
  Q_GADGET
  QML_VALUE_TYPE(licenseEntry)
  Q_PROPERTY(QString name MEMBER name CONSTANT)
  Q_PROPERTY(QString license MEMBER license CONSTANT)

 public:
  QString name;
  QString license;

  bool operator==(const LicenseEntryKorvel&) const = default;
};

// The licenses dialog: the list of components, and the terms of the one chosen.
class ThirdPartyLicensesKorvel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(tovra::app::LicensesTextsKorvel texts READ texts CONSTANT)
  Q_PROPERTY(QVariantList components READ components CONSTANT)
  // The index of the component whose terms are shown; -1 while the list is shown.
  Q_PROPERTY(int chosen READ chosen NOTIFY chosenChanged)
  // "Licenses" over the list, the component's name over its terms.
  Q_PROPERTY(QString title READ title NOTIFY chosenChanged)
  Q_PROPERTY(QString chosenLicense READ chosenLicense NOTIFY chosenChanged)
  Q_PROPERTY(QString chosenText READ chosenText NOTIFY chosenChanged)

 public:
  explicit ThirdPartyLicensesKorvel(QObject* parent = nullptr);

  LicensesTextsKorvel texts() const { return {}; }
  QVariantList components() const;
  int chosen() const { return chosen_; }
  QString title() const;
  QString chosenLicense() const;
  QString chosenText() const { return chosenText_; }

  // Shows the terms of the component at `index` (read now); an index outside the list
  // changes nothing.
  Q_INVOKABLE void choose(int index);
  // Back to the list.
  Q_INVOKABLE void back();

  void setFolders(LicenseFoldersKorvel folders) { folders_ = std::move(folders); }

 signals:
  void chosenChanged();

 private:
  LicenseFoldersKorvel folders_;
  int chosen_ = -1;
  QString chosenText_;
};

}  // namespace tovra::app
