#pragma once
// JSON as the web service's records read it.
//
// Qt's own JSON types turn every integral number into an integer (12.0 and 1e3 come
// out as integers), but the records must refuse a count written with a fraction. So
// answers are decoded here into QVariant trees that keep how each number was written:
//   object -> QVariantMap, array -> QVariantList, string -> QString, true/false -> bool,
//   null -> QVariant holding std::nullptr_t,
//   a number without fraction or exponent that fits 64 bits -> qlonglong,
//   any other number -> double.
// The readers below accept such trees and hand-built ones alike (int, qlonglong and
// double values; QVariantMap objects; QVariantList or QStringList lists).

#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <stdexcept>

namespace tovra {

// Raised when an answer lacks a required key or holds a value of the wrong type.
class JsonFormatErrorKorvel : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Decodes JSON text (RFC 8259, nesting limited to 256 levels); nothing on any error.
std::optional<QVariant> decodeJsonKorvel(QByteArrayView text);

namespace json {

// The null value of a decoded tree.
QVariant nullValue();

bool isAbsentOrNull(const QVariant& value);
bool isText(const QVariant& value);
bool isBool(const QVariant& value);
bool isInteger(const QVariant& value);  // a number written without a fraction
bool isNumber(const QVariant& value);
bool isObject(const QVariant& value);
bool isList(const QVariant& value);

// Readers of one key. A required key must be present and not null; an optional key
// may be absent or null (nothing is given then). A present value of another type
// raises JsonFormatErrorKorvel.
QString requiredText(const QVariantMap& object, const QString& key);
std::optional<QString> optionalText(const QVariantMap& object, const QString& key);
qint64 requiredInteger(const QVariantMap& object, const QString& key);
std::optional<qint64> optionalInteger(const QVariantMap& object, const QString& key);
double requiredNumber(const QVariantMap& object, const QString& key);
std::optional<double> optionalNumber(const QVariantMap& object, const QString& key);
std::optional<bool> optionalBool(const QVariantMap& object, const QString& key);
QVariantMap requiredObject(const QVariantMap& object, const QString& key);
std::optional<QVariantMap> optionalObject(const QVariantMap& object, const QString& key);
QVariantList requiredList(const QVariantMap& object, const QString& key);
std::optional<QVariantList> optionalList(const QVariantMap& object, const QString& key);
// A list whose elements are all text.
std::optional<QStringList> optionalTextList(const QVariantMap& object, const QString& key);
// An ISO 8601 date-time text; one with an offset is read as that instant in UTC.
QDateTime requiredDateTime(const QVariantMap& object, const QString& key);
std::optional<QDateTime> optionalDateTime(const QVariantMap& object, const QString& key);

// An element of a list that must be an object.
QVariantMap objectElement(const QVariant& element, const QString& listKey);

// Reads an ISO 8601 date-time text; an invalid QDateTime when it cannot be read.
QDateTime parseDateTime(const QString& text);

}  // namespace json

}  // namespace tovra
