/*
 * Decodes JSON text into QVariant trees and reads typed fields out of them. decodeJsonKorvel runs
 * a recursive-descent Parser that yields QVariantMap for objects, QVariantList for arrays,
 * qlonglong or double for numbers and a nullptr-typed QVariant for null, and returns nothing on
 * any syntax error. The json helpers then read one key at a time from a decoded object. Each
 * treats a missing key and null alike, checks the type, and throws JsonFormatErrorKorvel naming
 * the key when a required value is absent or any value has the wrong type.
 */
#include "app/core_korvel/models_korvel/json_korvel.h"

#include <QTimeZone>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace tovra {

namespace {

// Bounds recursion on nested objects and arrays, so deeply nested input fails to parse instead of
// exhausting the stack.
constexpr int kMaxDepth = 256;

// Reads one document left to right with a single cursor, pos_. Each parse step either moves past
// what it accepted or returns nothing, and any nothing propagates up to parseDocument.
class Parser {
 public:
  explicit Parser(QByteArrayView text) : text_(text) {}

  std::optional<QVariant> parseDocument() {
    skipSpace();
    auto value = parseValue(0);
    if (!value) return std::nullopt;
    skipSpace();
    // Anything but whitespace after the value, such as the second value in "1 2", rejects the
    // whole document.
    if (pos_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  bool atEnd() const { return pos_ >= text_.size(); }
  // At the end peek yields '\0', which matches no token, so truncated input falls into a failing
  // branch.
  char peek() const { return atEnd() ? '\0' : text_[pos_]; }

  void skipSpace() {
    while (!atEnd()) {
      const char c = text_[pos_];
      // Only the four JSON whitespace characters are skipped; a form feed or a vertical tab is an
      // error.
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
      ++pos_;
    }
  }

  bool consumeWord(const char* word) {
    const qsizetype n = qsizetype(std::char_traits<char>::length(word));
    // Compares bytes only: "trueX" consumes "true" and leaves X for the caller, which then rejects
    // it.
    if (text_.size() - pos_ < n || text_.sliced(pos_, n) != QByteArrayView(word, n)) return false;
    pos_ += n;
    return true;
  }

  std::optional<QVariant> parseValue(int depth) {
    // Nesting deeper than kMaxDepth gives nothing; object and array parsing pass depth + 1 down to
    // their members.
    if (depth > kMaxDepth) return std::nullopt;
    switch (peek()) {
      case '{':
        return parseObject(depth + 1);
      case '[':
        return parseArray(depth + 1);
      case '"': {
        auto s = parseString();
        if (!s) return std::nullopt;
        return QVariant(*s);
      }
      case 't':
        return consumeWord("true") ? std::optional<QVariant>(QVariant(true)) : std::nullopt;
      case 'f':
        return consumeWord("false") ? std::optional<QVariant>(QVariant(false)) : std::nullopt;
      case 'n':
        return consumeWord("null") ? std::optional<QVariant>(json::nullValue()) : std::nullopt;
      default:
        return parseNumber();
    }
  }

  std::optional<QVariant> parseObject(int depth) {
    ++pos_;  // '{'
    QVariantMap map;
    skipSpace();
    if (peek() == '}') {
      ++pos_;
      return QVariant(map);
    }
    for (;;) {
      skipSpace();
      // Keys must be strings. This also rejects a trailing comma, because after ',' the next
      // character is '}' rather than '"'.
      if (peek() != '"') return std::nullopt;
      auto key = parseString();
      if (!key) return std::nullopt;
      skipSpace();
      if (peek() != ':') return std::nullopt;
      ++pos_;
      skipSpace();
      auto value = parseValue(depth);
      if (!value) return std::nullopt;
      map.insert(*key, *value);  // a repeated key keeps its last value
      skipSpace();
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      if (peek() == '}') {
        ++pos_;
        return QVariant(map);
      }
      return std::nullopt;
    }
  }

  std::optional<QVariant> parseArray(int depth) {
    ++pos_;  // '['
    QVariantList list;
    skipSpace();
    if (peek() == ']') {
      ++pos_;
      return QVariant(list);
    }
    for (;;) {
      skipSpace();
      auto value = parseValue(depth);
      if (!value) return std::nullopt;
      list.append(*value);
      skipSpace();
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      if (peek() == ']') {
        ++pos_;
        return QVariant(list);
      }
      return std::nullopt;
    }
  }

  static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  std::optional<char16_t> parseHex4() {
    if (text_.size() - pos_ < 4) return std::nullopt;
    int v = 0;
    for (int i = 0; i < 4; ++i) {
      const int d = hexDigit(text_[pos_ + i]);
      if (d < 0) return std::nullopt;
      v = v * 16 + d;
    }
    pos_ += 4;
    return char16_t(v);
  }

  std::optional<QString> parseString() {
    ++pos_;          // opening quote
    QByteArray raw;  // UTF-8 of the text
    for (;;) {
      if (atEnd()) return std::nullopt;
      const char c = text_[pos_++];
      if (c == '"') break;
      // Raw control characters below 0x20 must be escaped in JSON, so an unescaped newline inside
      // a string fails.
      if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
      if (c != '\\') {
        raw.append(c);
        continue;
      }
      if (atEnd()) return std::nullopt;
      const char e = text_[pos_++];
      switch (e) {
        case '"':
          raw.append('"');
          break;
        case '\\':
          raw.append('\\');
          break;
        case '/':
          raw.append('/');
          break;
        case 'b':
          raw.append('\b');
          break;
        case 'f':
          raw.append('\f');
          break;
        case 'n':
          raw.append('\n');
          break;
        case 'r':
          raw.append('\r');
          break;
        case 't':
          raw.append('\t');
          break;
        case 'u': {
          auto unit = parseHex4();
          if (!unit) return std::nullopt;
          char32_t code = *unit;
          if (QChar::isHighSurrogate(code) && text_.size() - pos_ >= 6 && text_[pos_] == '\\' &&
              text_[pos_ + 1] == 'u') {
            const qsizetype save = pos_;
            pos_ += 2;
            auto low = parseHex4();
            if (low && QChar::isLowSurrogate(*low)) {
              code = QChar::surrogateToUcs4(char16_t(code), *low);
            } else {
              // When the next escape is not a low surrogate, the cursor goes back so that escape
              // is decoded on its own in the next pass of the loop.
              pos_ = save;
            }
          }
          // A lone surrogate, high or low, becomes U+FFFD because it cannot be encoded as UTF-8.
          if (QChar::isSurrogate(code)) code = QChar::ReplacementCharacter;
          raw.append(QString::fromUcs4(&code, 1).toUtf8());
          break;
        }
        default:
          return std::nullopt;
      }
    }
    // Unescaped bytes are copied as they come, so the input is taken as UTF-8.
    return QString::fromUtf8(raw);
  }

  std::optional<QVariant> parseNumber() {
    const qsizetype start = pos_;
    // Only '-' may lead a number; "+1" fails because '+' is not a digit.
    if (peek() == '-') ++pos_;
    // A leading zero stands alone: in "01" only "0" is read, and the stray "1" then fails wherever
    // the caller expects a separator or the end.
    if (peek() == '0') {
      ++pos_;
    } else if (peek() >= '1' && peek() <= '9') {
      while (peek() >= '0' && peek() <= '9') ++pos_;
    } else {
      return std::nullopt;
    }
    bool integral = true;
    if (peek() == '.') {
      integral = false;
      ++pos_;
      // A digit must follow the point, so "1." fails.
      if (!(peek() >= '0' && peek() <= '9')) return std::nullopt;
      while (peek() >= '0' && peek() <= '9') ++pos_;
    }
    if (peek() == 'e' || peek() == 'E') {
      integral = false;
      ++pos_;
      if (peek() == '+' || peek() == '-') ++pos_;
      // The exponent needs at least one digit after its optional sign, so "1e" and "1e+" fail.
      if (!(peek() >= '0' && peek() <= '9')) return std::nullopt;
      while (peek() >= '0' && peek() <= '9') ++pos_;
    }
    const std::string token(text_.data() + start, size_t(pos_ - start));
    // A token with no point and no exponent becomes qlonglong when it fits; "-0" is read as the
    // integer 0, losing its sign.
    if (integral) {
      qint64 v = 0;
      const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
      if (ec == std::errc() && end == token.data() + token.size()) return QVariant(qlonglong(v));
      // Too large for 64 bits: kept as a floating-point number, like other readers do.
    }
    double d = 0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), d);
    if (end != token.data() + token.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
      // Beyond the range of a double: strtod gives the infinity or the zero it means.
      d = std::strtod(token.c_str(), nullptr);
    } else if (ec != std::errc()) {
      return std::nullopt;
    }
    return QVariant(d);
  }

