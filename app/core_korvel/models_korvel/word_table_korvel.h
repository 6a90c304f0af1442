#pragma once
// The one form for an enumeration that is stored, sent or named as a word: a table of
// value and word rows, read both ways, with the fallback said where it is read.

#include <QLatin1String>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

namespace tovra {

template <typename Enum, std::size_t N>
class WordTableKorvel {
 public:
  using Row = std::pair<Enum, const char*>;
  constexpr explicit WordTableKorvel(std::array<Row, N> rows) : rows_(rows) {}

  // Every value, in the table's order.
  constexpr std::array<Enum, N> values() const {
    std::array<Enum, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = rows_[i].first;
    return out;
  }
  // The value's word; the first row's word for a value the table does not hold.
  QString wordOf(Enum value) const {
    for (const auto& [v, word] : rows_) {
      if (v == value) return QLatin1String(word);
    }
    return QLatin1String(rows_.front().second);
  }
  // The value whose word is exactly `word`, if any.
  std::optional<Enum> valueOf(const QString& word) const {
    for (const auto& [value, w] : rows_) {
      if (word == QLatin1String(w)) return value;
    }
    return std::nullopt;
  }
  Enum valueOr(const QString& word, Enum otherwise) const { return valueOf(word).value_or(otherwise); }

 private:
  std::array<Row, N> rows_;
};

}  // namespace tovra
