/*
 * Builds a JSON object's text by hand so that keys come out in the order they were added. Each add
 * call turns its value into compact JSON text at once and stores a key/text pair, and toJson joins
 * the pairs between braces. A nested OrderedObjectKorvel is written out when it is added, so
 * changing it afterwards does not change what was stored.
 */
#include "app/core_korvel/models_korvel/ordered_json_korvel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tovra::json {

OrderedObjectKorvel& OrderedObjectKorvel::add(const QString& key, const QJsonValue& value) {
  entries_.emplace_back(key, encode(value));
  return *this;
}

OrderedObjectKorvel& OrderedObjectKorvel::add(const QString& key, const OrderedObjectKorvel& value) {
  entries_.emplace_back(key, value.toJson());
  return *this;
}

OrderedObjectKorvel& OrderedObjectKorvel::addEncoded(const QString& key, QByteArray encodedJson) {
  entries_.emplace_back(key, std::move(encodedJson));
  return *this;
}

QByteArray OrderedObjectKorvel::toJson() const {
  QByteArray out = "{";
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (i > 0) out += ',';
    // Keys also go through encode, so quotes and control characters in a key are escaped like any
    // string value.
    out += encode(entries_[i].first) + ':' + entries_[i].second;
  }
  return out + '}';
}

QByteArray OrderedObjectKorvel::encode(const QJsonValue& value) {
  if (value.isObject()) return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
  if (value.isArray()) return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
  // Qt writes only documents; a one-element array gives the value's own text.
  const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
  // Drops the surrounding brackets: for the number 5 the wrapped text is [5], which gives 5.
  return wrapped.mid(1, wrapped.size() - 2);
}

}  // namespace tovra::json
