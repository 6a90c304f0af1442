// The avatar's initials and the credits card's plan labels, case by case.

#include "app/core_korvel/widgets_korvel/credit_indicator_controller_korvel.h"
#include "app/core_korvel/widgets_korvel/user_avatar_controller_korvel.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace tovra::app {
namespace {

struct InitialsCase {
  const char* text;
  const char* initials;
};

TEST(UserAvatarKorvel, Initials) {
  const InitialsCase cases[] = {
      {"Ada Lovelace", "AL"},
      {"ada lovelace", "AL"},
      {"Ada King Lovelace", "AK"},  // only the first two words
      {"Grace", "GR"},              // one word: its first two letters
      {"G", "G"},
      {"", ""},                   // an empty display name shows no initials
      {"ada@example.org", "AE"},  // e-mail: local part and domain
      {"a@example.org", "AE"},
      {"ada.lovelace@example.org", "AE"},
      {"Ada\tLovelace", "AL"},
      {"Ada\u00A0Lovelace", "AL"},  // no-break space is a separator too
      // Empty pieces are passed over.
      {" Ada Lovelace", "AL"},
      {"@example.org", "EX"},
      {"Ada  Lovelace", "AL"},
      {"ada@@example.org", "AE"},
      {"Ada ", "AD"},
      {"@", ""},
      {"   ", ""},
      // A character made of two UTF-16 units, or a letter with its combining accent,
      // is kept whole.
      {"\U0001D49C\U0001D49D", "\U0001D49C\U0001D49D"},
      {"\U0001F600 Smile", "\U0001F600S"},
      {"e\u0301mile Zola", "E\u0301Z"},
      {"\u00E9mile", "\u00C9M"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(getInitialsKorvel(QString::fromUtf8(c.text)), QString::fromUtf8(c.initials))
        << "\"" << c.text << "\"";
  }
}

TEST(CreditIndicatorKorvel, PlanLabels) {
  EXPECT_EQ(CreditIndicatorControllerKorvel::planLabelFor("free"), "Free Plan");
  EXPECT_EQ(CreditIndicatorControllerKorvel::planLabelFor("pro"), "Pro Plan");
  EXPECT_EQ(CreditIndicatorControllerKorvel::planLabelFor("team"), "Team Plan");
  EXPECT_EQ(CreditIndicatorControllerKorvel::planLabelFor("byok"), "BYOK Plan");
  EXPECT_EQ(CreditIndicatorControllerKorvel::planLabelFor("Pro"), "Free Plan");
  EXPECT_EQ(CreditIndicatorControllerKorvel::planLabelFor("enterprise"), "Free Plan");
  EXPECT_EQ(CreditIndicatorControllerKorvel::planLabelFor(""), "Free Plan");
}

}  // namespace
}  // namespace tovra::app
