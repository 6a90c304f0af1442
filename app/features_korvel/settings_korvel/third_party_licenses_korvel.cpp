/*
 * Holds the fixed list of components and their licenses, reads each one's terms from Debian's
 * folders on demand, and drives the licenses dialog. The dialog object keeps only the chosen index
 * and its text. choose reads the files at once through licenseTextKorvel, and back clears both.
 * Each change raises chosenChanged, the one signal shared by all four properties that depend on
 * the choice.
 */
#include "app/features_korvel/settings_korvel/third_party_licenses_korvel.h"

#include <QFile>

#include <array>
#include <filesystem>
#include <system_error>

namespace tovra::app {

namespace {

// Licenses as Debian's copyright files of the packages on Debian 12 give them.
constexpr std::array kComponents = {
    ThirdPartyComponentKorvel{"Qt 6", "LGPL-3.0-only", "libqt6core6", "LGPL-3"},
    ThirdPartyComponentKorvel{"QtKeychain", "BSD-2-Clause", "libqt6keychain1", nullptr},
    ThirdPartyComponentKorvel{"PulseAudio client library (libpulse)", "LGPL-2.1-or-later", "libpulse0",
                              "LGPL-2.1"},
    ThirdPartyComponentKorvel{"SoX Resampler library (libsoxr)", "LGPL-2.1-or-later", "libsoxr0", "LGPL-2.1"},
    ThirdPartyComponentKorvel{"PocketSphinx", "BSD-2-Clause", "libpocketsphinx3", nullptr},
    ThirdPartyComponentKorvel{"SphinxBase", "BSD-2-Clause", "libsphinxbase3", nullptr},
    ThirdPartyComponentKorvel{"PocketSphinx US English model", "BSD-2-Clause", "pocketsphinx-en-us", nullptr},
    ThirdPartyComponentKorvel{"XCB library (libxcb)", "X11", "libxcb1", nullptr},
    ThirdPartyComponentKorvel{"Mesa 3D graphics library", "MIT", "libgl1-mesa-dri", nullptr},
    ThirdPartyComponentKorvel{"GNU C Library", "LGPL-2.1-or-later", "libc6", "LGPL-2.1"},
    ThirdPartyComponentKorvel{"GNU C++ Library", "GPL-3.0-or-later WITH GCC-exception-3.1", "libstdc++6",
                              "GPL-3"},
    ThirdPartyComponentKorvel{"Inter font", "OFL-1.1", "fonts-inter", nullptr},
    ThirdPartyComponentKorvel{"Material Icons font", "Apache-2.0", "fonts-material-design-icons-iconfont",
                              "Apache-2.0"},
};

// The file's text, or a sentence that says why it is not shown. Only a plain file is
// opened: a folder, a device or a pipe in its place would block or mislead.
QString fileText(const QString& path, const QString& license) {
  // Errors go into error_code rather than being thrown, so a path that cannot be checked falls
  // through to the "cannot be read" sentence.
  std::error_code error;
  const std::filesystem::path file(path.toStdString());
  const bool present = std::filesystem::exists(file, error);
  // Only a clean "does not exist" answer counts as not installed; a failed check is not taken as
  // absence.
  if (!present && !error) {
    return QStringLiteral("%1 is not installed on this computer. The component is used under %2.")
        .arg(path, license);
  }
  QFile in(path);
  // The regular-file test runs before open and || short-circuits, so a FIFO or a device is never
  // opened.
  if (!std::filesystem::is_regular_file(file, error) || !in.open(QIODevice::ReadOnly)) {
    return QStringLiteral("%1 cannot be read. The component is used under %2.").arg(path, license);
  }
  // One byte past the limit is read to tell a file of exactly the limit from a longer one: 524288
  // bytes are shown whole, while 524289 are cut.
  const QByteArray bytes = in.read(kLicenseFileLimitKorvel + 1);
  if (bytes.size() <= kLicenseFileLimitKorvel) return QString::fromUtf8(bytes);
  // The note gives the limit in KB: 524288 / 1024 = 512.
  return QString::fromUtf8(bytes.left(kLicenseFileLimitKorvel)) +
         QStringLiteral("\n\n[%1 goes on beyond the first %2 KB, which are shown.]")
             .arg(path)
             .arg(kLicenseFileLimitKorvel / 1024);
}

}  // namespace

std::span<const ThirdPartyComponentKorvel> thirdPartyComponentsKorvel() { return kComponents; }

QString licenseTextKorvel(const ThirdPartyComponentKorvel& component, const LicenseFoldersKorvel& folders) {
  const QString license = QString::fromUtf8(component.license);
  QString text = fileText(
      QStringLiteral("%1/%2/copyright").arg(folders.packageDocs, QString::fromUtf8(component.package)),
      license);
  // Only components with a common license get a second file, and a missing or unreadable one gets
  // its own sentence.
  if (component.commonLicense) {
    text += QStringLiteral("\n\n") +
            fileText(QStringLiteral("%1/%2").arg(folders.commonLicenses,
                                                 QString::fromUtf8(component.commonLicense)),
                     license);
  }
  return text;
}

ThirdPartyLicensesKorvel::ThirdPartyLicensesKorvel(QObject* parent) : QObject(parent) {}

QVariantList ThirdPartyLicensesKorvel::components() const {
  QVariantList out;
  for (const ThirdPartyComponentKorvel& c : kComponents) {
    out.append(
        QVariant::fromValue(LicenseEntryKorvel{QString::fromUtf8(c.name), QString::fromUtf8(c.license)}));
  }
  return out;
}

QString ThirdPartyLicensesKorvel::title() const {
  // chosen_ is only ever -1 or an index that choose has checked, so the lookup stays inside
  // kComponents.
  return chosen_ < 0 ? texts().title : QString::fromUtf8(kComponents[size_t(chosen_)].name);
}

QString ThirdPartyLicensesKorvel::chosenLicense() const {
  return chosen_ < 0 ? QString() : QString::fromUtf8(kComponents[size_t(chosen_)].license);
}

void ThirdPartyLicensesKorvel::choose(int index) {
  // A negative or too-large index returns before any state changes or any signal.
  if (index < 0 || size_t(index) >= kComponents.size()) return;
  chosen_ = index;
  // The files are read here, on the caller's thread, each time a component is chosen; nothing is
  // kept between choices.
  chosenText_ = licenseTextKorvel(kComponents[size_t(index)], folders_);
  emit chosenChanged();
}

void ThirdPartyLicensesKorvel::back() {
  // Already on the list: no signal, so repeated back calls stay quiet.
  if (chosen_ < 0) return;
  chosen_ = -1;
  chosenText_.clear();
  emit chosenChanged();
}

}  // namespace tovra::app
