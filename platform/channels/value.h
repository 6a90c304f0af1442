#pragma once
// The values that travel over channels: what the standard message codec can carry.
//
// Maps keep the order in which their entries were added (the order is on the wire and
// peers may rely on it). Keys may be any value; a map whose keys are all strings is a
// string-keyed map, the kind that method arguments and events use.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tovra::channels {

// Raised by the checked accessors of Value when the value holds another kind.
class ValueTypeError : public std::runtime_error {
 public:
  explicit ValueTypeError(const std::string& what) : std::runtime_error(what) {}
};

class Value {
 public:
  enum class Kind {
    Null,
    Bool,
    Int32,
    Int64,
    Double,
    String,
    Uint8List,
    Int32List,
    Int64List,
    Float32List,
    Float64List,
    List,
    Map,
  };

  using List = std::vector<Value>;
  using MapEntry = std::pair<Value, Value>;
  using Map = std::vector<MapEntry>;

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : data_(b) {}
  Value(int i) : data_(static_cast<std::int32_t>(i)) {}
  Value(std::int64_t i) : data_(i) {}
  Value(long long i) : data_(static_cast<std::int64_t>(i)) {}
  Value(unsigned int i) : data_(static_cast<std::int64_t>(i)) {}
  Value(double d) : data_(d) {}
  Value(const char* s) : data_(QString::fromUtf8(s)) {}
  Value(const QString& s) : data_(s) {}
  Value(QString&& s) : data_(std::move(s)) {}
  Value(const QByteArray& bytes) : data_(bytes) {}
  Value(std::vector<std::int32_t> v) : data_(std::move(v)) {}
  Value(std::vector<std::int64_t> v) : data_(std::move(v)) {}
  Value(std::vector<float> v) : data_(std::move(v)) {}
  Value(std::vector<double> v) : data_(std::move(v)) {}
  Value(List v) : data_(std::make_shared<List>(std::move(v))) {}
  Value(Map v) : data_(std::make_shared<Map>(std::move(v))) {}

  // A string-keyed map, in the given order: Value::map({{"a", 1}, {"b", true}}).
  static Value map(std::initializer_list<std::pair<QString, Value>> entries);
  static Value list(std::initializer_list<Value> items) { return Value(List(items)); }

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  const char* kindName() const;

  bool isNull() const { return kind() == Kind::Null; }
  bool isBool() const { return kind() == Kind::Bool; }
  // Either width: the codec sends an integer as int32 whenever it fits.
  bool isInt() const { return kind() == Kind::Int32 || kind() == Kind::Int64; }
  bool isDouble() const { return kind() == Kind::Double; }
  // An integer or a double.
  bool isNumber() const { return isInt() || isDouble(); }
  bool isString() const { return kind() == Kind::String; }
  bool isList() const { return kind() == Kind::List; }
  bool isMap() const { return kind() == Kind::Map; }
  bool isStringKeyedMap() const;

  // Checked accessors: each raises ValueTypeError when the value is of another kind.
  bool asBool() const;
  std::int64_t asInt() const;
  // A double, or an integer converted to double.
  double asNumber() const;
  double asDouble() const;
  const QString& asString() const;
  const QByteArray& asUint8List() const;
  const std::vector<std::int32_t>& asInt32List() const;
  const std::vector<std::int64_t>& asInt64List() const;
  const std::vector<float>& asFloat32List() const;
  const std::vector<double>& asFloat64List() const;
  const List& asList() const;
  const Map& asMap() const;

  // The value stored under key in a map, or nullptr when the key is absent (a key that
  // is present with a null value gives a pointer to that null). Raises ValueTypeError
  // when this is not a map.
  const Value* find(const Value& key) const;
  const Value* find(const QString& key) const { return find(Value(key)); }
  const Value* find(const char* key) const { return find(Value(key)); }

  // Appends an entry to a map (this must be a map or null, which becomes an empty map).
  void insert(Value key, Value value);

  // A readable form for messages and logs: null, true, 42, 16000.0, text, [1, 2],
  // {key: value}.
  QString toDisplayString() const;

  // Equal kinds and contents; integers compare by value whatever their width, and
  // doubles compare bit for bit (so NaN equals itself and 0.0 differs from -0.0).
  friend bool operator==(const Value& a, const Value& b);
  friend bool operator!=(const Value& a, const Value& b) { return !(a == b); }

 private:
  // The order of the alternatives follows Kind.
  std::variant<std::monostate, bool, std::int32_t, std::int64_t, double, QString, QByteArray,
               std::vector<std::int32_t>, std::vector<std::int64_t>, std::vector<float>, std::vector<double>,
               std::shared_ptr<List>, std::shared_ptr<Map>>
      data_;
};

// The display string; also lets test frameworks print values.
std::ostream& operator<<(std::ostream& out, const Value& value);

}  // namespace tovra::channels
