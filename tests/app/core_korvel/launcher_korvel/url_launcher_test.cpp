// Which addresses from the web service may be opened, and how they are opened.

#include "app/core_korvel/launcher_korvel/url_launcher_korvel.h"
#include "tests/support/recording_url_launcher.h"

#include <gtest/gtest.h>

namespace tovra::app {
namespace {

TEST(UrlLauncherKorvel, OnlyHttpsAddressesWithAHostOpen) {
  struct Case {
    const char* address;
    bool openable;
  };
  const Case cases[] = {
      {"https://checkout.stripe.com/c/pay/cs_test_a1", true},
      {"https://billing.example.com:8443/session?id=1#top", true},
      {"HTTPS://billing.example.com/p", true},  // schemes are case-insensitive
      {"http://checkout.example.com/pay", false},
      {"https:///no-host", false},
      {"https:/relative", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"tovra://billing", false},
      {"mailto:ada@example.org", false},
      {"smb://share.example.com/x", false},
      {"https://user:secret@evil.example.com/", false},
      {"", false},
      {"   ", false},
      {"checkout.example.com/pay", false},
      {"https://exa mple.com/", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isOpenableServiceAddressKorvel(c.address), c.openable) << c.address;
}

TEST(UrlLauncherKorvel, ServiceAddressesOpenInAnExternalApplicationOnlyWhenAllowed) {
  test::RecordingUrlLauncher launcher;
  EXPECT_TRUE(openServiceAddressKorvel(launcher, "https://pay.example.com/s/1"));
  ASSERT_EQ(launcher.launched.size(), 1u);
  EXPECT_EQ(launcher.launched[0].first, QUrl("https://pay.example.com/s/1"));
  EXPECT_EQ(launcher.launched[0].second, LaunchModeKorvel::externalApplication);

  // Refused by the check: the launcher is not even asked.
  EXPECT_FALSE(openServiceAddressKorvel(launcher, "file:///home/ada/.bashrc"));
  EXPECT_EQ(launcher.asked.size(), 1u);

  // Allowed by the check but refused by the launcher: dropped.
  launcher.refusedSchemes.insert("https");
  EXPECT_FALSE(openServiceAddressKorvel(launcher, "https://pay.example.com/s/2"));
  EXPECT_EQ(launcher.launched.size(), 1u);
}

TEST(UrlLauncherKorvel, MakerPagesLieOnTheBuiltInWebSite) {
  for (const char* path : {"/help", "/privacy", "/terms"}) {
    const QUrl url = makerPageUrlKorvel(path);
    EXPECT_EQ(url.scheme(), "https") << path;
    EXPECT_FALSE(url.host().isEmpty()) << path;
    EXPECT_EQ(url.path(), path);
  }
}

}  // namespace
}  // namespace tovra::app
