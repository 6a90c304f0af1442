// Every text and icon colour pair the views draw, in both themes, against the WCAG AA
// contrast a reader needs. A screen adds its pairs to the table below, one line each.
// The screens as they are drawn are checked too, from their items, by the drawn-contrast
// table of tests/app/features_korvel/accessibility_test.cpp.
//
// Colours are written as the views write them: a scheme role or a fixed colour of the
// design ("red", "white", "#78350F"), "@a" for an opacity, and, for backgrounds, layers from the
// bottom up joined by ">" (the first is opaque). "legible(c)" is c as the views pass it
// through the theme's legibility step against that background.
//
// Left out on purpose, as decoration that carries nothing the text beside it does not
// say: the home screen's empty-state icon and the audio-settings sheet's drag handle
// (the sheet also closes by Escape and by a tap beside it). Disabled controls are
// exempt, as WCAG allows.

#include "app/core_korvel/theme_korvel/app_theme_korvel.h"
#include "app/core_korvel/theme_korvel/legibility_korvel.h"
#include "app/core_korvel/theme_korvel/material_color/hct.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QStringList>

#include <cctype>
#include <map>
#include <ostream>

namespace tovra::app {
namespace {

using K = LegibilityKorvel;

// One table row: where the colour pair is drawn, its foreground and background specs, and whether
// it is text or a graphic.
struct Pair {
  const char* screen;
  const char* element;
  const char* foreground;
  const char* background;
  // Selects both the minimum ratio required and how the legibility step treats the foreground.
  LegibilityKorvel kind;
};

// Test output shows "screen: element" rather than the whole row.
void PrintTo(const Pair& p, std::ostream* os) { *os << p.screen << ": " << p.element; }

// clang-format off
const Pair kPairs[] = {
    // Shared components, wherever they stand.
    {"shared", "app bar title", "onSurface", "surface", K::text},
    {"shared", "app bar icon buttons", "onSurfaceVariant", "surface", K::graphic},
    {"shared", "filled button label", "onPrimary", "surface>primary", K::text},
    {"shared", "text and outlined button label", "primary", "surface", K::text},
    {"shared", "text field text", "onSurface", "surface", K::text},
    {"shared", "text field label and icons", "onSurfaceVariant", "surface", K::text},
    {"shared", "text field label while focused", "primary", "surface", K::text},
    {"shared", "text field error message", "error", "surface", K::text},
    {"shared", "error banner icon", "error", "surface>errorContainer", K::graphic},
    {"shared", "error banner text", "onErrorContainer", "surface>errorContainer", K::text},
    {"shared", "card text", "onSurface", "surface>surfaceContainerLow", K::text},
    {"shared", "list tile title", "onSurface", "surfaceContainerLow", K::text},
    {"shared", "list tile subtitle and icon", "onSurfaceVariant", "surfaceContainerLow", K::text},
    {"shared", "message text", "inverseOnSurface", "inverseSurface", K::text},
    {"shared", "message action", "inversePrimary", "inverseSurface", K::text},
    {"shared", "message on green", "legible(inverseOnSurface)", "green", K::text},
    {"shared", "message on red", "legible(inverseOnSurface)", "red", K::text},
    {"shared", "avatar initials", "onPrimaryContainer", "primaryContainer", K::text},
    {"shared", "credits title", "onSurface", "surface>surfaceContainerHighest@0.5", K::text},
    {"shared", "credits balance and icon", "primary", "surface>surfaceContainerHighest@0.5", K::text},
    {"shared", "credits balance and icon when low", "error", "surface>surfaceContainerHighest@0.5", K::text},
    {"shared", "credits plan", "onSurfaceVariant", "surface>surfaceContainerHighest@0.5", K::text},
    {"shared", "credits bar", "primary", "surface>surfaceContainerHighest@0.5>surfaceContainerHighest", K::graphic},

    // Home.
    {"home", "New Note title", "onPrimary", "primary", K::text},
    {"home", "New Note title at the gradient's end", "onPrimary", "secondary", K::text},
    {"home", "New Note subtitle", "onPrimary@0.9", "primary", K::text},
    {"home", "New Note subtitle at the gradient's end", "onPrimary@0.9", "secondary", K::text},
    {"home", "New Note icon in its tile", "onPrimary", "primary>onPrimary@0.2", K::graphic},
    {"home", "New Note icon at the gradient's end", "onPrimary", "secondary>onPrimary@0.2", K::graphic},
    {"home", "New Note arrow", "onPrimary@0.7", "primary", K::graphic},
    {"home", "New Note arrow at the gradient's end", "onPrimary@0.7", "secondary", K::graphic},
    {"home", "Recent Notes", "onSurface", "surface", K::text},
    {"home", "No notes yet", "onSurfaceVariant", "surface", K::text},
    {"home", "empty-state hint", "legible(onSurfaceVariant@0.7)", "surface", K::text},
    {"home", "account sheet Sign Out", "error", "surfaceContainerLow", K::text},

    // Sign-in and registration.
    {"sign-in", "application icon", "primary", "surface", K::graphic},
    {"sign-in", "subheading and note", "onSurfaceVariant", "surface", K::text},
    {"registration", "free-tier title", "onSurface", "surface>primaryContainer@0.3", K::text},
    {"registration", "free-tier title icon", "primary", "surface>primaryContainer@0.3", K::graphic},
    {"registration", "free-tier feature icons", "onSurfaceVariant", "surface>primaryContainer@0.3", K::graphic},
    {"registration", "free-tier features", "onSurface", "surface>primaryContainer@0.3", K::text},

    // Recording.
    {"recording", "record button icon", "onPrimary", "primary", K::graphic},
    {"recording", "stop button icon", "white", "red", K::graphic},
    {"recording", "status label", "onSurface", "surface>surfaceContainerHighest@0.3", K::text},
    {"recording", "status label and time while recording", "legible(red)", "surface>red@0.05", K::text},
    {"recording", "microphone meter icon", "legible(green@0.7)", "surface>red@0.05", K::graphic},
    {"recording", "system-audio meter icon", "legible(blue@0.7)", "surface>red@0.05", K::graphic},
    {"recording", "microphone meter bar", "legible(green)", "surface>red@0.05>green@0.2", K::graphic},
    {"recording", "system-audio meter bar", "legible(blue)", "surface>red@0.05>blue@0.2", K::graphic},
    {"recording", "Load", "primary", "surface>surfaceContainerHighest@0.3", K::text},
    {"recording", "notes icon", "primary", "surface", K::graphic},
    {"recording", "notes hint", "onSurfaceVariant", "surface", K::text},
    {"recording", "notes placeholder", "onSurfaceVariant", "surface>surfaceContainerHighest@0.3", K::text},
    {"recording", "notes while recording", "onSurface", "surface>primaryContainer@0.1>surface", K::text},
    {"recording", "status card", "onSurface", "surface>blue@0.1", K::text},
    {"recording", "status card ring", "primary", "surface>blue@0.1", K::graphic},
    {"recording", "error card icon", "error", "surface>errorContainer", K::graphic},
    {"recording", "error card text", "onErrorContainer", "surface>errorContainer", K::text},
    {"recording", "error card close", "onSurfaceVariant", "surface>errorContainer", K::graphic},
    {"recording", "transcript card", "onSurface", "surface>surfaceContainerLow", K::text},

    // Audio-settings sheet.
    {"audio settings", "title and card titles", "onSurface", "surface>surfaceContainerLow", K::text},
    {"audio settings", "microphone icon", "primary", "surface>surfaceContainerLow", K::graphic},
    {"audio settings", "device list entry", "onSurface", "surfaceContainer", K::text},
    {"audio settings", "highlighted device list entry", "onSurface", "surfaceContainer>onSurface@0.08", K::text},
    {"audio settings", "device-list failure", "error", "surface>surfaceContainerLow", K::text},
    {"audio settings", "system-audio subtitle", "onSurfaceVariant", "surface>surfaceContainerLow", K::text},
    {"audio settings", "local mode icon", "legible(green)", "surface>green@0.1", K::graphic},
    {"audio settings", "cloud mode icon", "legible(primary)", "surface>primary@0.1", K::graphic},
    {"audio settings", "own-key mode icon", "legible(orange)", "surface>orange@0.1", K::graphic},
    {"audio settings", "local mode texts", "onSurfaceVariant", "surface>green@0.1", K::text},
    {"audio settings", "cloud mode texts", "onSurfaceVariant", "surface>primary@0.1", K::text},
    {"audio settings", "own-key mode texts", "onSurfaceVariant", "surface>orange@0.1", K::text},
    {"audio settings", "Change on the local card", "primary", "surface>green@0.1", K::text},
    {"audio settings", "Change on the own-key card", "primary", "surface>orange@0.1", K::text},

    // Transcript list.
    {"transcript list", "empty-state icon", "legible(onSurfaceVariant@0.5)", "surface", K::graphic},
    {"transcript list", "empty-state text", "onSurfaceVariant", "surface", K::text},
    {"transcript list", "failure icon", "error", "surface", K::graphic},
    {"transcript list", "card title", "onSurface", "surface>surfaceContainerLow", K::text},
    {"transcript list", "hovered card title", "onSurface", "surface>surfaceContainerLow>onSurface@0.08", K::text},
    {"transcript list", "card facts and icons", "onSurfaceVariant", "surface>surfaceContainerLow", K::text},
    {"transcript list", "AI badge", "onPrimaryContainer", "surface>surfaceContainerLow>primaryContainer", K::text},
    {"transcript list", "delete swipe icon", "onError", "surface>error", K::graphic},
    {"transcript list", "delete dialog text", "onSurfaceVariant", "surfaceContainerHigh", K::text},
    {"transcript list", "delete dialog action", "primary", "surfaceContainerHigh", K::text},

    // Transcript detail and its AI panel.
    {"transcript detail", "transcript text", "onSurface", "surface", K::text},
    {"transcript detail", "chosen AI tab", "primary", "surface", K::text},
    {"transcript detail", "other AI tab", "onSurfaceVariant", "surface", K::text},
    {"transcript detail", "hovered AI tab", "onSurfaceVariant", "surface>onSurfaceVariant@0.08", K::text},
    {"transcript detail", "summary style chip", "onSurfaceVariant", "surface", K::text},
    {"transcript detail", "chosen summary style chip", "onSecondaryContainer", "surface>secondaryContainer", K::text},
    {"transcript detail", "AI error text", "onErrorContainer", "surface>errorContainer", K::text},
    {"transcript detail", "action item bullet", "primary", "surface>surfaceContainerLow", K::graphic},
    {"transcript detail", "empty chat icon", "legible(onSurfaceVariant@0.5)", "surface", K::graphic},
    {"transcript detail", "empty chat text", "onSurfaceVariant", "surface", K::text},
    {"transcript detail", "question bubble", "onPrimaryContainer", "surface>primaryContainer", K::text},
    {"transcript detail", "answer bubble", "onSurface", "surface>surfaceContainerHighest", K::text},
    {"transcript detail", "thinking ring", "primary", "surface", K::graphic},
    {"transcript detail", "chat input text", "onSurface", "surface>surfaceContainerHighest", K::text},
    {"transcript detail", "chat input placeholder", "onSurfaceVariant", "surface>surfaceContainerHighest", K::text},
    {"transcript detail", "send icon", "onPrimary", "surface>surfaceContainerHighest>primary", K::graphic},

    // Settings and transcription settings.
    {"settings", "section header", "primary", "surface", K::text},
    {"settings", "sign-in card text", "onSurface", "surface>primaryContainer@0.3", K::text},
    {"settings", "dialog text", "onSurfaceVariant", "surfaceContainerHigh", K::text},
    {"settings", "plan option badge", "legible(primary)", "surfaceContainerHigh>primaryContainer", K::text},
    {"settings", "plan option price", "primary", "surfaceContainerHigh", K::text},
    {"transcription settings", "mode card texts", "onSurfaceVariant", "surface", K::text},
    {"transcription settings", "chosen mode radio", "primary", "surface", K::graphic},
    {"transcription settings", "local mode badge", "tertiary", "surface>tertiary@0.2", K::text},
    {"transcription settings", "cloud mode badge", "primary", "surface>primary@0.2", K::text},
    {"transcription settings", "own-key mode badge", "secondary", "surface>secondary@0.2", K::text},
    {"transcription settings", "mode card warning", "error", "surface", K::text},
    {"transcription settings", "about-modes icon", "primary", "surface>primaryContainer@0.3", K::graphic},
    {"transcription settings", "choice sheet row subtitle", "onSurfaceVariant", "surfaceContainerLow", K::text},

    // API keys.
    {"api keys", "introduction icon", "primary", "surface>primaryContainer@0.3", K::graphic},
    {"api keys", "provider description", "onSurfaceVariant", "surface>surfaceContainerHighest@0.5", K::text},
    {"api keys", "OpenAI icon", "legible(green)", "surface>surfaceContainerHighest@0.5>green@0.2", K::graphic},
    {"api keys", "Anthropic icon", "legible(orange)", "surface>surfaceContainerHighest@0.5>orange@0.2", K::graphic},
    {"api keys", "Deepgram icon", "legible(blue)", "surface>surfaceContainerHighest@0.5>blue@0.2", K::graphic},
    {"api keys", "custom provider icon", "legible(purple)", "surface>surfaceContainerHighest@0.5>purple@0.2", K::graphic},
    {"api keys", "add-key sheet provider chip", "onSurfaceVariant", "surfaceContainerLow", K::text},
    {"api keys", "chosen provider chip", "onSecondaryContainer", "surfaceContainerLow>secondaryContainer", K::text},
    {"api keys", "add-key sheet note", "onSurfaceVariant", "surfaceContainerLow", K::text},

    // Billing.
    {"billing", "free plan icon", "legible(grey)", "surface>grey@0.1>grey@0.2", K::graphic},
    {"billing", "pro plan icon", "legible(blue)", "surface>blue@0.1>blue@0.2", K::graphic},
    {"billing", "team plan icon", "legible(purple)", "surface>purple@0.1>purple@0.2", K::graphic},
    {"billing", "enterprise plan icon", "legible(orange)", "surface>orange@0.1>orange@0.2", K::graphic},
    {"billing", "plan name on the pro card", "onSurface", "surface>blue@0.1", K::text},
    {"billing", "plan status on the free card", "onSurfaceVariant", "surface>grey@0.1", K::text},
    {"billing", "Active on the free card", "legible(green)", "surface>grey@0.1", K::text},
    {"billing", "Active on the pro card", "legible(green)", "surface>blue@0.1", K::text},
    {"billing", "Active on the team card", "legible(green)", "surface>purple@0.1", K::text},
    {"billing", "Active on the own-key card", "legible(green)", "surface>orange@0.1", K::text},
    {"billing", "Cancels on the free card", "legible(orange)", "surface>grey@0.1", K::text},
    {"billing", "Cancels on the pro card", "legible(orange)", "surface>blue@0.1", K::text},
    {"billing", "Cancels on the team card", "legible(orange)", "surface>purple@0.1", K::text},
    {"billing", "Cancels on the own-key card", "legible(orange)", "surface>orange@0.1", K::text},
    {"billing", "usage limit", "onSurfaceVariant", "surface>surfaceContainerLow", K::text},
    {"billing", "transcription usage icon", "legible(blue)", "surface>surfaceContainerLow", K::graphic},
    {"billing", "storage usage icon", "legible(green)", "surface>surfaceContainerLow", K::graphic},
    {"billing", "transcription usage bar", "legible(blue)", "surface>surfaceContainerLow>blue@0.2", K::graphic},
    {"billing", "storage usage bar", "legible(green)", "surface>surfaceContainerLow>green@0.2", K::graphic},
    {"billing", "usage bar above ninety percent", "legible(red)", "surface>surfaceContainerLow>blue@0.2", K::graphic},
    {"billing", "interval toggle", "onSurface", "surface", K::text},
    {"billing", "chosen interval", "onSecondaryContainer", "surface>secondaryContainer", K::text},
    {"billing", "price card", "onSurface", "surface>surfaceContainerHighest", K::text},
    {"billing", "price card price", "primary", "surface>surfaceContainerHighest", K::text},
    {"billing", "recommended price card", "onSurface", "surface>primaryContainer", K::text},
    {"billing", "monthly equivalent", "legible(onSurfaceVariant)", "surface>surfaceContainerHighest", K::text},
    {"billing", "recommended monthly equivalent", "legible(onSurfaceVariant)", "surface>primaryContainer", K::text},
    {"billing", "recommended price", "legible(primary)", "surface>primaryContainer", K::text},
    {"billing", "recommended feature icons", "legible(primary)", "surface>primaryContainer", K::graphic},
    {"billing", "recommended badge", "onPrimary", "surface>primary", K::text},
    {"billing", "note under the prices", "onSurfaceVariant", "surface", K::text},

    // Password reset.
    {"password reset", "icon", "primary", "surface", K::graphic},
    {"password reset", "explanation", "onSurfaceVariant", "surface", K::text},
    {"password reset", "confirmation note", "#78350F", "surface>#FEF3C7", K::text},
};
// clang-format on

const std::map<QString, QRgb> kFixed = {
    {"red", 0xFFF44336},  {"green", 0xFF4CAF50}, {"blue", 0xFF2196F3},  {"orange", 0xFFFF9800},
    {"grey", 0xFF9E9E9E}, {"white", 0xFFFFFFFF}, {"black", 0xFF000000}, {"purple", 0xFF9C27B0},
};

// Turns the table's colour specs into colours for one theme. It accepts hex literals, fixed design
// colours from kFixed, scheme roles, opacities and layered backgrounds.
class Palette {
 public:
  // Every role listed by material::schemeRoles becomes nameable in the table, looked up through
  // its pointer to member of the colour scheme.
  explicit Palette(const ThemeDataKorvel& theme) {
    for (const auto& role : material::schemeRoles()) {
      roles_[QString::fromLatin1(role.name.data(), int(role.name.size()))] = theme.colorScheme.*(role.member);
    }
  }

