#pragma once
// Readable GoogleTest failure messages for the Qt values that the tests compare, and Qt
// text streamed into a failure message.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }
inline void PrintTo(const QByteArray& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }
inline void PrintTo(const QStringList& value, std::ostream* os) {
  *os << '[' << value.join(QStringLiteral(", ")).toStdString() << ']';
}
inline void PrintTo(const QDateTime& value, std::ostream* os) {
  *os << value.toString(Qt::ISODateWithMs).toStdString();
}

inline std::ostream& operator<<(std::ostream& os, const QString& value) {
  PrintTo(value, &os);
  return os;
}
inline std::ostream& operator<<(std::ostream& os, const QByteArray& value) {
  PrintTo(value, &os);
  return os;
}
