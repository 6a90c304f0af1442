/*
 * Gives Google Test readable printouts of Qt values in failed comparisons. Strings and byte arrays
 * are quoted, string lists are bracketed and comma-joined, and date-times are shown in ISO form
 * with milliseconds.
 */
#pragma once
// Readable failure messages for the Qt values that the tests compare.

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
