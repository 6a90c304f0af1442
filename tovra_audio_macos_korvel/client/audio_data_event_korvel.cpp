/*
 * Reads an audio-data event map into a source name and a list of float samples. The Base64 payload
 * is decoded byte by byte into float storage and byte-swapped on big-endian hosts. The other known
 * entries are only type-checked and are not kept.
 */
#include "tovra_audio_macos_korvel/client/audio_data_event_korvel.h"

#include "tovra_audio_macos_korvel/client/map_reading.h"

#include <QtEndian>

#include <array>
#include <bit>
#include <cstdint>

namespace tovra::audio {

namespace {

constexpr const char* kRecord = "AudioDataEventKorvel";

// Maps each ASCII code to its 6-bit Base64 value and every other code to -1, so one lookup both
// validates a character and decodes it.
constexpr std::array<std::int8_t, 128> makeAlphabet() {
  std::array<std::int8_t, 128> table{};
  for (auto& v : table) v = -1;
  const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(letters[i])] = static_cast<std::int8_t>(i);
  return table;
}
constexpr std::array<std::int8_t, 128> kAlphabet = makeAlphabet();

[[noreturn]] void invalidBase64(const char* why) {
  throw channels::ValueTypeError(std::string(kRecord) + ": \"dataKorvel\" is not valid Base64 (" + why + ")");
}

// Standard Base64 with "=" padding, decoded straight into float storage so that the
// samples are properly aligned floats without a second copy; 1 to 3 trailing bytes that
// make no whole float are dropped.
QList<float> decodeSamples(const QString& text) {
  const qsizetype length = text.size();
  if (length % 4 != 0) invalidBase64("length is not a multiple of 4");
  qsizetype padding = 0;
  // Example: an 8-character text ending in "==" has padding 2, giving byteCount 8/4*3-2 = 4.
  if (length > 0 && text[length - 1] == QLatin1Char('=')) ++padding;
  if (length > 1 && text[length - 2] == QLatin1Char('=')) ++padding;
  const qsizetype byteCount = length / 4 * 3 - padding;

  // The size rounds up so the buffer can hold every decoded byte, including 1 to 3 trailing ones;
  // 6 bytes need 2 floats.
  QList<float> samples((byteCount + 3) / 4, 0.0f);
  auto* out = reinterpret_cast<unsigned char*>(samples.data());
  qsizetype written = 0;
  const QChar* in = text.constData();
  for (qsizetype i = 0; i < length; i += 4) {
    std::uint32_t group = 0;
    int digits = 0;
    for (int j = 0; j < 4; ++j) {
      const char16_t c = in[i + j].unicode();
      if (c == u'=') {
        // "=" may appear only in the last group, at position 2 or 3, and an "=" at position 2 must
        // be followed by another "=". So each group has at least 2 real digits.
        if (i + 4 != length || j < 2) invalidBase64("padding inside the text");
        if (j == 2 && in[i + 3].unicode() != u'=') invalidBase64("padding inside the text");
        // Shifting in zeros keeps the 24-bit group aligned, so the real bytes still sit at the
        // top.
        group <<= 6;
        continue;
      }
      if (c >= 128 || kAlphabet[c] < 0) invalidBase64("character outside the alphabet");
      group = (group << 6) | static_cast<std::uint32_t>(kAlphabet[c]);
      ++digits;
    }
    const int bytes = digits - 1;  // 4 digits give 3 bytes, 3 give 2, 2 give 1
    // Bytes are taken from the top of the group down: shifts of 16, 8 and then 0 for b = 0, 1, 2.
    for (int b = 0; b < bytes; ++b) out[written++] = static_cast<unsigned char>(group >> (16 - 8 * b));
  }
  // Drops the partial float; 6 bytes leave 1 sample.
  samples.resize(byteCount / 4);
  if constexpr (std::endian::native == std::endian::big) {
    for (float& s : samples) s = qFromLittleEndian(s);
  }
  return samples;
}

}  // namespace

AudioDataEventKorvel::AudioDataEventKorvel(QString source, QList<float> data)
    : source_(std::move(source)), data_(std::move(data)) {}

AudioDataEventKorvel AudioDataEventKorvel::fromMapKorvel(const channels::Value& map) {
  using namespace detail;
  requireMap(kRecord, map);
  const channels::Value* data = map.find("dataKorvel");
  if (!data || !data->isString())
    wrongEntry(kRecord, "dataKorvel", "a string", data ? *data : channels::Value());
  QList<float> samples = decodeSamples(data->asString());
  // A missing or null source reads as "unknown".
  QString source = optionalString(kRecord, map, "sourceKorvel", QStringLiteral("unknown"));
  // These entries are only checked for their type and then discarded.
  checkOptionalInt(kRecord, map, "timestampKorvel");
  checkOptionalNumber(kRecord, map, "sampleRateKorvel");
  checkOptionalInt(kRecord, map, "channelCountKorvel");
  checkOptionalInt(kRecord, map, "frameCountKorvel");
  return AudioDataEventKorvel(std::move(source), std::move(samples));
}

}  // namespace tovra::audio
