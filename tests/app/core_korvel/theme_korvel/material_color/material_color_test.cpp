#include "app/core_korvel/theme_korvel/material_color/hct.h"
#include "app/core_korvel/theme_korvel/material_color/scheme.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>
#include <string>

namespace tovra::material {
namespace {

constexpr uint32_t kSeed = 0xFF2563EB;

// When the file cannot be opened, this records a failure and returns an empty object, which the
// callers' isEmpty assertion then stops on. A parse error is recorded as non-fatal, and whatever
// object was parsed is still returned.
QJsonObject loadExpected() {
  QFile file(QStringLiteral(TOVRA_MATERIAL_SCHEME_FIXTURE));
  if (!file.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "cannot read " << TOVRA_MATERIAL_SCHEME_FIXTURE;
    return {};
  }
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
  return document.object();
}

// The 16 bytes hold "0x", eight hex digits and the terminator. Comparing these strings instead of
// integers makes failures print in hex.
std::string hex(uint32_t argb) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", argb);
  return text;
}

class SchemeFromSeedTest : public testing::TestWithParam<bool> {};

TEST_P(SchemeFromSeedTest, EveryRoleMatchesTheReferenceColours) {
  const bool dark = GetParam();
  const QJsonObject expected = loadExpected()[dark ? "dark" : "light"].toObject();
  ASSERT_FALSE(expected.isEmpty());

  const Scheme scheme = schemeFromSeed(kSeed, dark);
  std::map<std::string, uint32_t> generated;
  // A false second from emplace means two roles share a name. The size check then makes sure the
  // table has exactly as many roles as the file.
  for (const SchemeRole& role : schemeRoles()) {
    EXPECT_TRUE(generated.emplace(std::string(role.name), scheme.*role.member).second)
        << "duplicate role " << role.name;
  }
  EXPECT_EQ(generated.size(), static_cast<size_t>(expected.size()));

  for (auto it = expected.begin(); it != expected.end(); ++it) {
    const std::string name = it.key().toStdString();
    bool ok = false;
    // Every value in the file must parse as base-16 and name a generated role, or the test stops
    // at that entry.
    const uint32_t want = it.value().toString().toUInt(&ok, 16);
    ASSERT_TRUE(ok) << name;
    const auto found = generated.find(name);
    ASSERT_NE(found, generated.end()) << "no role " << name;
    EXPECT_EQ(hex(found->second), hex(want)) << name;
  }
}

// The name generator gives the instances the suffixes Light and Dark.
INSTANTIATE_TEST_SUITE_P(Brightness, SchemeFromSeedTest, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Dark" : "Light"; });

// The role table is what the theme exposes: every field exactly once, under its own name.
TEST(SchemeRolesTest, NameEveryFieldOnceInDeclarationOrder) {
  // Field i holds the number i, so a role pointing at the wrong field shows up.
  std::array<uint32_t, 49> numbers{};
  std::iota(numbers.begin(), numbers.end(), 0u);
  // bit_cast only compiles if Scheme is trivially copyable and exactly the size of 49 uint32_t
  // values, so adding or resizing a field breaks this test at build time.
  const auto numbered = std::bit_cast<Scheme>(numbers);
  const auto& roles = schemeRoles();
  for (uint32_t i = 0; i < roles.size(); ++i) {
    EXPECT_EQ(numbered.*roles[i].member, i) << roles[i].name;
  }
  // Checking the names at indexes 0, 3, 36 and 48 pins the order of the table, not just its
  // contents.
  EXPECT_EQ(roles[0].name, "primary");
  EXPECT_EQ(roles[3].name, "onPrimaryContainer");
  EXPECT_EQ(roles[36].name, "surfaceTint");
  EXPECT_EQ(roles[48].name, "onTertiaryFixedVariant");
}

TEST(HctTest, SeedMatchesTheReferenceHct) {
  const QJsonObject expected = loadExpected()["seedHct"].toObject();
  ASSERT_FALSE(expected.isEmpty());
  const Hct hct = hctFromArgb(kSeed);
  EXPECT_NEAR(hct.hue, expected["hue"].toDouble(), 0.00005);
  EXPECT_NEAR(hct.chroma, expected["chroma"].toDouble(), 0.00005);
  EXPECT_NEAR(hct.tone, expected["tone"].toDouble(), 0.00005);
}

struct KnownHct {
  uint32_t argb;
  double hue;
  double chroma;
  double tone;
};

// Published CAM16 / L* values of the sRGB primaries and extremes.
TEST(HctTest, KnownColours) {
  const KnownHct cases[] = {
      {0xFFFF0000, 27.408, 113.358, 53.233}, {0xFF00FF00, 142.140, 108.410, 87.737},
      {0xFF0000FF, 282.788, 87.231, 32.303}, {0xFFFFFFFF, 209.492, 2.869, 100.0},
      {0xFF000000, 0.0, 0.0, 0.0},
  };
  for (const KnownHct& c : cases) {
    const Hct hct = hctFromArgb(c.argb);
    EXPECT_NEAR(hct.hue, c.hue, 0.001) << hex(c.argb);
    EXPECT_NEAR(hct.chroma, c.chroma, 0.001) << hex(c.argb);
    EXPECT_NEAR(hct.tone, c.tone, 0.001) << hex(c.argb);
  }
}

TEST(HctTest, AlphaIsIgnored) {
  const Hct opaque = hctFromArgb(kSeed);
  // The mask changes only the alpha byte, so exact equality shows alpha takes no part in the
  // conversion.
  const Hct translucent = hctFromArgb(kSeed & 0x80FFFFFF);
  EXPECT_EQ(opaque.hue, translucent.hue);
  EXPECT_EQ(opaque.chroma, translucent.chroma);
  EXPECT_EQ(opaque.tone, translucent.tone);
}

TEST(HctTest, SrgbColoursSurviveTheRoundTrip) {
  const uint32_t colours[] = {
      0xFF2563EB, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF,
      0xFFFFFFFF, 0xFF000000, 0xFF808080, 0xFF010101, 0xFFFEFEFE, 0xFF7F0000, 0xFF00007F,
      0xFFE2E8F0, 0xFF334155, 0xFF4B5C92, 0xFFBA1A1A, 0xFF123456, 0xFFFEDCBA, 0xFF01FE01,
  };
  for (const uint32_t argb : colours) {
    EXPECT_EQ(hex(argbFromHct(hctFromArgb(argb))), hex(argb));
  }
  // A coarse sweep of the whole cube, for the corners of the solver nobody thinks of.
  int failures = 0;
  // Stepping by 997 visits about 16,800 colours spread across the whole cube. The loop stops after
  // 10 failures to keep the output short.
  for (uint32_t rgb = 0; rgb <= 0xFFFFFF && failures < 10; rgb += 997) {
    const uint32_t argb = 0xFF000000 | rgb;
    if (argbFromHct(hctFromArgb(argb)) != argb) {
      ADD_FAILURE() << hex(argb) << " came back as " << hex(argbFromHct(hctFromArgb(argb)));
      ++failures;
    }
  }
}

TEST(HctTest, TheExtremesOfToneAreBlackAndWhiteAtAnyChroma) {
  for (const double hue : {0.0, 120.0, 272.0}) {
    // Tone 0 must give black and tone 100 white, even with chroma 48 requested.
    EXPECT_EQ(hex(argbFromHct({hue, 48.0, 0.0})), "0xFF000000");
    EXPECT_EQ(hex(argbFromHct({hue, 48.0, 100.0})), "0xFFFFFFFF");
  }
}

TEST(HctTest, ZeroChromaGivesGreyOfThatTone) {
  for (const double tone : {10.0, 50.0, 90.0}) {
    const uint32_t argb = argbFromHct({200.0, 0.0, tone});
    // Equal red, green and blue channels mean the result is grey. Its measured tone may differ by
    // up to 0.5 because of channel rounding.
    EXPECT_EQ((argb >> 16) & 0xFF, argb & 0xFF);
    EXPECT_EQ((argb >> 8) & 0xFF, argb & 0xFF);
    EXPECT_NEAR(hctFromArgb(argb).tone, tone, 0.5);
  }
}

// Asking for more chroma than sRGB holds keeps hue and tone and gives the most
// colourful colour there is at that hue and tone.
TEST(HctTest, OutOfGamutChromaIsReducedToTheGamutEdge) {
  const double hues[] = {0.0, 27.0, 100.0, 142.0, 200.0, 282.0, 330.0, 359.5};
  for (const double hue : hues) {
    for (const double tone : {30.0, 50.0, 80.0}) {
      const uint32_t argb = argbFromHct({hue, 200.0, tone});
      const Hct got = hctFromArgb(argb);
      // remainder gives the signed difference in [-180, 180]. So for requested hue 359.5, a result
      // at 0.5 counts as 1 degree off, not 359.
      const double hueError = std::abs(std::remainder(got.hue - hue, 360.0));
      EXPECT_LT(hueError, 1.5) << hue << "/" << tone;
      EXPECT_NEAR(got.tone, tone, 0.5) << hue << "/" << tone;
      EXPECT_LT(got.chroma, 200.0);
      // Nothing more colourful is reachable, and less chroma is still honoured.
      EXPECT_EQ(hex(argbFromHct({hue, got.chroma + 20.0, tone})), hex(argb)) << hue << "/" << tone;
      EXPECT_NEAR(hctFromArgb(argbFromHct({hue, got.chroma / 2.0, tone})).chroma, got.chroma / 2.0, 1.0);
    }
  }
}

TEST(HctTest, HueWrapsAround) {
  // Hues of 632 and -88 both equal 272 modulo 360, so each must give the same colour as 272.
  EXPECT_EQ(argbFromHct({272.0 + 360.0, 36.0, 40.0}), argbFromHct({272.0, 36.0, 40.0}));
  EXPECT_EQ(argbFromHct({-88.0, 36.0, 40.0}), argbFromHct({272.0, 36.0, 40.0}));
}

}  // namespace
}  // namespace tovra::material
