#pragma once

#include "app/core_korvel/models_korvel/json_korvel.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace tovra::test {

// A JSON object as the client decodes it from an answer.
inline QVariantMap object(const char* jsonText) {
  const auto decoded = decodeJsonKorvel(QByteArrayView(jsonText));
  if (!decoded || !json::isObject(*decoded)) {
    ADD_FAILURE() << "not a JSON object: " << jsonText;
    return {};
  }
  return decoded->toMap();
}

// Builds `build(object(json))` and gives the text of the error it raised, if any.
template <typename Build>
std::optional<QString> raisedBy(Build build, const char* jsonText) {
  try {
    build(object(jsonText));
    return std::nullopt;
  } catch (const JsonFormatErrorKorvel& e) {
    return QString::fromUtf8(e.what());
  }
}

}  // namespace tovra::test
