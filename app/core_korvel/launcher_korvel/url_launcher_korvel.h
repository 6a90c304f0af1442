#pragma once
// Opens addresses outside the application. The views ask through this seam so that the
// desktop's opener can be replaced (tests record what would have been opened).

#include "platform/providers/providers.h"

#include <QString>
#include <QUrl>

#include <memory>

namespace tovra::app {

// How a page is opened: the desktop's own choice for the address, or explicitly in an
// external application (the browser) rather than inside this one.
enum class LaunchModeKorvel { platformDefault, externalApplication };

class UrlLauncherKorvel {
 public:
  virtual ~UrlLauncherKorvel() = default;
  // Whether some application can open the address.
  virtual bool canLaunchKorvel(const QUrl& url) = 0;
  // Opens it; false when the desktop refused.
  virtual bool launchKorvel(const QUrl& url, LaunchModeKorvel mode) = 0;
};

// The opener of the run: the desktop's. Tests put a recording one here.
extern const providers::Provider<std::shared_ptr<UrlLauncherKorvel>> urlLauncherProviderKorvel;

// A page of the maker's web site ("/help", "/privacy", "/terms").
QUrl makerPageUrlKorvel(const QString& path);

// Addresses handed over by the web service (checkout and billing-portal pages) are
// opened only when they are https addresses with a host: anything else could start
// another application or open a local file with the user's rights.
bool isOpenableServiceAddressKorvel(const QString& address);

// Opens an address the web service gave when it is openable and the launcher can open
// it, in an external application. False when it was dropped.
bool openServiceAddressKorvel(UrlLauncherKorvel& launcher, const QString& address);

}  // namespace tovra::app
