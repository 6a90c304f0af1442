#include "app/features_korvel/settings_korvel/third_party_licenses_korvel.h"

#include <array>

namespace tovra::app {

namespace {

// Licenses as Debian's copyright files of the packages on Debian 12 give them.
constexpr std::array kComponents = {
    ThirdPartyComponentKorvel{"Qt 6", "LGPL-3.0-only"},
    ThirdPartyComponentKorvel{"QtKeychain", "BSD-2-Clause"},
    ThirdPartyComponentKorvel{"PulseAudio client library (libpulse)", "LGPL-2.1-or-later"},
    ThirdPartyComponentKorvel{"SoX Resampler library (libsoxr)", "LGPL-2.1-or-later"},
    ThirdPartyComponentKorvel{"PocketSphinx", "BSD-2-Clause"},
    ThirdPartyComponentKorvel{"SphinxBase", "BSD-2-Clause"},
    ThirdPartyComponentKorvel{"PocketSphinx US English model", "BSD-2-Clause"},
    ThirdPartyComponentKorvel{"XCB library (libxcb)", "X11"},
    ThirdPartyComponentKorvel{"Mesa 3D graphics library", "MIT"},
    ThirdPartyComponentKorvel{"GNU C Library", "LGPL-2.1-or-later"},
    ThirdPartyComponentKorvel{"GNU C++ Library", "GPL-3.0-or-later WITH GCC-exception-3.1"},
    ThirdPartyComponentKorvel{"Inter font", "OFL-1.1"},
    ThirdPartyComponentKorvel{"Material Icons font", "Apache-2.0"},
};

}  // namespace

std::span<const ThirdPartyComponentKorvel> thirdPartyComponentsKorvel() { return kComponents; }

QString thirdPartyLicensesTextKorvel() {
  QString text = QStringLiteral("Tovra uses the following, each under its own license:\n");
  for (const ThirdPartyComponentKorvel& component : kComponents) {
    text += QStringLiteral("\n%1: %2")
                .arg(QString::fromUtf8(component.name), QString::fromUtf8(component.license));
  }
  return text;
}

}  // namespace tovra::app
