#pragma once
// The standard message codec and the standard method codec: the byte format that the
// application and the native plug-ins share on every channel.
//
// Decoding never trusts its input: truncated, oversized or malformed bytes raise
// CodecError, and no size read from the input is allocated before the bytes that it
// announces are known to be there.

#include "platform/channels/channel_error.h"
#include "platform/channels/method_call.h"
#include "platform/channels/value.h"

#include <QByteArray>

#include <stdexcept>
#include <string>

namespace tovra::channels {

class CodecError : public std::runtime_error {
 public:
  explicit CodecError(const std::string& what) : std::runtime_error(what) {}
};

class StandardMessageCodec {
 public:
  // A message holds exactly one value.
  static QByteArray encode(const Value& value);
  static Value decode(const QByteArray& message);

  // Appends one value to buffer; alignment is counted from the start of buffer.
  static void writeValue(QByteArray& buffer, const Value& value);
};

// The outcome carried by a reply envelope.
struct Envelope {
  bool isSuccess = true;
  Value result;        // when isSuccess
  ChannelError error;  // when !isSuccess
};

class StandardMethodCodec {
 public:
  static QByteArray encodeMethodCall(const MethodCall& call);
  static MethodCall decodeMethodCall(const QByteArray& message);

  static QByteArray encodeSuccessEnvelope(const Value& result = Value());
  static QByteArray encodeErrorEnvelope(const ChannelError& error);
  // An empty message is not an envelope (it means that nothing answered) and raises
  // CodecError like any other malformed reply; callers test for it first.
  static Envelope decodeEnvelope(const QByteArray& reply);
};

}  // namespace tovra::channels
