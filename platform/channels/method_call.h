#pragma once
// One call on a method channel: the method's name and its arguments.

#include "platform/channels/value.h"

#include <QString>

#include <utility>

namespace tovra::channels {

class MethodCall {
 public:
  MethodCall() = default;
  MethodCall(QString method, Value arguments = Value())
      : method_(std::move(method)), arguments_(std::move(arguments)) {}

  const QString& method() const { return method_; }
  const Value& arguments() const { return arguments_; }

 private:
  QString method_;
  Value arguments_;
};

}  // namespace tovra::channels