  // One colour: a role or fixed colour with an optional "@opacity".
  QColor colour(const QString& spec) const {
    const QString name = spec.section('@', 0, 0);
    QColor c;
    // A leading '#' is read by QColor, so "#78350F" needs no entry in kFixed.
    if (name.startsWith('#')) {
      c = QColor(name);
    } else if (const auto fixed = kFixed.find(name); fixed != kFixed.end()) {
      c = QColor::fromRgba(fixed->second);
    } else {
      const auto role = roles_.find(name);
      // An unknown name fails the test but still returns magenta, so the ratio check runs and
      // reports too.
      EXPECT_NE(role, roles_.end()) << "no colour " << name.toStdString();
      c = role == roles_.end() ? QColor(Qt::magenta) : QColor::fromRgba(role->second);
    }
    if (spec.contains('@')) c.setAlphaF(spec.section('@', 1).toFloat());
    return c;
  }

  QColor background(const QString& layers) const {
    const QStringList parts = layers.split('>');
    QColor shown = colour(parts.first());
    // The first layer is made opaque, because the colour underneath it is unknown.
    shown.setAlphaF(1.0f);
    // The layer on top is compositeKorvel's first argument and the colour shown so far its second.
    for (qsizetype i = 1; i < parts.size(); ++i) shown = compositeKorvel(colour(parts[i]), shown);
    return shown;
  }

