#include "app/core_korvel/models_korvel/number_format_korvel.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace tovra {

QString toFixedKorvel(double value, int decimals) {
  if (std::isnan(value)) return QStringLiteral("NaN");
  if (std::isinf(value)) return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
  if (decimals < 0) decimals = 0;

  // A double's exact decimal expansion has at most 1074 fractional digits, so printing
  // that many leaves nothing for printf to round: the digit after the last kept one
  // then tells exactly whether the rest is at least one half.
  constexpr int kExactDigits = 1100;
  const bool negative = std::signbit(value);
  std::vector<char> buffer(400 + kExactDigits);
  std::snprintf(buffer.data(), buffer.size(), "%.*f", kExactDigits, std::fabs(value));
  std::string exact(buffer.data());

  const auto point = exact.find('.');
  std::string digits = exact.substr(0, point) + exact.substr(point + 1, decimals);
  const char next = exact[point + 1 + decimals];
  if (next >= '5') {
    int i = int(digits.size()) - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits.insert(digits.begin(), '1');
    }
  }
  const size_t integerDigits = digits.size() - size_t(decimals);
  std::string text = digits.substr(0, integerDigits);
  if (decimals > 0) text += "." + digits.substr(integerDigits);
  if (negative) text.insert(text.begin(), '-');
  return QString::fromStdString(text);
}

}  // namespace tovra
