#pragma once

#include "app/core_korvel/launcher_korvel/url_launcher_korvel.h"

namespace tovra::app {

// The desktop's opener (xdg-open behind QDesktopServices). It has no separate in-app
// mode, so both modes open the address in the application the desktop chose for it.
class DesktopUrlLauncherKorvel : public UrlLauncherKorvel {
 public:
  bool canLaunchKorvel(const QUrl& url) override;
  bool launchKorvel(const QUrl& url, LaunchModeKorvel mode) override;
};

}  // namespace tovra::app