  // A legible() spec needs the composed background, because the legibility step adjusts the colour
  // against it.
  QColor foreground(const QString& spec, const QColor& background, LegibilityKorvel kind) const {
    if (spec.startsWith("legible(")) {
      return legibleOverKorvel(colour(spec.mid(8).chopped(1)), background, kind);
    }
    return colour(spec);
  }

 private:
  // Maps role names to their ARGB values in this theme.
  std::map<QString, QRgb> roles_;
};

class ContrastTest : public ::testing::TestWithParam<Pair> {};

// Each table row is checked in the light theme and then in the dark one; a failure names the
// theme.
TEST_P(ContrastTest, ReadsInBothThemes) {
  const Pair& p = GetParam();
  for (const ThemeDataKorvel& theme :
       {AppThemeKorvel::lightThemeKorvel(), AppThemeKorvel::darkThemeKorvel()}) {
    const Palette palette(theme);
    // The background is composed first, because a legible() foreground depends on it.
    const QColor background = palette.background(p.background);
    const QColor foreground = palette.foreground(p.foreground, background, p.kind);
    // The ratio takes the foreground's alpha into account over the background. It must reach the
    // minimum for the row's kind.
    EXPECT_GE(contrastOverKorvel(foreground, background), minimumRatioKorvel(p.kind))
        << (theme.dark ? "dark" : "light") << " theme: " << p.foreground << " over " << p.background << " is "
        << foreground.name(QColor::HexArgb).toStdString() << " over " << background.name().toStdString();
  }
}

// A test name is made of screen, element and row index, with every character other than a letter
// or digit turned into '_'. For example, the first row becomes "shared_app_bar_title_0". The index
// keeps names unique.
INSTANTIATE_TEST_SUITE_P(ViewPairs, ContrastTest, ::testing::ValuesIn(kPairs), [](const auto& info) {
  std::string name = std::string(info.param.screen) + "_" + info.param.element;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name + "_" + std::to_string(info.index);
});

// The on-colours that replace the design's white over scheme colours are white in the
// light theme, so the light theme looks exactly as designed.
TEST(OnColours, AreWhiteInTheLightTheme) {
  const auto scheme = AppThemeKorvel::lightThemeKorvel().colorScheme;
  // The four on-colours checked here are those that stand in for white over primary, secondary,
  // error and tertiary.
  for (uint32_t on : {scheme.onPrimary, scheme.onSecondary, scheme.onError, scheme.onTertiary}) {
    EXPECT_EQ(QColor::fromRgba(on), QColor(Qt::white));
  }
}

// One input to the legibility step: an opaque colour with an opacity applied before the step, an
// opaque background, the kind, and whether the step must change the colour.
struct Step {
  const char* name;
  QRgb foreground;
  float opacity;
  QRgb background;
  LegibilityKorvel kind;
  bool changes;
};

void PrintTo(const Step& s, std::ostream* os) { *os << s.name; }

class LegibilityStepTest : public ::testing::TestWithParam<Step> {};

TEST_P(LegibilityStepTest, ChangesOnlyWhatDoesNotReadAndOnlyAsFarAsNeeded) {
  const Step& s = GetParam();
  QColor in = QColor::fromRgba(s.foreground);
  // The opacity is set on the input, because the step must keep it and work with it.
  in.setAlphaF(s.opacity);
  const QColor background = QColor::fromRgba(s.background);
  const QColor out = legibleOverKorvel(in, background, s.kind);
  const double needed = minimumRatioKorvel(s.kind);
  // Whatever the case, the output must reach the minimum for its kind.
  EXPECT_GE(contrastOverKorvel(out, background), needed);
  if (!s.changes) {
    // A colour that already reads comes back exactly as it went in, including its alpha.
    EXPECT_EQ(out, in);
    return;
  }
  // rgb() leaves out the alpha, so this checks that the colour itself moved; the opacity is
  // checked separately.
  EXPECT_NE(out.rgb(), in.rgb());
  EXPECT_FLOAT_EQ(out.alphaF(), in.alphaF()) << "the opacity is the design's";
  const material::Hct before = material::hctFromArgb(in.rgb());
  const material::Hct after = material::hctFromArgb(out.rgb());
  // The hue may drift by at most 8 in HCT. Only the tone is meant to change.
  EXPECT_NEAR(after.hue, before.hue, 8.0) << "the hue is the design's";
  // One step less of a change would not read.
  const double back = after.tone < before.tone ? after.tone + 1.0 : after.tone - 1.0;
  // This builds the colour one tone step back toward the input, with the input's hue, chroma and
  // opacity. It must fall short of the minimum, which proves the step went no further than needed.
  QColor closer = QColor::fromRgba(material::argbFromHct({before.hue, before.chroma, back}));
  closer.setAlphaF(s.opacity);
  EXPECT_LT(contrastOverKorvel(closer, background), needed);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, LegibilityStepTest, ::testing::Values(
    Step{"TextThatReadsIsKept", 0xFF1A1B21, 1.0f, 0xFFFAF8FF, K::text, false},
    Step{"RedReadsOnTheDarkSurface", 0xFFF44336, 1.0f, 0xFF121318, K::text, false},
    Step{"RedTextDarkensOnTheLightSurface", 0xFFF44336, 1.0f, 0xFFFAF8FF, K::text, true},
    Step{"GreenIconDarkensOnTheLightSurface", 0xFF4CAF50, 1.0f, 0xFFFAF8FF, K::graphic, true},
    Step{"TranslucentIconKeepsItsOpacity", 0xFF2196F3, 0.7f, 0xFFFAF8FF, K::graphic, true},
    Step{"PaleTextLightensOnADarkBackground", 0xFF45464F, 1.0f, 0xFF121318, K::text, true},
    Step{"GreenIconReadsAsAGraphicNotAsText", 0xFF4CAF50, 1.0f, 0xFF121318, K::graphic, false}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(Legibility, RatiosFollowWcag) {
  // These are the two ends of the WCAG range: 21 for black on white and 1 for a colour on itself.
  EXPECT_NEAR(contrastRatioKorvel(Qt::black, Qt::white), 21.0, 1e-9);
  EXPECT_NEAR(contrastRatioKorvel(Qt::white, Qt::white), 1.0, 1e-9);
  // The lavender card with white text that a dark desktop used to show.
  EXPECT_NEAR(contrastRatioKorvel(QColor::fromRgba(0xFFB4C5FF), Qt::white), 1.70, 0.01);
  QColor halfBlack(Qt::black);
  halfBlack.setAlphaF(0.5f);
  // Half-opaque black laid over white is mid grey. 255 times 0.5 is 127.5, which may round either
  // way, hence the tolerance of 1.
  const QColor grey = compositeKorvel(halfBlack, Qt::white);
  EXPECT_NEAR(grey.red(), 128, 1);
  // All channels stay equal, so the result is a neutral grey.
  EXPECT_EQ(grey.red(), grey.blue());
  // Compositing over an opaque colour gives an opaque result.
  EXPECT_EQ(grey.alpha(), 255);
}

}  // namespace
}  // namespace tovra::app
