/*
 * These tests pin the standard message codec's wire format byte for byte, and the layouts the
 * method codec uses for calls and reply envelopes. They then cover input that other writers may
 * produce, and malformed input that must fail with a CodecError naming the problem. The last tests
 * cover Value's checked accessors, copy behaviour and display strings. One table of cases feeds
 * both the encode test and the decode test, so every case is checked in both directions. Bytes are
 * compared as spaced hex strings, so a failure prints both byte runs side by side.
 */
#include "platform/channels/standard_codec.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace tovra::channels {
namespace {

// Spaces in the literal only aid reading; they are removed before QByteArray::fromHex.
QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// Spaced lowercase hex, so a failed EXPECT_EQ between two byte strings shows which bytes differ.
std::string toHex(const QByteArray& bytes) { return bytes.toHex(' ').toStdString(); }

// One value paired with the exact bytes it must encode to, and decode from.
struct EncodingCase {
  const char* name;
  Value value;
  QByteArray bytes;
};

std::vector<EncodingCase> encodingCases() {
  // The expected bytes show three size forms. Sizes up to 253 take one byte. 254 is written as fe
  // followed by a two-byte little-endian size (fe 00). 65536 is written as ff followed by a
  // four-byte size (00 00 01 00).
  const QString long254(254, QLatin1Char('x'));
  const QString long65536(65536, QLatin1Char('y'));
  // An int64 that fits in int32 is written with tag 03 and 4 bytes; past int32 it takes tag 04 and
  // 8 bytes. Doubles and typed lists are padded so their data starts at a multiple of 4 or 8,
  // counted from the start of the message. For the double 16000.0, tag 06 sits at offset 0, so 7
  // zero bytes come before the data at offset 8. For an int32 list, tag and size fill offsets 0–1,
  // so two pad bytes follow. For ["ab", 2.5], the double's tag lands at offset 6, so one pad byte
  // brings its data to 8.
  return {
      {"null", Value(), hex("00")},
      {"true", Value(true), hex("01")},
      {"false", Value(false), hex("02")},
      {"int32", Value(42), hex("03 2a 00 00 00")},
      {"negative int32", Value(-2), hex("03 fe ff ff ff")},
      {"small int64 goes as int32", Value(std::int64_t{7}), hex("03 07 00 00 00")},
      {"int32 max", Value(std::int64_t{2147483647}), hex("03 ff ff ff 7f")},
      {"int32 max + 1", Value(std::int64_t{2147483648}), hex("04 00 00 00 80 00 00 00 00")},
      {"sink id 0x80000001", Value(std::int64_t{0x80000001}), hex("04 01 00 00 80 00 00 00 00")},
      {"largest device id", Value(0xFFFFFFFFu), hex("04 ff ff ff ff 00 00 00 00")},
      {"int64 min", Value(std::numeric_limits<std::int64_t>::min()), hex("04 00 00 00 00 00 00 00 80")},
      {"16000.0 stays a double", Value(16000.0), hex("06 00 00 00 00 00 00 00 00 00 00 00 00 40 cf 40")},
      {"negative zero", Value(-0.0), hex("06 00 00 00 00 00 00 00 00 00 00 00 00 00 00 80")},
      {"empty string", Value(QString()), hex("07 00")},
      {"ascii string", Value("hello"), hex("07 05 68 65 6c 6c 6f")},
      {"utf-8 string", Value(QStringLiteral("é€")), hex("07 05 c3 a9 e2 82 ac")},
      {"string of 254 bytes", Value(long254), hex("07 fe fe 00") + long254.toUtf8()},
      {"string of 65536 bytes", Value(long65536), hex("07 ff 00 00 01 00") + long65536.toUtf8()},
      {"uint8 list", Value(hex("01 02 ff")), hex("08 03 01 02 ff")},
      {"int32 list aligned to 4", Value(std::vector<std::int32_t>{1, -1}),
       hex("09 02 00 00 01 00 00 00 ff ff ff ff")},
      {"empty int32 list still padded", Value(std::vector<std::int32_t>{}), hex("09 00 00 00")},
      {"int64 list aligned to 8", Value(std::vector<std::int64_t>{1}),
       hex("0a 01 00 00 00 00 00 00 01 00 00 00 00 00 00 00")},
      {"float32 list aligned to 4", Value(std::vector<float>{1.0f, -0.5f}),
       hex("0e 02 00 00 00 00 80 3f 00 00 00 bf")},
      {"float64 list aligned to 8", Value(std::vector<double>{1.5}),
       hex("0b 01 00 00 00 00 00 00 00 00 00 00 00 00 f8 3f")},
      {"empty float64 list still padded", Value(std::vector<double>{}), hex("0b 00 00 00 00 00 00 00")},
      {"list", Value::list({1, "a", Value()}), hex("0c 03 03 01 00 00 00 07 01 61 00")},
      {"double inside a list aligned from the message start", Value::list({"ab", 2.5}),
       hex("0c 02 07 02 61 62 06 00 00 00 00 00 00 00 04 40")},
      {"string-keyed map", Value::map({{"a", 1.0}}), hex("0d 01 07 01 61 06 00 00 00 00 00 00 00 00 f0 3f")},
      {"nested maps", Value::map({{"k", Value::map({{"x", Value::list({true})}})}}),
       hex("0d 01 07 01 6b 0d 01 07 01 78 0c 01 01")},
      {"map with an integer key", Value(Value::Map{{Value(1), Value()}}), hex("0d 01 03 01 00 00 00 00")},
      {"empty map", Value(Value::Map{}), hex("0d 00")},
  };
}

// The comparison is done as hex strings so a mismatch prints both byte sequences.
TEST(StandardMessageCodecTest, EncodesEachKindToItsExactBytes) {
  for (const auto& c : encodingCases()) {
    EXPECT_EQ(toHex(StandardMessageCodec::encode(c.value)), toHex(c.bytes)) << c.name;
  }
}

// The decoded value is encoded once more and compared with the original bytes. This catches a
// decode whose value compares equal but does not re-encode to the same bytes.
TEST(StandardMessageCodecTest, DecodesTheExactBytesBackToTheValue) {
  for (const auto& c : encodingCases()) {
    Value decoded = StandardMessageCodec::decode(c.bytes);
    EXPECT_EQ(decoded, c.value) << c.name << ": " << decoded.toDisplayString().toStdString();
    EXPECT_EQ(toHex(StandardMessageCodec::encode(decoded)), toHex(c.bytes)) << c.name;
  }
}

// The keys are deliberately out of alphabetical order, so a map that sorted or hashed its keys
// would fail. asMap() is indexed as an ordered sequence of pairs.
TEST(StandardMessageCodecTest, MapsKeepTheirOrder) {
  Value map = Value::map({{"z", 1}, {"a", 2}, {"m", 3}});
  Value decoded = StandardMessageCodec::decode(StandardMessageCodec::encode(map));
  ASSERT_TRUE(decoded.isStringKeyedMap());
  const auto& entries = decoded.asMap();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].first.asString(), "z");
  EXPECT_EQ(entries[1].first.asString(), "a");
  EXPECT_EQ(entries[2].first.asString(), "m");
}

