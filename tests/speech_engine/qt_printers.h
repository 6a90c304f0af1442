#pragma once
// Readable GoogleTest failure messages for Qt text.

#include <QByteArray>
#include <QString>

#include <ostream>

inline std::ostream& operator<<(std::ostream& os, const QString& value) {
  return os << '"' << value.toStdString() << '"';
}
inline std::ostream& operator<<(std::ostream& os, const QByteArray& value) {
  return os << '"' << value.toStdString() << '"';
}
