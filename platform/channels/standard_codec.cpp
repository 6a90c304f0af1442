/*
 * Encodes Value trees into the standard byte format and decodes them back. Each value is a type
 * byte followed by its body. Sizes use a variable-length prefix, fixed-width numbers are
 * little-endian, and doubles and typed lists are padded to their element size, counted from the
 * start of the buffer. Decoding goes through Reader, a cursor over the message that checks every
 * read against the remaining length and throws CodecError on a shortfall, an unknown type, bad
 * UTF-8, excessive nesting or trailing bytes. The method codec builds on writeValue and Reader: a
 * call is two values, and a reply is a kind byte followed by either a result or an error.
 */
#include "platform/channels/standard_codec.h"

#include <QStringDecoder>
#include <QtEndian>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace tovra::channels {

namespace {

// The type byte that starts every encoded value; these numbers are shared with the other side of
// the channel, so changing one breaks decoding there.
enum TypeByte : std::uint8_t {
  kNull = 0,
  kTrue = 1,
  kFalse = 2,
  kInt32 = 3,
  kInt64 = 4,
  kLargeInt = 5,
  kFloat64 = 6,
  kString = 7,
  kUint8List = 8,
  kInt32List = 9,
  kInt64List = 10,
  kFloat64List = 11,
  kList = 12,
  kMap = 13,
  kFloat32List = 14,
};

// Real messages nest a few levels; the limit keeps hostile input from exhausting the
// stack of the decoding thread.
constexpr int kMaxDepth = 256;

void writeByte(QByteArray& buffer, std::uint8_t b) { buffer.append(static_cast<char>(b)); }

template <typename T>
void writeLittleEndian(QByteArray& buffer, T value) {
  char bytes[sizeof(T)];
  qToLittleEndian(value, bytes);
  buffer.append(bytes, sizeof(T));
}

// Sizes below 254 take one byte, 254 announces a 16-bit size and 255 a 32-bit size; for example,
// 300 is written as 254 followed by 0x2C 0x01.
void writeSize(QByteArray& buffer, std::size_t size) {
  if (size < 254) {
    writeByte(buffer, static_cast<std::uint8_t>(size));
  } else if (size <= 0xFFFF) {
    writeByte(buffer, 254);
    writeLittleEndian<std::uint16_t>(buffer, static_cast<std::uint16_t>(size));
  } else if (size <= 0xFFFFFFFFu) {
    writeByte(buffer, 255);
    writeLittleEndian<std::uint32_t>(buffer, static_cast<std::uint32_t>(size));
  } else {
    // No 32-bit prefix can hold this size, so encoding fails instead of writing a truncated size.
    throw CodecError("Value too large to encode: " + std::to_string(size) + " elements");
  }
}

// Pads with zero bytes until the buffer length is a multiple of alignment; because this counts
// from the start of the whole buffer, the reader's offsets match only when it starts at that same
// byte.
void writeAlignment(QByteArray& buffer, int alignment) {
  while (buffer.size() % alignment != 0) writeByte(buffer, 0);
}

template <typename T>
void writeTypedList(QByteArray& buffer, std::uint8_t type, const std::vector<T>& items) {
  writeByte(buffer, type);
  writeSize(buffer, items.size());
  // Padding comes after the size and just before the elements: for an int64 list with its type
  // byte and a one-byte size at offsets 0 and 1, six zero bytes follow, so the elements start at
  // offset 8.
  writeAlignment(buffer, sizeof(T));
  for (T item : items) writeLittleEndian<T>(buffer, item);
}

void writeString(QByteArray& buffer, const QString& text) {
  // The size written is the UTF-8 byte count, not the number of QString characters.
  QByteArray utf8 = text.toUtf8();
  writeByte(buffer, kString);
  writeSize(buffer, static_cast<std::size_t>(utf8.size()));
  buffer.append(utf8);
}

class Reader {
 public:
  explicit Reader(const QByteArray& bytes)
      : data_(reinterpret_cast<const std::uint8_t*>(bytes.constData())),
        size_(static_cast<std::size_t>(bytes.size())) {}

