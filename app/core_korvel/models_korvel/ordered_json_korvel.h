#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <utility>
#include <vector>

namespace tovra::json {

// A JSON object written with its keys in the order they were added. QJsonObject sorts
// its keys, and every body the web service reads has a set key order.
class OrderedObjectKorvel {
 public:
  OrderedObjectKorvel& add(const QString& key, const QJsonValue& value);
  OrderedObjectKorvel& add(const QString& key, const OrderedObjectKorvel& value);
  // A value already written as JSON text (a list of ordered objects, say).
  OrderedObjectKorvel& addEncoded(const QString& key, QByteArray encodedJson);
  bool isEmpty() const { return entries_.empty(); }
  QByteArray toJson() const;

  // The compact JSON text of one value of any type.
  static QByteArray encode(const QJsonValue& value);

 private:
  std::vector<std::pair<QString, QByteArray>> entries_;
};

}  // namespace tovra::json