  QByteArrayView text_;
  qsizetype pos_ = 0;
};

// Throws JsonFormatErrorKorvel with the key and the problem. The key "balanceKorvel" with "is
// missing" gives: Invalid answer: "balanceKorvel" is missing.
[[noreturn]] void fail(const QString& key, const char* what) {
  throw JsonFormatErrorKorvel(
      QStringLiteral("Invalid answer: \"%1\" %2").arg(key, QLatin1String(what)).toStdString());
}

// An absent key and a JSON null both count as not present, so optional readers return nothing for
// either and required readers report both as missing.
std::optional<QVariant> present(const QVariantMap& object, const QString& key) {
  auto it = object.constFind(key);
  if (it == object.constEnd() || json::isAbsentOrNull(*it)) return std::nullopt;
  return *it;
}

QVariant requiredValue(const QVariantMap& object, const QString& key) {
  auto v = present(object, key);
  if (!v) fail(key, "is missing");
  return *v;
}

// ULongLong is cast only after isInteger has checked that it fits in qint64. The parser itself
// produces only qlonglong, so the other integer types come only from maps this parser did not
// build.
qint64 toInteger(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::ULongLong:
      return qint64(v.toULongLong());
    case QMetaType::UInt:
      return qint64(v.toUInt());
    default:
      return v.toLongLong();
  }
}

}  // namespace

