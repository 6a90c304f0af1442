#pragma once

#include <QString>

#include <span>

namespace tovra::app {

// A library or data set that the program links or loads, and the license (an SPDX
// expression) it is used under.
struct ThirdPartyComponentKorvel {
  const char* name;
  const char* license;
};

// Everything the program links or loads that is not its own, in the order the licenses
// dialog lists it. The Debian package's copyright file names the same components.
std::span<const ThirdPartyComponentKorvel> thirdPartyComponentsKorvel();

// The licenses dialog's text: one line per component, "<name>: <license>".
QString thirdPartyLicensesTextKorvel();

}  // namespace tovra::app
