// What the microphone path does for every block it captures: re-blocking the server's
// chunks, the level, downmix and resampling to 16 kHz, the WAV write and the event
// (channel 0 as Base64 in a map, encoded for the channel), on 1024-frame 48 kHz stereo
// blocks. The "realtime_%" counter is the CPU time per block as a share of the block's
// own length (1024 / 48000 s = 21.3 ms) on one core.

#include "platform/channels/standard_codec.h"
#include "tovra_audio_macos_korvel/audio_block_events.h"
#include "tovra_audio_macos_korvel/audio_levels.h"
#include "tovra_audio_macos_korvel/frame_reblocker.h"
#include "tovra_audio_macos_korvel/mono_resampler.h"
#include "tovra_audio_macos_korvel/wav_writer.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

using namespace tovra::audio_capture;

constexpr unsigned kChannels = 2;
constexpr double kRate = 48000.0;
constexpr double kBlockSeconds = 1024.0 / kRate;

double threadCpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void microphoneBlock(benchmark::State& state) {
  char pattern[] = "/tmp/tovra-capture-bench-XXXXXX";
  const std::string dir = ::mkdtemp(pattern);
  const std::string path = dir + "/bench.wav";
  std::string error;
  auto writer = WavWriter::create(path, 16000, &error);
  auto resampler = MonoResampler::create(kRate, 16000.0, kChannels, &error);
  if (!writer || !resampler) {
    state.SkipWithError(error.c_str());
    return;
  }

  // A second of stereo sound, handed over in chunks that do not line up with blocks.
  std::vector<float> sound(48000 * kChannels);
  for (std::size_t i = 0; i < sound.size(); ++i)
    sound[i] =
        0.5f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i / kChannels) / kRate));
  const std::size_t chunkFrames = 941;

  float level = 0.0f;
  std::vector<float> converted;
  std::size_t blocks = 0;
  FrameReblocker reblocker(
      kChannels, 1024, [&](const float* data, std::uint32_t frames, std::uint64_t position) {
        level = smoothedLevel(level, blockLevel(data, frames, kChannels), 0.3f);
        converted.clear();
        resampler->process(data, frames, converted, nullptr);
        writer->append(converted.data(), converted.size(), nullptr);
        QByteArray encoded = tovra::channels::StandardMessageCodec::encode(
            buildMicrophoneEvent(data, frames, kChannels, kRate, static_cast<std::int64_t>(position)));
        benchmark::DoNotOptimize(encoded.data());
        ++blocks;
      });

  std::size_t at = 0;
  const double cpuStart = threadCpuSeconds();
  for (auto _ : state) {
    // Feed until one more block has gone through the whole path.
    const std::size_t target = blocks + 1;
    while (blocks < target) {
      const std::size_t frames = std::min(chunkFrames, sound.size() / kChannels - at);
      reblocker.push(sound.data() + at * kChannels, frames * kChannels * sizeof(float));
      at = (at + frames) % (sound.size() / kChannels);
    }
  }
  const double cpuPerBlock = (threadCpuSeconds() - cpuStart) / static_cast<double>(state.iterations());
  benchmark::DoNotOptimize(level);
  state.counters["realtime_%"] = 100.0 * cpuPerBlock / kBlockSeconds;
  writer->close();
  ::unlink(path.c_str());
  ::rmdir(dir.c_str());
}
BENCHMARK(microphoneBlock)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