// Returns nothing on any syntax error, with no position or reason.
std::optional<QVariant> decodeJsonKorvel(QByteArrayView text) { return Parser(text).parseDocument(); }

namespace json {

// A nullptr-typed QVariant keeps JSON null distinct from an invalid QVariant inside maps, although
// isAbsentOrNull treats both alike.
QVariant nullValue() { return QVariant::fromValue(nullptr); }

bool isAbsentOrNull(const QVariant& value) {
  return !value.isValid() || value.typeId() == QMetaType::Nullptr;
}

bool isText(const QVariant& value) { return value.typeId() == QMetaType::QString; }

bool isBool(const QVariant& value) { return value.typeId() == QMetaType::Bool; }

// Doubles never count, so a value written 1.0 or 1e3, or an integer too large for 64 bits, fails
// the integer readers.
bool isInteger(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
      return true;
    case QMetaType::ULongLong:
      return value.toULongLong() <= quint64(std::numeric_limits<qint64>::max());
    default:
      return false;
  }
}

bool isNumber(const QVariant& value) {
  return isInteger(value) || value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

bool isObject(const QVariant& value) { return value.typeId() == QMetaType::QVariantMap; }

bool isList(const QVariant& value) {
  // A QStringList counts as a list too, and toList turns it into a QVariantList for the callers.
  return value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList;
}

QString requiredText(const QVariantMap& object, const QString& key) {
  const QVariant v = requiredValue(object, key);
  if (!isText(v)) fail(key, "is not text");
  return v.toString();
}

std::optional<QString> optionalText(const QVariantMap& object, const QString& key) {
  auto v = present(object, key);
  if (!v) return std::nullopt;
  if (!isText(*v)) fail(key, "is not text");
  return v->toString();
}

qint64 requiredInteger(const QVariantMap& object, const QString& key) {
  const QVariant v = requiredValue(object, key);
  if (!isInteger(v)) fail(key, "is not an integer");
  return toInteger(v);
}

std::optional<qint64> optionalInteger(const QVariantMap& object, const QString& key) {
  auto v = present(object, key);
  if (!v) return std::nullopt;
  if (!isInteger(*v)) fail(key, "is not an integer");
  return toInteger(*v);
}

double requiredNumber(const QVariantMap& object, const QString& key) {
  const QVariant v = requiredValue(object, key);
  if (!isNumber(v)) fail(key, "is not a number");
  return isInteger(v) ? double(toInteger(v)) : v.toDouble();
}

std::optional<double> optionalNumber(const QVariantMap& object, const QString& key) {
  auto v = present(object, key);
  if (!v) return std::nullopt;
  if (!isNumber(*v)) fail(key, "is not a number");
  return isInteger(*v) ? double(toInteger(*v)) : v->toDouble();
}

std::optional<bool> optionalBool(const QVariantMap& object, const QString& key) {
  auto v = present(object, key);
  if (!v) return std::nullopt;
  if (!isBool(*v)) fail(key, "is not a bool");
  return v->toBool();
}

QVariantMap requiredObject(const QVariantMap& object, const QString& key) {
  const QVariant v = requiredValue(object, key);
  if (!isObject(v)) fail(key, "is not an object");
  return v.toMap();
}

std::optional<QVariantMap> optionalObject(const QVariantMap& object, const QString& key) {
  auto v = present(object, key);
  if (!v) return std::nullopt;
  if (!isObject(*v)) fail(key, "is not an object");
  return v->toMap();
}

QVariantList requiredList(const QVariantMap& object, const QString& key) {
  const QVariant v = requiredValue(object, key);
  if (!isList(v)) fail(key, "is not a list");
  return v.toList();
}

std::optional<QVariantList> optionalList(const QVariantMap& object, const QString& key) {
  auto v = present(object, key);
  if (!v) return std::nullopt;
  if (!isList(*v)) fail(key, "is not a list");
  return v->toList();
}

// Every element must be text; an empty list gives an empty QStringList, not nothing.
std::optional<QStringList> optionalTextList(const QVariantMap& object, const QString& key) {
  auto list = optionalList(object, key);
  if (!list) return std::nullopt;
  QStringList texts;
  texts.reserve(list->size());
  for (const QVariant& element : *list) {
    if (!isText(element)) fail(key, "holds an element that is not text");
    texts.append(element.toString());
  }
  return texts;
}

QDateTime parseDateTime(const QString& text) {
  // Text with leading or trailing whitespace is replaced by an empty string, which never parses,
  // so padded dates are rejected rather than trimmed.
  QDateTime t = QDateTime::fromString(text.trimmed() == text ? text : QString(), Qt::ISODateWithMs);
  if (!t.isValid()) return {};
  // Times with Z or an offset are normalised to UTC; text without a zone stays in local time.
  if (t.timeSpec() != Qt::LocalTime) t = t.toUTC();
  return t;
}

QDateTime requiredDateTime(const QVariantMap& object, const QString& key) {
  const QVariant v = requiredValue(object, key);
  if (!isText(v)) fail(key, "is not text");
  const QDateTime t = parseDateTime(v.toString());
  if (!t.isValid()) fail(key, "is not a date and time");
  return t;
}

std::optional<QDateTime> optionalDateTime(const QVariantMap& object, const QString& key) {
  auto v = present(object, key);
  if (!v) return std::nullopt;
  if (!isText(*v)) fail(key, "is not text");
  const QDateTime t = parseDateTime(v->toString());
  if (!t.isValid()) fail(key, "is not a date and time");
  return t;
}

// For elements of a list: the error names the list's key, because elements have no key of their
// own.
QVariantMap objectElement(const QVariant& element, const QString& listKey) {
  if (!isObject(element)) fail(listKey, "holds an element that is not an object");
  return element.toMap();
}

}  // namespace json

}  // namespace tovra
