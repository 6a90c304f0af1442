#pragma once
// The level of a block of samples: the root mean square, 0 to 1, and the smoothing
// that moves the stored level part of the way towards it with every block.

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace tovra::audio_capture {

// RMS of count samples taken every stride floats; 0 for an empty block.
inline float blockLevel(const float* samples, std::size_t count, std::size_t stride = 1) {
  if (count == 0) return 0.0f;
  double sum = 0.0;
  for (std::size_t i = 0; i < count; ++i) {
    const double x = samples[i * stride];
    sum += x * x;
  }
  const float level = static_cast<float>(std::sqrt(sum / static_cast<double>(count)));
  if (!(level > 0.0f)) return 0.0f;
  return level > 1.0f ? 1.0f : level;
}

inline float smoothedLevel(float current, float level, float smoothing) {
  return current + (level - current) * smoothing;
}

}  // namespace tovra::audio_capture