// These are inputs this writer never produces but the reader must still accept. They cover a small
// value sent as int64, non-zero padding, a size in a longer form than needed, tag 05 read as a
// string of its digits, and a leading byte order mark kept as U+FEFF.
TEST(StandardMessageCodecTest, ReaderAcceptsWhatOtherWritersMayProduce) {
  struct Case {
    const char* name;
    QByteArray bytes;
    Value expected;
  };
  // In the padding case, tag 06 is at offset 2, so offsets 3 to 7 are padding. The five bytes aa
  // to ee there are skipped unread, and the double starts at offset 8.
  const std::vector<Case> cases = {
      {"small value sent as int64", hex("04 05 00 00 00 00 00 00 00"), Value(5)},
      {"padding holding garbage is skipped", hex("0c 01 06 aa bb cc dd ee 00 00 00 00 00 00 f0 3f"),
       Value::list({1.0})},
      {"short size written in the long form", hex("07 fe 01 00 61"), Value("a")},
      {"big integer kept as its text", hex("05 03 31 32 33"), Value("123")},
      {"byte order mark kept in a string", hex("07 03 ef bb bf"), Value(QString(QChar(0xFEFF)))},
  };
  for (const auto& c : cases) {
    Value decoded = StandardMessageCodec::decode(c.bytes);
    EXPECT_EQ(decoded, c.expected) << c.name << ": " << decoded.toDisplayString().toStdString();
  }
  // An int64 tag holding a value that fits in int32 decodes to the int kind, not a separate 64-bit
  // kind.
  EXPECT_TRUE(StandardMessageCodec::decode(hex("04 05 00 00 00 00 00 00 00")).isInt());
}