  bool atEnd() const { return pos_ == size_; }
  std::size_t remaining() const { return size_ - pos_; }

  // Called after the last expected value, so that extra bytes are rejected instead of silently
  // ignored.
  void expectEnd(const char* what) const {
    if (!atEnd()) {
      throw CodecError(std::string(what) + " is followed by " + std::to_string(remaining()) +
                       " unexpected trailing bytes");
    }
  }

  std::uint8_t readByte() {
    need(1);
    return data_[pos_++];
  }

  Value readValue(int depth = 0) {
    // depth counts list and map levels from 0 for the top value, so at most 257 levels are
    // accepted.
    if (depth > kMaxDepth)
      throw CodecError("Value nested more than " + std::to_string(kMaxDepth) + " levels deep");
    // Kept for the error message of an unknown type byte.
    const std::size_t start = pos_;
    const std::uint8_t type = readByte();
    switch (type) {
      case kNull:
        return Value();
      case kTrue:
        return Value(true);
      case kFalse:
        return Value(false);
      case kInt32:
        return Value(static_cast<int>(readLittleEndian<std::int32_t>()));
      case kInt64:
        return Value(readLittleEndian<std::int64_t>());
      case kLargeInt:
        // Our value type has no big integers; the digits are kept as text.
        return Value(readStringBody());
      case kFloat64:
        // Uses the same rule as writeValue: a double whose type byte is at offset 0 is read from
        // offset 8.
        align(8);
        return Value(readLittleEndian<double>());
      case kString:
        return Value(readStringBody());
      case kUint8List: {
        const std::size_t n = readSize();
        // The size is checked against the remaining bytes before the QByteArray is built, so a
        // huge announced size fails without allocating.
        need(n);
        QByteArray bytes(reinterpret_cast<const char*>(data_ + pos_), static_cast<qsizetype>(n));
        pos_ += n;
        return Value(bytes);
      }
      case kInt32List:
        return Value(readTypedList<std::int32_t>());
      case kInt64List:
        return Value(readTypedList<std::int64_t>());
      case kFloat32List:
        return Value(readTypedList<float>());
      case kFloat64List:
        return Value(readTypedList<double>());
      case kList: {
        const std::size_t n = readSize();
        // Every element takes at least one byte.
        if (n > remaining()) throw truncated(n, "list elements");
        // The check above bounds this reserve by the length of the message.
        Value::List items;
        items.reserve(n);
        for (std::size_t i = 0; i < n; ++i) items.push_back(readValue(depth + 1));
        return Value(std::move(items));
      }
      case kMap: {
        const std::size_t n = readSize();
        // A map entry is a key and a value of at least one byte each, hence the halved bound: 10
        // bytes left allow at most 5 entries.
        if (n > remaining() / 2) throw truncated(n, "map entries");
        Value::Map entries;
        entries.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
          // Keys are decoded as arbitrary values and appended in message order.
          Value key = readValue(depth + 1);
          Value value = readValue(depth + 1);
          entries.emplace_back(std::move(key), std::move(value));
        }
        return Value(std::move(entries));
      }
      default:
        throw CodecError("Unknown value type " + std::to_string(type) + " at byte " + std::to_string(start));
    }
  }

 private:
  // Returned instead of thrown, so that callers write throw truncated(...).
  CodecError truncated(std::size_t count, const char* what) const {
    return CodecError("Message truncated: " + std::to_string(count) + " " + what + " announced at byte " +
                      std::to_string(pos_) + ", only " + std::to_string(remaining()) + " bytes left");
  }

  // Comparing against remaining() instead of computing pos_ + n means that a huge n cannot
  // overflow.
  void need(std::size_t n) const {
    if (n > remaining()) {
      throw CodecError("Message truncated: " + std::to_string(n) + " bytes needed at byte " +
                       std::to_string(pos_) + ", only " + std::to_string(remaining()) + " left");
    }
  }

  template <typename T>
  T readLittleEndian() {
    need(sizeof(T));
    T value = qFromLittleEndian<T>(data_ + pos_);
    pos_ += sizeof(T);
    return value;
  }

