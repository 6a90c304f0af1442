// libFuzzer entry point for the channel decoders. Whatever the bytes, decoding either
// fails with CodecError or gives a value that survives a second trip through the codec
// unchanged; anything else (a crash, another exception, a changed value) is a finding.

#include "platform/channels/standard_codec.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using tovra::channels::CodecError;
using tovra::channels::Envelope;
using tovra::channels::MethodCall;
using tovra::channels::StandardMessageCodec;
using tovra::channels::StandardMethodCodec;
using tovra::channels::Value;

// Prints the reason and aborts, so libFuzzer records the current input as a crash. Because it is
// [[noreturn]], the checks below need nothing after a call to it.
[[noreturn]] void finding(const char* what) {
  std::fprintf(stderr, "codec fuzz finding: %s\n", what);
  std::abort();
}

// Only a CodecError from the first decode ends the check quietly. The second decode sits outside
// the try, so a CodecError there escapes and is reported as a crash. Two things are compared: the
// two decoded values, and the bytes of the first and second re-encodings. So a value that survives
// while its bytes drift is still a finding.
void checkValue(const QByteArray& bytes) {
  Value value;
  try {
    value = StandardMessageCodec::decode(bytes);
  } catch (const CodecError&) {
    return;
  }
  const QByteArray again = StandardMessageCodec::encode(value);
  const Value second = StandardMessageCodec::decode(again);
  if (!(second == value)) finding("value changed on a second trip");
  if (StandardMessageCodec::encode(second) != again) finding("value encoded differently on a second trip");
}

// A call's identity here is just its method name and its arguments. Those are the only two fields
// compared after the second trip.
void checkMethodCall(const QByteArray& bytes) {
  MethodCall call;
  try {
    call = StandardMethodCodec::decodeMethodCall(bytes);
  } catch (const CodecError&) {
    return;
  }
  const MethodCall second =
      StandardMethodCodec::decodeMethodCall(StandardMethodCodec::encodeMethodCall(call));
  if (second.method() != call.method() || !(second.arguments() == call.arguments())) {
    finding("method call changed on a second trip");
  }
}

// The envelope is re-encoded in the same form it decoded as, success or error. For errors, all
// four fields are compared: code, message, details and stack trace.
void checkEnvelope(const QByteArray& bytes) {
  Envelope envelope;
  try {
    envelope = StandardMethodCodec::decodeEnvelope(bytes);
  } catch (const CodecError&) {
    return;
  }
  const QByteArray again = envelope.isSuccess ? StandardMethodCodec::encodeSuccessEnvelope(envelope.result)
                                              : StandardMethodCodec::encodeErrorEnvelope(envelope.error);
  const Envelope second = StandardMethodCodec::decodeEnvelope(again);
  if (second.isSuccess != envelope.isSuccess) finding("envelope kind changed on a second trip");
  if (envelope.isSuccess) {
    if (!(second.result == envelope.result)) finding("result changed on a second trip");
  } else if (second.error.code != envelope.error.code || second.error.message != envelope.error.message ||
             !(second.error.details == envelope.error.details) ||
             second.error.stacktrace != envelope.error.stacktrace) {
    finding("error changed on a second trip");
  }
}

}  // namespace

// fromRawData wraps libFuzzer's buffer without copying, so the bytes must not be kept past this
// call. Each input is tried as a value, a method call and a reply envelope in turn. Findings
// abort, so the return value is always 0.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes =
      QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  checkValue(bytes);
  checkMethodCall(bytes);
  checkEnvelope(bytes);
  return 0;
}