// Each case lists a fragment the CodecError message must contain. The exact wording may change
// around that fragment.
TEST(StandardMessageCodecTest, RejectsMalformedInputWithAClearError) {
  struct Case {
    const char* name;
    QByteArray bytes;
    const char* errorPart;
  };
  // This builds 100000 levels of one-element lists with a null at the bottom. The expected error
  // mentions nesting, so the reader has to refuse the depth rather than descend through all of it.
  QByteArray deep;
  for (int i = 0; i < 100000; ++i) deep += hex("0c 01");
  deep += hex("00");
  // Cases that announce huge counts, such as four billion list elements with only one byte after
  // the count, must come back as truncated. In the deep unknown-type case, bytes 0 to 2 are the
  // list tag, its count and a null, so the bad byte is reported at byte 3.
  const std::vector<Case> cases = {
      {"empty message", QByteArray(), "Empty message"},
      {"truncated int32", hex("03 01 02"), "truncated"},
      {"truncated int64", hex("04 01 02 03 04 05 06 07"), "truncated"},
      {"truncated double padding", hex("06 00 00"), "truncated"},
      {"string shorter than its size", hex("07 05 61"), "truncated"},
      {"size prefix cut off", hex("07 fe 05"), "truncated"},
      {"unknown type byte", hex("0f"), "Unknown value type 15"},
      {"unknown type byte deep inside", hex("0c 02 00 ff"), "Unknown value type 255 at byte 3"},
      {"list announcing four billion elements", hex("0c ff ff ff ff ff 00"), "truncated"},
      {"map announcing 65535 entries", hex("0d fe ff ff 00 00"), "truncated"},
      {"float64 list announcing four billion elements", hex("0b ff ff ff ff ff 00 00 00 00 00 00"),
       "truncated"},
      {"int32 list one element short", hex("09 02 00 00 01 00 00 00 02 00"), "truncated"},
      {"uint8 list larger than the message", hex("08 ff ff ff ff 7f 01"), "truncated"},
      {"invalid UTF-8", hex("07 02 c3 28"), "not valid UTF-8"},
      {"UTF-8 cut inside a character", hex("07 01 c3"), "not valid UTF-8"},
      {"trailing bytes", hex("00 00"), "trailing"},
      {"lists nested beyond any real message", deep, "nested"},
  };
  // decode returning at all counts as a failure. Any exception other than CodecError escapes and
  // fails the test.
  for (const auto& c : cases) {
    try {
      StandardMessageCodec::decode(c.bytes);
      ADD_FAILURE() << c.name << ": decoded without an error";
    } catch (const CodecError& e) {
      EXPECT_NE(std::string(e.what()).find(c.errorPart), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

// A call is the name as a string value followed by the arguments value, all in one message.
// Alignment therefore counts from the call's first byte. The name takes 2 + 14 = 16 bytes, the map
// header and key take 4 + 16 = 20 more, and the double's tag lands at 36. Three pad bytes then
// bring its data to offset 40.
TEST(StandardMethodCodecTest, MethodCallIsTheNameThenTheArguments) {
  MethodCall call(QStringLiteral("startRecording"), Value::map({{"sampleRateKorvel", 16000.0}}));
  QByteArray bytes = StandardMethodCodec::encodeMethodCall(call);
  // The double is aligned from the start of the whole message.
  EXPECT_EQ(toHex(bytes), toHex(hex("07 0e") + QByteArray("startRecording") + hex("0d 01 07 10") +
                                QByteArray("sampleRateKorvel") + hex("06 00 00 00 00 00 00 00 00 40 cf 40")));
  MethodCall decoded = StandardMethodCodec::decodeMethodCall(bytes);
  EXPECT_EQ(decoded.method(), "startRecording");
  EXPECT_EQ(decoded.arguments(), call.arguments());
  // A call built from a name alone carries null arguments, and they decode back as Value().
  EXPECT_EQ(StandardMethodCodec::decodeMethodCall(StandardMethodCodec::encodeMethodCall(MethodCall("x")))
                .arguments(),
            Value());
}

// A success reply is byte 00 followed by the value. An error reply is byte 01 followed by the
// code, the message and the details. Here, null details are written as 00, and a stack trace that
// is absent is written as nothing at all.
TEST(StandardMethodCodecTest, EnvelopesCarryResultsAndErrors) {
  EXPECT_EQ(toHex(StandardMethodCodec::encodeSuccessEnvelope(Value(true))), "00 01");
  Envelope ok = StandardMethodCodec::decodeEnvelope(hex("00 03 05 00 00 00"));
  EXPECT_TRUE(ok.isSuccess);
  EXPECT_EQ(ok.result, Value(5));

  ChannelError error{"ALREADY_RECORDING", QStringLiteral("Recording already in progress"), Value(),
                     std::nullopt};
  QByteArray errorBytes = StandardMethodCodec::encodeErrorEnvelope(error);
  EXPECT_EQ(toHex(errorBytes), toHex(hex("01 07 11") + QByteArray("ALREADY_RECORDING") + hex("07 1d") +
                                     QByteArray("Recording already in progress") + hex("00")));
  Envelope decoded = StandardMethodCodec::decodeEnvelope(errorBytes);
  EXPECT_FALSE(decoded.isSuccess);
  EXPECT_EQ(decoded.error.code, "ALREADY_RECORDING");
  EXPECT_EQ(decoded.error.message, QStringLiteral("Recording already in progress"));
  EXPECT_TRUE(decoded.error.details.isNull());
  EXPECT_FALSE(decoded.error.stacktrace.has_value());
}

// Every case starts with 01 and the code "E". The message may be null (00). The trailing stack
// trace may be missing, a string, or a null that decodes to nullopt, just like a missing one.
TEST(StandardMethodCodecTest, ErrorEnvelopesMayCarryANullMessageAndAStackTrace) {
  struct Case {
    const char* name;
    QByteArray bytes;
    std::optional<QString> message;
    Value details;
    std::optional<QString> stacktrace;
  };
  const std::vector<Case> cases = {
      {"null message", hex("01 07 01 45 00 00"), std::nullopt, Value(), std::nullopt},
      {"details", hex("01 07 01 45 07 01 6d 0c 01 03 07 00 00 00"), QStringLiteral("m"), Value::list({7}),
       std::nullopt},
      {"stack trace", hex("01 07 01 45 00 00 07 02 61 74"), std::nullopt, Value(), QStringLiteral("at")},
      {"null stack trace", hex("01 07 01 45 00 00 00"), std::nullopt, Value(), std::nullopt},
  };
  for (const auto& c : cases) {
    Envelope e = StandardMethodCodec::decodeEnvelope(c.bytes);
    EXPECT_FALSE(e.isSuccess) << c.name;
    EXPECT_EQ(e.error.code, "E") << c.name;
    EXPECT_EQ(e.error.message, c.message) << c.name;
    EXPECT_EQ(e.error.details, c.details) << c.name;
    EXPECT_EQ(e.error.stacktrace, c.stacktrace) << c.name;
  }
}

// isCall chooses which decoder runs. An empty call reports truncation, while an empty reply has
// its own message. Any leading byte other than 00 or 01 is an invalid envelope.
TEST(StandardMethodCodecTest, RejectsMalformedCallsAndReplies) {
  struct Case {
    const char* name;
    bool isCall;
    QByteArray bytes;
    const char* errorPart;
  };
  const std::vector<Case> cases = {
      {"call with a number for a name", true, hex("03 01 00 00 00 00"), "Method name"},
      {"call without arguments", true, hex("07 01 61"), "truncated"},
      {"call with trailing bytes", true, hex("07 01 61 00 00"), "trailing"},
      {"empty call", true, QByteArray(), "truncated"},
      {"empty reply", false, QByteArray(), "Empty reply"},
      {"unknown envelope", false, hex("02 00"), "Invalid reply envelope"},
      {"success with trailing bytes", false, hex("00 00 00"), "trailing"},
      {"success without a value", false, hex("00"), "truncated"},
      {"error code not a string", false, hex("01 03 01 00 00 00 00 00"), "Error code"},
      {"error message not a string", false, hex("01 07 01 45 01 00"), "Error message"},
      {"stack trace not a string", false, hex("01 07 01 45 00 00 01"), "stack trace"},
      {"error with trailing bytes", false, hex("01 07 01 45 00 00 00 00"), "trailing"},
      {"error cut short", false, hex("01 07 01 45 00"), "truncated"},
  };
  for (const auto& c : cases) {
    try {
      if (c.isCall) {
        StandardMethodCodec::decodeMethodCall(c.bytes);
      } else {
        StandardMethodCodec::decodeEnvelope(c.bytes);
      }
      ADD_FAILURE() << c.name << ": decoded without an error";
    } catch (const CodecError& e) {
      EXPECT_NE(std::string(e.what()).find(c.errorPart), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

// A kind mismatch throws ValueTypeError, whose text names the expected kind and then the actual
// kind. asNumber widens an int to double, but asDouble refuses one. find() on a list throws
// instead of returning null.
TEST(ValueTest, CheckedAccessorsNameTheKinds) {
  try {
    Value("text").asInt();
    ADD_FAILURE();
  } catch (const ValueTypeError& e) {
    EXPECT_STREQ(e.what(), "Expected int, got string");
  }
  EXPECT_EQ(Value(3).asNumber(), 3.0);
  EXPECT_THROW(Value(3).asDouble(), ValueTypeError);
  EXPECT_THROW(Value::list({}).find("a"), ValueTypeError);
}

// A copy behaves as a separate value: inserting into it leaves the original's entries as they
// were. find() returns a pointer, which is null when the key is absent.
TEST(ValueTest, InsertingIntoACopyLeavesTheOriginalAlone) {
  Value original = Value::map({{"a", 1}});
  Value copy = original;
  copy.insert("b", 2);
  EXPECT_EQ(original.asMap().size(), 1u);
  EXPECT_EQ(copy.asMap().size(), 2u);
  ASSERT_NE(copy.find("b"), nullptr);
  EXPECT_EQ(*copy.find("b"), Value(2));
  EXPECT_EQ(original.find("b"), nullptr);
}

// Whole doubles keep ".0" so they read differently from ints. Map keys are printed without quotes.
TEST(ValueTest, DisplayStringsReadLikeTheValues) {
  EXPECT_EQ(Value().toDisplayString(), "null");
  EXPECT_EQ(Value(16000.0).toDisplayString(), "16000.0");
  EXPECT_EQ(Value(0.1).toDisplayString(), "0.1");
  EXPECT_EQ(Value::map({{"a", Value::list({1, true})}}).toDisplayString(), "{a: [1, true]}");
}

}  // namespace
}  // namespace tovra::channels
