#pragma once
// A URL launcher that launches nothing: it records what would have been opened, and
// answers "cannot open" for the schemes a test names.

#include "app/core_korvel/launcher_korvel/url_launcher_korvel.h"

#include <QSet>
#include <QUrl>

#include <utility>
#include <vector>

namespace tovra::test {

class RecordingUrlLauncher : public app::UrlLauncherKorvel {
 public:
  bool canLaunchKorvel(const QUrl& url) override {
    asked.push_back(url);
    return !refusedSchemes.contains(url.scheme());
  }
  bool launchKorvel(const QUrl& url, app::LaunchModeKorvel mode) override {
    launched.emplace_back(url, mode);
    return true;
  }

  QSet<QString> refusedSchemes;
  std::vector<QUrl> asked;
  std::vector<std::pair<QUrl, app::LaunchModeKorvel>> launched;
};

}  // namespace tovra::test
