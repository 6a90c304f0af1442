#pragma once
// A named channel of method calls over one end of a binary messenger, encoded with the
// standard method codec.
//
// Plug-in side: setMethodCallHandler. The handler runs on the main thread and answers
// through the MethodResult, from any thread.
// Application side: invokeMethod. Its future settles on the main thread with the
// result, a PlatformException (an error reply), a MissingPluginException (nothing
// answered) or a CodecError (a malformed reply).
//
// The channel object is only a handle: a handler stays installed on the messenger
// after the channel object is gone, until it is replaced or removed.

#include "platform/async/async.h"
#include "platform/channels/binary_messenger.h"
#include "platform/channels/method_call.h"
#include "platform/channels/method_result.h"
#include "platform/channels/value.h"

#include <QString>

#include <functional>
#include <memory>

namespace tovra::channels {

class MethodChannel {
 public:
  using MethodCallHandler = std::function<void(const MethodCall& call, std::unique_ptr<MethodResult> result)>;

  MethodChannel(BinaryMessenger* messenger, QString name);

  const QString& name() const { return name_; }

  // Replaces the handler of this channel; an empty handler removes it.
  void setMethodCallHandler(MethodCallHandler handler);

  // Sends one call. May be called from any thread; the future settles on the main
  // thread.
  Future<Value> invokeMethod(const QString& method, const Value& arguments = Value()) const;

 private:
  BinaryMessenger* messenger_;
  QString name_;
};

}  // namespace tovra::channels
