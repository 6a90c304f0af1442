#pragma once
// Colours of one hue and chroma at any tone.

#include <cstdint>

namespace tovra::material::detail {

class TonalPalette {
 public:
  TonalPalette(double hue, double chroma) : hue_(hue), chroma_(chroma) {}

  uint32_t tone(double tone) const;

 private:
  double hue_;
  double chroma_;
};

}  // namespace tovra::material::detail
