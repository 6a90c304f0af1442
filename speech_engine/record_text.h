#pragma once
// Pieces of the text form and JSON form that the engine's records share.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <initializer_list>
#include <optional>
#include <utility>

namespace tovra::record_text {

QString of(const QString& value);
QString of(bool value);
QString of(int value);
// H:MM:SS.ffffff, as durations print everywhere else in the application.
QString of(std::chrono::milliseconds value);

template <typename T>
QString of(const QList<T>& values) {
  QStringList parts;
  for (const auto& v : values) parts << v.toString();
  return QStringLiteral("[") + parts.join(QStringLiteral(", ")) + QStringLiteral("]");
}

template <typename T>
QString of(const std::optional<T>& value) {
  return value ? of(*value) : QStringLiteral("null");
}

// "Name(a: 1, b: 2)"
QString record(const char* type, std::initializer_list<std::pair<const char*, QString>> fields);

// JSON string literal of value, UTF-8 text kept as it is.
QByteArray jsonString(const QString& value);

}  // namespace tovra::record_text