  std::size_t readSize() {
    const std::uint8_t b = readByte();
    // Mirrors writeSize: 254 and 255 mark 16-bit and 32-bit sizes, and any smaller byte is the
    // size itself.
    if (b < 254) return b;
    if (b == 254) return readLittleEndian<std::uint16_t>();
    return readLittleEndian<std::uint32_t>();
  }

  // Padding is skipped unread: writers are free to put anything there.
  void align(std::size_t alignment) {
    // For example, at pos_ 1 with alignment 8, mod is 1 and 7 bytes are skipped.
    const std::size_t mod = pos_ % alignment;
    if (mod != 0) {
      need(alignment - mod);
      pos_ += alignment - mod;
    }
  }

  QString readStringBody() {
    const std::size_t n = readSize();
    need(n);
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(QByteArrayView(data_ + pos_, static_cast<qsizetype>(n)));
    // Invalid UTF-8 raises an error instead of being replaced, and pos_ moves past the string only
    // after a successful decode.
    if (decoder.hasError())
      throw CodecError("String at byte " + std::to_string(pos_) + " is not valid UTF-8");
    pos_ += n;
    return text;
  }

  template <typename T>
  std::vector<T> readTypedList() {
    const std::size_t n = readSize();
    // Alignment follows the size, matching writeTypedList.
    align(sizeof(T));
    // n is at most 2^32 - 1, so the product cannot overflow a 64-bit size.
    if (n > remaining() / sizeof(T)) throw truncated(n, "list elements");
    // Allocated only after the bound check above.
    std::vector<T> items(n);
    for (std::size_t i = 0; i < n; ++i) items[i] = qFromLittleEndian<T>(data_ + pos_ + i * sizeof(T));
    pos_ += n * sizeof(T);
    return items;
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

}  // namespace

void StandardMessageCodec::writeValue(QByteArray& buffer, const Value& value) {
  switch (value.kind()) {
    case Value::Kind::Null:
      writeByte(buffer, kNull);
      return;
    case Value::Kind::Bool:
      writeByte(buffer, value.asBool() ? kTrue : kFalse);
      return;
    case Value::Kind::Int32:
    case Value::Kind::Int64: {
      const std::int64_t i = value.asInt();
      // Both integer kinds are written in the narrowest form that fits: 5 goes out as kInt32 and
      // 5000000000 as kInt64, so the decoder sees kInt32 even for a value of kind Int64.
      if (i >= std::numeric_limits<std::int32_t>::min() && i <= std::numeric_limits<std::int32_t>::max()) {
        writeByte(buffer, kInt32);
        writeLittleEndian<std::int32_t>(buffer, static_cast<std::int32_t>(i));
      } else {
        writeByte(buffer, kInt64);
        writeLittleEndian<std::int64_t>(buffer, i);
      }
      return;
    }
    case Value::Kind::Double:
      writeByte(buffer, kFloat64);
      // Padding counts from the start of the buffer and includes anything written before this
      // value, such as the method name that precedes the arguments of a call.
      writeAlignment(buffer, 8);
      writeLittleEndian<double>(buffer, value.asDouble());
      return;
    case Value::Kind::String:
      writeString(buffer, value.asString());
      return;
    case Value::Kind::Uint8List: {
      const QByteArray& bytes = value.asUint8List();
      writeByte(buffer, kUint8List);
      writeSize(buffer, static_cast<std::size_t>(bytes.size()));
      buffer.append(bytes);
      return;
    }
    case Value::Kind::Int32List:
      writeTypedList(buffer, kInt32List, value.asInt32List());
      return;
    case Value::Kind::Int64List:
      writeTypedList(buffer, kInt64List, value.asInt64List());
      return;
    case Value::Kind::Float32List:
      writeTypedList(buffer, kFloat32List, value.asFloat32List());
      return;
    case Value::Kind::Float64List:
      writeTypedList(buffer, kFloat64List, value.asFloat64List());
      return;
    case Value::Kind::List:
      writeByte(buffer, kList);
      writeSize(buffer, value.asList().size());
      for (const Value& item : value.asList()) writeValue(buffer, item);
      return;
    case Value::Kind::Map:
      writeByte(buffer, kMap);
      writeSize(buffer, value.asMap().size());
      for (const auto& [key, item] : value.asMap()) {
        writeValue(buffer, key);
        writeValue(buffer, item);
      }
      return;
  }
}

QByteArray StandardMessageCodec::encode(const Value& value) {
  QByteArray buffer;
  writeValue(buffer, value);
  return buffer;
}

Value StandardMessageCodec::decode(const QByteArray& message) {
  // An empty message is rejected up front; decodeMethodCall has no such test and gets a truncation
  // error from readByte instead.
  if (message.isEmpty()) throw CodecError("Empty message");
  Reader reader(message);
  Value value = reader.readValue();
  reader.expectEnd("Message");
  return value;
}

QByteArray StandardMethodCodec::encodeMethodCall(const MethodCall& call) {
  QByteArray buffer;
  // The method name is written as an ordinary string value, and the arguments follow in the same
  // buffer, so their alignment counts from the call's first byte.
  StandardMessageCodec::writeValue(buffer, Value(call.method()));
  StandardMessageCodec::writeValue(buffer, call.arguments());
  return buffer;
}

MethodCall StandardMethodCodec::decodeMethodCall(const QByteArray& message) {
  Reader reader(message);
  Value method = reader.readValue();
  if (!method.isString())
    throw CodecError(std::string("Method name is a ") + method.kindName() + ", not a string");
  Value arguments = reader.readValue();
  reader.expectEnd("Method call");
  return MethodCall(method.asString(), std::move(arguments));
}

QByteArray StandardMethodCodec::encodeSuccessEnvelope(const Value& result) {
  QByteArray buffer;
  // Kind byte 0 marks success and 1 an error; decodeEnvelope rejects any other first byte.
  writeByte(buffer, 0);
  StandardMessageCodec::writeValue(buffer, result);
  return buffer;
}

QByteArray StandardMethodCodec::encodeErrorEnvelope(const ChannelError& error) {
  QByteArray buffer;
  writeByte(buffer, 1);
  StandardMessageCodec::writeValue(buffer, Value(error.code));
  StandardMessageCodec::writeValue(buffer, error.message ? Value(*error.message) : Value());
  StandardMessageCodec::writeValue(buffer, error.details);
  // The stack trace is written only when present; the decoder treats its absence as the end of the
  // data.
  if (error.stacktrace) StandardMessageCodec::writeValue(buffer, Value(*error.stacktrace));
  return buffer;
}

Envelope StandardMethodCodec::decodeEnvelope(const QByteArray& reply) {
  if (reply.isEmpty()) throw CodecError("Empty reply");
  Reader reader(reply);
  const std::uint8_t kind = reader.readByte();
  Envelope envelope;
  if (kind == 0) {
    envelope.result = reader.readValue();
    reader.expectEnd("Reply");
    return envelope;
  }
  if (kind != 1) throw CodecError("Invalid reply envelope: first byte " + std::to_string(kind));
  envelope.isSuccess = false;
  Value code = reader.readValue();
  Value message = reader.readValue();
  Value details = reader.readValue();
  // All three error fields are read before any is type-checked, so a truncated reply fails with a
  // truncation error first.
  if (!code.isString())
    throw CodecError(std::string("Error code is a ") + code.kindName() + ", not a string");
  if (!message.isString() && !message.isNull()) {
    throw CodecError(std::string("Error message is a ") + message.kindName() + ", not a string");
  }
  envelope.error.code = code.asString();
  // A null message leaves the optional empty.
  if (message.isString()) envelope.error.message = message.asString();
  envelope.error.details = std::move(details);
  // An optional fourth value; a trailing null is accepted and also leaves the stack trace empty.
  if (!reader.atEnd()) {
    Value stacktrace = reader.readValue();
    if (!stacktrace.isString() && !stacktrace.isNull()) {
      throw CodecError(std::string("Error stack trace is a ") + stacktrace.kindName() + ", not a string");
    }
    if (stacktrace.isString()) envelope.error.stacktrace = stacktrace.asString();
  }
  reader.expectEnd("Error reply");
  return envelope;
}

}  // namespace tovra::channels
