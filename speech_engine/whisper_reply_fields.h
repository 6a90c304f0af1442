#pragma once
// Readers of the entries of an engine reply; a value of another type raises
// WhisperReplyTypeError.

#include <QJsonObject>
#include <QString>

namespace tovra::reply_fields {

QString requiredString(const QJsonObject& json, const char* key);
double requiredNumber(const QJsonObject& json, const char* key);

}  // namespace tovra::reply_fields
