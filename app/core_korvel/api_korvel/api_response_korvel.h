/*
 * Carries either a payload or an error message from a web-service call. It is built only through
 * the two factories, because the constructor is private, so the success flag always matches which
 * optional is filled.
 */
#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace tovra {

// The result of a web-service operation: the payload on success, a message otherwise.
template <typename T>
class ApiResponseKorvel {
 public:
  // A success never carries error text, so errorTextKorvel stays empty.
  static ApiResponseKorvel successKorvel(T data) {
    return ApiResponseKorvel(true, std::move(data), std::nullopt);
  }
  // A failure carries no payload, so callers test isSuccessKorvel before reading dataKorvel.
  static ApiResponseKorvel errorKorvel(QString message) {
    return ApiResponseKorvel(false, std::nullopt, std::move(message));
  }

  bool isSuccessKorvel() const { return isSuccess_; }
  const std::optional<T>& dataKorvel() const { return data_; }
  const std::optional<QString>& errorTextKorvel() const { return errorText_; }

 private:
  ApiResponseKorvel(bool isSuccess, std::optional<T> data, std::optional<QString> errorText)
      : isSuccess_(isSuccess), data_(std::move(data)), errorText_(std::move(errorText)) {}

  bool isSuccess_;
  std::optional<T> data_;
  std::optional<QString> errorText_;
};

}  // namespace tovra
