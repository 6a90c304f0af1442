// Decoding answers while keeping integers apart from fractional numbers, the key
// readers, and the fixed-decimal texts.

#include "model_test_support.h"

#include "app/core_korvel/models_korvel/number_format_korvel.h"

#include <cmath>

namespace tovra::test {
namespace {

TEST(DecodeJson, NumbersKeepHowTheyWereWritten) {
  struct Case {
    const char* text;
    // Whether the decoded value must count as an integer rather than a fraction, whatever its
    // numeric value.
    bool integer;
    double value;
  };
  // Only text with no fraction or exponent that fits in signed 64 bits counts as an integer.
  // "12.0" and "1e3" are numbers but not integers. The largest signed 64-bit value stays integral,
  // while one beyond it falls back to a double. "1e400" decodes to infinity rather than failing.
  const std::vector<Case> cases = {
      {"12", true, 12},
      {"-7", true, -7},
      {"0", true, 0},
      {"12.0", false, 12},
      {"1e3", false, 1000},
      {"1E-2", false, 0.01},
      {"-0.5", false, -0.5},
      {"9223372036854775807", true, 9223372036854775807.0},
      {"99999999999999999999", false, 1e20},  // beyond 64 bits: no longer an integer
      {"1e400", false, INFINITY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto value = decodeJsonKorvel(QByteArrayView(c.text));
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(json::isInteger(*value), c.integer);
    EXPECT_TRUE(json::isNumber(*value));
    EXPECT_DOUBLE_EQ(value->toDouble(), c.value);
  }
}

TEST(DecodeJson, ValuesOfEveryKind) {
  // The string covers every escape form, including a surrogate pair that must join into a single
  // character outside the basic plane.
  const QVariantMap o = object(
      R"( {"s":"a\"b\\c\/d\n\u00e9\ud83d\ude00", "t":true, "f":false, "n":null, "l":[1,"x",{}], "o":{"k":[]}} )");
  EXPECT_EQ(o.value("s").toString(), QString::fromUtf8("a\"b\\c/d\n\u00e9\U0001F600"));
  EXPECT_TRUE(json::isBool(o.value("t")));
  EXPECT_TRUE(o.value("t").toBool());
  EXPECT_FALSE(o.value("f").toBool());
  // A null value is kept as a present key, yet isAbsentOrNull treats it the same as a missing key.
  EXPECT_TRUE(o.contains("n"));
  EXPECT_TRUE(json::isAbsentOrNull(o.value("n")));
  EXPECT_TRUE(json::isAbsentOrNull(o.value("missing")));
  EXPECT_TRUE(json::isList(o.value("l")));
  EXPECT_EQ(o.value("l").toList().size(), 3);
  EXPECT_TRUE(json::isObject(o.value("o")));
}

TEST(DecodeJson, RepeatedKeyKeepsTheLastValue) {
  // With a repeated key the later value wins, and no error is raised.
  EXPECT_EQ(object(R"({"a":1,"a":"two"})").value("a").toString(), "two");
}

TEST(DecodeJson, RejectsWhatIsNotJson) {
  // Refused forms include empty or blank text, trailing commas, single quotes, leading zeros, "1."
  // and ".5", a plus sign, a raw control character or an unknown escape inside a string, and
  // anything after the first complete value.
  const std::vector<QByteArray> texts = {
      "",     " ",       "{",         "[1,]",  "{\"a\":1,}",    "{'a':1}",  "01",
      "1.",   ".5",      "+1",        "tru",   "nul",           "\"\x01\"", "\"\\x\"",
      "{} x", "[1] [2]", "{\"a\" 1}", "\"abc", "<html></html>", "NaN",
  };
  for (const QByteArray& text : texts) {
    EXPECT_FALSE(decodeJsonKorvel(text).has_value()) << text.toStdString();
  }
}

TEST(DecodeJson, DeepNestingIsRefusedNotFollowedToTheEndOfTheStack) {
  const auto nested = [](int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); };
  // 200 levels decode, but 100000 levels must give no value instead of recursing until the stack
  // runs out.
  EXPECT_TRUE(decodeJsonKorvel(nested(200)).has_value());
  EXPECT_FALSE(decodeJsonKorvel(nested(100000)).has_value());
}

TEST(JsonReaders, RequiredOptionalAndTypes) {
  // "w" holds 3.0, a whole number written with a fraction, which requiredInteger must refuse.
  const QVariantMap o = object(R"({"t":"x","i":3,"d":3.5,"w":3.0,"b":true,"n":null,"o":{},"l":["a"]})");
  EXPECT_EQ(json::requiredText(o, "t"), "x");
  EXPECT_EQ(json::requiredInteger(o, "i"), 3);
  // requiredNumber accepts an integer as well as a fractional number.
  EXPECT_DOUBLE_EQ(json::requiredNumber(o, "i"), 3.0);
  EXPECT_DOUBLE_EQ(json::requiredNumber(o, "d"), 3.5);
  EXPECT_EQ(json::optionalText(o, "n"), std::nullopt);
  EXPECT_EQ(json::optionalText(o, "absent"), std::nullopt);
  EXPECT_EQ(json::optionalBool(o, "b"), true);
  EXPECT_EQ(json::optionalTextList(o, "l"), QStringList{"a"});

  // Each required reader raises JsonFormatErrorKorvel on null, missing or wrong-kind values.
  // Optional readers still raise on a wrong kind.
  EXPECT_THROW(json::requiredText(o, "n"), JsonFormatErrorKorvel);
  EXPECT_THROW(json::requiredText(o, "absent"), JsonFormatErrorKorvel);
  EXPECT_THROW(json::requiredText(o, "i"), JsonFormatErrorKorvel);
  EXPECT_THROW(json::requiredInteger(o, "d"), JsonFormatErrorKorvel);
  EXPECT_THROW(json::requiredInteger(o, "w"), JsonFormatErrorKorvel);
  EXPECT_THROW(json::optionalInteger(o, "t"), JsonFormatErrorKorvel);
  EXPECT_THROW(json::optionalBool(o, "i"), JsonFormatErrorKorvel);
  EXPECT_THROW(json::requiredObject(o, "l"), JsonFormatErrorKorvel);
  EXPECT_THROW(json::requiredList(o, "o"), JsonFormatErrorKorvel);

  // Hand-built objects count int and double as Qt gives them.
  const QVariantMap built{{"i", 4}, {"d", 4.0}};
  // For hand-built maps the QVariant type decides: an int counts as an integer, and a double 4.0
  // does not.
  EXPECT_EQ(json::requiredInteger(built, "i"), 4);
  EXPECT_THROW(json::requiredInteger(built, "d"), JsonFormatErrorKorvel);
}

TEST(JsonReaders, DateTimesAreReadWithTheirOffset) {
  struct Case {
    const char* text;
    std::optional<QDateTime> expected;  // nothing: not a date and time
  };
  const QDateTime noonUtc(QDate(2025, 1, 31), QTime(12, 0), Qt::UTC);
  // Fractional seconds beyond milliseconds are cut, so .123456 gives 123 ms. An offset is applied
  // to reach the same instant. Text without an offset is read as local time. Impossible months or
  // days, empty text and a leading space are refused.
  const std::vector<Case> cases = {
      {"2025-01-31T12:00:00Z", noonUtc},
      {"2025-01-31T12:00:00.000Z", noonUtc},
      {"2025-01-31T12:00:00.123456Z", noonUtc.addMSecs(123)},
      {"2025-01-31T13:30:00+01:30", noonUtc},
      {"2025-01-31T10:00:00-02:00", noonUtc},
      {"2025-01-31T12:00:00", QDateTime(QDate(2025, 1, 31), QTime(12, 0), Qt::LocalTime)},
      {"yesterday", std::nullopt},
      {"2025-13-01T00:00:00Z", std::nullopt},
      {"2025-02-30T00:00:00Z", std::nullopt},
      {"", std::nullopt},
      {" 2025-01-31T12:00:00Z", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const QVariantMap o{{"at", QString(c.text)}};
    if (c.expected) {
      EXPECT_EQ(json::requiredDateTime(o, "at"), *c.expected);
      // The time spec is checked apart from equality because equal instants may carry different
      // specs.
      EXPECT_EQ(json::requiredDateTime(o, "at").timeSpec(), c.expected->timeSpec());
    } else {
      EXPECT_THROW(json::requiredDateTime(o, "at"), JsonFormatErrorKorvel);
    }
  }
  EXPECT_THROW(json::optionalDateTime(QVariantMap{{"at", 5}}, "at"), JsonFormatErrorKorvel);
  // optionalDateTime gives nothing for null but raises for a number.
  EXPECT_EQ(json::optionalDateTime(QVariantMap{{"at", json::nullValue()}}, "at"), std::nullopt);
}

TEST(ToFixed, RoundsTheExactValueWithHalvesAwayFromZero) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  // Rounding works on the exact stored binary value, and exact halves go away from zero. So 2.5
  // gives 3 and -2.5 gives -3, while 1.005 is stored just below the half and gives "1.00".
  const std::vector<Case> cases = {
      {19.5, 0, "20"},
      {2.5, 0, "3"},
      {0.5, 0, "1"},
      {-2.5, 0, "-3"},
      {9.99, 0, "10"},
      {8.25, 0, "8"},
      {999.5, 0, "1000"},
      {0.125, 2, "0.13"},
      {1.005, 2, "1.00"},  // 1.005 is stored as 1.00499999999999989...
      {0.05, 1, "0.1"},    // stored as 0.05000000000000000277
      {0.35, 1, "0.3"},    // stored as 0.34999999999999997780
      {1.5, 1, "1.5"},
      {0.0, 1, "0.0"},
      {1023.9990234375, 0, "1024"},
      {1e20, 0, "100000000000000000000"},
      {3.0, 3, "3.000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toFixedKorvel(c.value, c.decimals), c.text) << c.value << " to " << c.decimals;
  }
}

}  // namespace
}  // namespace tovra::test
