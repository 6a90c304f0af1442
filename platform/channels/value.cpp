/*
 * Implements the checked accessors, display text, equality and map building of Value. Each
 * accessor compares kind(), which is the variant's index, with the kind it needs and calls
 * wrongKind on a mismatch; otherwise it returns a reference into data_. Lists and maps are held
 * through shared pointers, so copies of a Value share them, and insert copies a shared map before
 * writing. toDisplayString and operator== recurse through nested lists and maps.
 */
#include "platform/channels/value.h"

#include <QLocale>
#include <QStringList>

#include <cmath>
#include <cstring>
#include <ostream>

namespace tovra::channels {

namespace {

template <typename Vec>
bool bitwiseEqual(const Vec& a, const Vec& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
}

// Shortest form that reads back to the same double, with ".0" appended when it has neither a point
// nor an exponent: 16000 gives "16000.0" and 0.5 stays "0.5". NaN and the infinities are spelled
// out.
QString displayDouble(double d) {
  if (std::isnan(d)) return QStringLiteral("NaN");
  if (std::isinf(d)) return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
  QString text = QString::number(d, 'g', QLocale::FloatingPointShortest);
  if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QStringLiteral(".0");
  return text;
}

// Floating element types go through displayDouble, so a float 2 shows as "2.0". Integers print
// plainly, so {1, 2} gives "[1, 2]".
template <typename Vec>
QString displayNumbers(const Vec& v) {
  QStringList parts;
  for (auto x : v) {
    if constexpr (std::is_floating_point_v<std::decay_t<decltype(x)>>) {
      parts << displayDouble(x);
    } else {
      parts << QString::number(x);
    }
  }
  return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

}  // namespace

// Each key becomes a string Value and entries keep the given order. Repeated keys are not merged:
// both entries are kept.
Value Value::map(std::initializer_list<std::pair<QString, Value>> entries) {
  Map m;
  m.reserve(entries.size());
  for (const auto& [k, v] : entries) m.emplace_back(Value(k), v);
  return Value(std::move(m));
}

// Both integer widths report "int", matching isInt. These names make up the ValueTypeError
// messages. "unknown" is reached only for a kind outside the enum.
const char* Value::kindName() const {
  switch (kind()) {
    case Kind::Null:
      return "null";
    case Kind::Bool:
      return "bool";
    case Kind::Int32:
    case Kind::Int64:
      return "int";
    case Kind::Double:
      return "double";
    case Kind::String:
      return "string";
    case Kind::Uint8List:
      return "uint8 list";
    case Kind::Int32List:
      return "int32 list";
    case Kind::Int64List:
      return "int64 list";
    case Kind::Float32List:
      return "float32 list";
    case Kind::Float64List:
      return "float64 list";
    case Kind::List:
      return "list";
    case Kind::Map:
      return "map";
  }
  return "unknown";
}

namespace {
// Gives messages such as "Expected bool, got string". Being noreturn, it lets the accessors below
// end without a return statement.
[[noreturn]] void wrongKind(const Value& v, const char* expected) {
  throw ValueTypeError(std::string("Expected ") + expected + ", got " + v.kindName());
}
}  // namespace

// A non-map gives false. An empty map gives true, because no entry fails the test.
bool Value::isStringKeyedMap() const {
  if (!isMap()) return false;
  for (const auto& entry : asMap()) {
    if (!entry.first.isString()) return false;
  }
  return true;
}

bool Value::asBool() const {
  if (!isBool()) wrongKind(*this, "bool");
  return std::get<bool>(data_);
}

// An int32 is widened to int64. A double raises rather than being converted.
std::int64_t Value::asInt() const {
  if (kind() == Kind::Int32) return std::get<std::int32_t>(data_);
  if (kind() == Kind::Int64) return std::get<std::int64_t>(data_);
  wrongKind(*this, "int");
}

// A large int64 may round: 2^53 + 1 becomes 2^53 as a double.
double Value::asNumber() const {
  if (isDouble()) return std::get<double>(data_);
  if (isInt()) return static_cast<double>(asInt());
  wrongKind(*this, "number");
}

double Value::asDouble() const {
  if (!isDouble()) wrongKind(*this, "double");
  return std::get<double>(data_);
}

const QString& Value::asString() const {
  if (!isString()) wrongKind(*this, "string");
  return std::get<QString>(data_);
}

const QByteArray& Value::asUint8List() const {
  if (kind() != Kind::Uint8List) wrongKind(*this, "uint8 list");
  return std::get<QByteArray>(data_);
}

const std::vector<std::int32_t>& Value::asInt32List() const {
  if (kind() != Kind::Int32List) wrongKind(*this, "int32 list");
  return std::get<std::vector<std::int32_t>>(data_);
}

const std::vector<std::int64_t>& Value::asInt64List() const {
  if (kind() != Kind::Int64List) wrongKind(*this, "int64 list");
  return std::get<std::vector<std::int64_t>>(data_);
}

const std::vector<float>& Value::asFloat32List() const {
  if (kind() != Kind::Float32List) wrongKind(*this, "float32 list");
  return std::get<std::vector<float>>(data_);
}

const std::vector<double>& Value::asFloat64List() const {
  if (kind() != Kind::Float64List) wrongKind(*this, "float64 list");
  return std::get<std::vector<double>>(data_);
}

// The reference points into storage shared with every copy of this Value.
const Value::List& Value::asList() const {
  if (!isList()) wrongKind(*this, "list");
  return *std::get<std::shared_ptr<List>>(data_);
}

const Value::Map& Value::asMap() const {
  if (!isMap()) wrongKind(*this, "map");
  return *std::get<std::shared_ptr<Map>>(data_);
}

// Linear scan in insertion order; with duplicate keys the first one wins. Keys compare with
// operator==, so an int32 key 1 finds an int64 key 1, but a string "1" does not match it.
const Value* Value::find(const Value& key) const {
  for (const auto& entry : asMap()) {
    if (entry.first == key) return &entry.second;
  }
  return nullptr;
}

// No check for an existing key. A second insert of "a" adds an entry that find never returns,
// since find stops at the first one.
void Value::insert(Value key, Value value) {
  if (isNull()) data_ = std::make_shared<Map>();
  if (!isMap()) wrongKind(*this, "map");
  auto& shared = std::get<std::shared_ptr<Map>>(data_);
  // Copies of a Value share their map; writing must not change the others.
  if (shared.use_count() > 1) shared = std::make_shared<Map>(*shared);
  shared->emplace_back(std::move(key), std::move(value));
}

// Strings are shown without quotes, so the string "42" and the integer 42 display the same.
QString Value::toDisplayString() const {
  switch (kind()) {
    case Kind::Null:
      return QStringLiteral("null");
    case Kind::Bool:
      return asBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::Int32:
    case Kind::Int64:
      return QString::number(asInt());
    case Kind::Double:
      return displayDouble(asDouble());
    case Kind::String:
      return asString();
    case Kind::Uint8List: {
      QStringList parts;
      // Each byte is read as unsigned, so 0xFF shows as 255 rather than -1.
      for (char c : asUint8List()) parts << QString::number(static_cast<unsigned char>(c));
      return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case Kind::Int32List:
      return displayNumbers(asInt32List());
    case Kind::Int64List:
      return displayNumbers(asInt64List());
    case Kind::Float32List:
      return displayNumbers(asFloat32List());
    case Kind::Float64List:
      return displayNumbers(asFloat64List());
    case Kind::List: {
      QStringList parts;
      for (const auto& item : asList()) parts << item.toDisplayString();
      return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case Kind::Map: {
      QStringList parts;
      for (const auto& [k, v] : asMap())
        parts << k.toDisplayString() + QStringLiteral(": ") + v.toDisplayString();
      return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
  }
  // Reached only for a kind outside the enum.
  return QString();
}

// The integer test comes before the kind test, so Int32 5 equals Int64 5. Every other pair needs
// the same kind, so the integer 1 differs from the double 1.0. Lists and maps compare element by
// element through this operator, and maps in order, so the same entries in another order are
// unequal.
bool operator==(const Value& a, const Value& b) {
  if (a.isInt() && b.isInt()) return a.asInt() == b.asInt();
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Value::Kind::Null:
      return true;
    case Value::Kind::Bool:
      return a.asBool() == b.asBool();
    case Value::Kind::Int32:
    case Value::Kind::Int64:
      return a.asInt() == b.asInt();
    case Value::Kind::Double: {
      double x = a.asDouble(), y = b.asDouble();
      // The doubles are compared as bit patterns, not with ==.
      return std::memcmp(&x, &y, sizeof x) == 0;
    }
    case Value::Kind::String:
      return a.asString() == b.asString();
    case Value::Kind::Uint8List:
      return a.asUint8List() == b.asUint8List();
    case Value::Kind::Int32List:
      return a.asInt32List() == b.asInt32List();
    case Value::Kind::Int64List:
      return a.asInt64List() == b.asInt64List();
    case Value::Kind::Float32List:
      return bitwiseEqual(a.asFloat32List(), b.asFloat32List());
    case Value::Kind::Float64List:
      return bitwiseEqual(a.asFloat64List(), b.asFloat64List());
    case Value::Kind::List:
      return a.asList() == b.asList();
    case Value::Kind::Map:
      return a.asMap() == b.asMap();
  }
  return false;
}

// Lets test frameworks and streams print a Value through its display string.
std::ostream& operator<<(std::ostream& out, const Value& value) {
  return out << value.toDisplayString().toStdString();
}

}  // namespace tovra::channels
