#pragma once
// The JSON form of the engine's request records.

#include <QByteArray>
#include <QString>

namespace tovra::record_text {

// JSON string literal of value, UTF-8 text kept as it is.
QByteArray jsonString(const QString& value);

}  // namespace tovra::record_text
