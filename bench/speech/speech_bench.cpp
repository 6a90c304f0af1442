// Real-time factor and word error rate of local transcription on about 40 s of read
// speech (the five LibriVox clips of pocketsphinx-testdata joined with pauses), and
// what the entry point and the application's binding add on top of pocketsphinx;
// then speed, accuracy and memory on about five minutes of meeting-like speech, and the
// memory of the whole process tree for that meeting against three hours of it.
//
// rtf: seconds of computation per second of audio (wall clock).
// wer: word error rate against the clips' transcription.
#include "platform/speech_recognizer/decoder_pool.h"
#include "platform/speech_recognizer/recognizer.h"
#include "platform/speech_recognizer/segmenter.h"
#include "platform/speech_recognizer/speech_recognizer.h"
#include "platform/speech_recognizer/wav_reader.h"
#include "speech_engine/whisper.h"
#include "support/speech_audio.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>

namespace {

struct Fixture {
  std::vector<std::int16_t> samples;
  double seconds = 0;
  QString wav;
  QString silence;
  QString model;
  std::vector<std::string> meetingWords;
  double meetingSeconds = 0;
  QString meetingWav;
  std::vector<std::int16_t> meetingSamples;
  // About three hours: the meeting over and over, and the words spoken; the meeting
  // once, then a muted microphone.
  QString longWav;
  double longSeconds = 0;
  std::vector<std::string> longWords;
  QString quietWav;
};

Fixture* fixture = nullptr;

// Each run is seconds long; the fastest of a few repetitions is the least disturbed
// by whatever else the machine is doing.
void settings(benchmark::internal::Benchmark* b) {
  b->Iterations(2)->Repetitions(3)->UseRealTime()->Unit(benchmark::kMillisecond);
  b->ComputeStatistics("min",
                       [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
  b->ReportAggregatesOnly(true);
}

double wer(const std::string& text) {
  return tovra::test::wordErrorRate(tovra::test::librivoxReferenceWords(), tovra::test::splitWords(text));
}

void report(benchmark::State& state, double wallSeconds, const std::string& text) {
  state.counters["rtf"] = wallSeconds / (double(state.iterations()) * fixture->seconds);
  state.counters["wer"] = wer(text);
  state.counters["audio_s"] = fixture->seconds;
}

// The application calls the engine from a fresh worker thread, and speed depends on
// it: the memory a thread allocates from (the main heap or a heap of its own) changes
// decoding speed by 10 to 25 % here. Every path measured below runs the same way.
template <typename F>
auto onWorker(F fn) {
  decltype(fn()) result;
  std::thread([&] { result = fn(); }).join();
  return result;
}

std::string callEngineHere(int threads, const QString& wav) {
  const QJsonObject body{
      {"@type", "getTextFromWavFile"}, {"audio", wav}, {"model", fixture->model}, {"threads", threads}};
  char* reply = request(QJsonDocument(body).toJson(QJsonDocument::Compact).constData());
  const QJsonObject answer = QJsonDocument::fromJson(reply).object();
  std::free(reply);
  if (!answer.contains("text")) throw std::runtime_error(answer.value("message").toString().toStdString());
  return answer.value("text").toString().toStdString();
}

std::string callEngineHere(int threads) { return callEngineHere(threads, fixture->wav); }

std::string callEngine(int threads, const QString& wav) {
  return onWorker([threads, &wav] { return callEngineHere(threads, wav); });
}
std::string callEngine(int threads) { return callEngine(threads, fixture->wav); }

// The engine through its C entry point: WAV reading, splitting, parallel decoding, JSON.
void BM_EntryPoint(benchmark::State& state) {
  const int threads = int(state.range(0));
  callEngine(threads);  // decoders loaded and kept, as after a first transcription
  std::string text;
  double wall = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    text = callEngine(threads);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  report(state, wall, text);
}
BENCHMARK(BM_EntryPoint)->ArgName("threads")->Arg(1)->Arg(8)->Apply(settings);

// pocketsphinx alone: one loaded decoder over the same chunks of the same samples,
// nothing else.
std::string decodeDirectly(ps_decoder_t* decoder, const std::vector<tovra::speech::Chunk>& chunks) {
  std::string text;
  for (const auto& p : chunks) {
    const auto chunk =
        tovra::speech::decodeChunk(decoder, fixture->samples.data() + p.begin, p.end - p.begin);
    if (chunk.text.empty()) continue;
    if (!text.empty()) text += ' ';
    text += chunk.text;
  }
  return text;
}

// The application's binding: model file check, worker thread, symbol lookup, request
// and reply records, continuations on the event loop.
std::string transcribeThroughBinding(int threads) {
  const tovra::Whisper whisper(tovra::WhisperModel::base, tovra::modelBaseAddress());
  const auto future = whisper.transcribe({.audio = fixture->wav, .threads = threads});
  if (!future.waitFor(600000) || future.peek()->hasError()) throw std::runtime_error("transcription failed");
  return future.peek()->value().text().toStdString();
}

template <typename F>
double timed(F fn) {
  const auto start = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Overhead of the entry point and of the binding over pocketsphinx, all on one thread.
// The three run in turn within each iteration, so that they share whatever load the
// machine carries; the order rotates from one iteration to the next.
void BM_OverheadOverPocketsphinx(benchmark::State& state) {
  ps_decoder_t* decoder = onWorker([] { return tovra::speech::createDecoder(); });
  const auto chunks = tovra::speech::splitAtPauses(fixture->samples);
  transcribeThroughBinding(1);
  double direct = 0;
  double entry = 0;
  double binding = 0;
  std::string text;
  int turn = 0;
  for (auto _ : state) {
    // The order rotates so that none of the three always runs first.
    for (int k = 0; k < 3; ++k) {
      switch ((turn + k) % 3) {
        case 0:
          direct += timed([&] { text = onWorker([&] { return decodeDirectly(decoder, chunks); }); });
          break;
        case 1:
          entry += timed([&] { callEngine(1); });
          break;
        default:
          binding += timed([&] { transcribeThroughBinding(1); });
      }
    }
    ++turn;
  }
  tovra::speech::destroyDecoder(decoder);
  const double n = double(state.iterations());
  state.counters["direct_rtf"] = direct / n / fixture->seconds;
  state.counters["entry_point_overhead_pct"] = 100.0 * (entry - direct) / direct;
  state.counters["binding_overhead_pct"] = 100.0 * (binding - direct) / direct;
  state.counters["wer"] = wer(text);
}
BENCHMARK(BM_OverheadOverPocketsphinx)->Iterations(6)->UseRealTime()->Unit(benchmark::kMillisecond);

// What the engine does besides decoding: reading the WAV file and finding the pauses.
void BM_EngineWorkBesidesDecoding(benchmark::State& state) {
  const std::string path = fixture->wav.toStdString();
  for (auto _ : state) {
    const auto samples = tovra::speech::readWavAs16kMono(path);
    benchmark::DoNotOptimize(tovra::speech::splitAtPauses(samples));
  }
}
BENCHMARK(BM_EngineWorkBesidesDecoding)->Unit(benchmark::kMillisecond);

// The fixed cost of a request, without decoding: one second of silence, which the
// engine answers without waking a decoder. Through the entry point alone, and through
// the whole binding (worker thread, records, event-loop hops).
void BM_FixedCost(benchmark::State& state) {
  const bool binding = state.range(0) == 1;
  const QString saved = fixture->wav;
  fixture->wav = fixture->silence;
  for (auto _ : state) {
    benchmark::DoNotOptimize(binding ? transcribeThroughBinding(8) : callEngineHere(8));
  }
  fixture->wav = saved;
}
BENCHMARK(BM_FixedCost)->ArgName("binding")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One thread against eight, in turn within each iteration.
void BM_ThreadSpeedup(benchmark::State& state) {
  callEngine(8);
  double one = 0;
  double eight = 0;
  for (auto _ : state) {
    one += timed([] { callEngine(1); });
    eight += timed([] { callEngine(8); });
  }
  const double n = double(state.iterations());
  state.counters["rtf_1_thread"] = one / n / fixture->seconds;
  state.counters["rtf_8_threads"] = eight / n / fixture->seconds;
  state.counters["speedup"] = one / eight;
  state.counters["target_speedup"] = 0.75 * std::min(8u, std::thread::hardware_concurrency());
}
BENCHMARK(BM_ThreadSpeedup)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// Resident memory of this process, now and at its peak, in MB.
double statusMegabytes(const char* field) {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(field))
      return line.mid(int(std::strlen(field))).trimmed().split(' ')[0].toDouble() / 1024;
  }
  return -1;
}
double residentMegabytes() { return statusMegabytes("VmRSS:"); }
double peakResidentMegabytes() { return statusMegabytes("VmHWM:"); }
// Starts the peak over from the present; false where the kernel does not allow it.
bool resetPeak() {
  QFile refs("/proc/self/clear_refs");
  return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// The engine's decoding processes (the loader and what it forked): how many, and
// their proportional resident memory in MB. Each page they share is counted once in
// all, split between the processes that map it; their resident sizes added up would
// count the shared model once per process.
struct Helpers {
  int count = 0;
  double megabytes = 0;
};
Helpers helpers() {
  std::map<int, std::vector<int>> children;
  for (const QString& name : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool number = false;
    const int pid = name.toInt(&number);
    if (!number) continue;
    QFile stat("/proc/" + name + "/stat");
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray text = stat.readAll();
    // pid (comm) state ppid ...: the name may hold spaces and parentheses.
    const QList<QByteArray> rest = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (rest.size() > 1) children[rest[1].toInt()].push_back(pid);
  }
  Helpers found;
  std::vector<int> todo = children[int(::getpid())];
  while (!todo.empty()) {
    const int pid = todo.back();
    todo.pop_back();
    QFile rollup("/proc/" + QString::number(pid) + "/smaps_rollup");
    if (rollup.open(QIODevice::ReadOnly)) {
      for (const QByteArray& line : rollup.readAll().split('\n')) {
        if (line.startsWith("Pss:")) {
          found.megabytes += line.mid(4).trimmed().split(' ')[0].toDouble() / 1024;
          ++found.count;
        }
      }
    }
    for (int child : children[pid]) todo.push_back(child);
  }
  return found;
}

// The most the decoding processes held at once while `fn` ran, sampled every 20 ms.
template <typename F>
double helpersPeakDuring(F fn) {
  std::atomic<bool> done{false};
  double peak = 0;
  std::thread sampler([&] {
    while (!done.load()) {
      peak = std::max(peak, helpers().megabytes);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  fn();
  done.store(true);
  sampler.join();
  return peak;
}

// About five minutes of meeting-like speech, as one recording: real-time factor on one
// thread and on eight, the speed-up, the word error rate, the peak of memory while
// eight threads transcribe (this process's resident memory and its decoding processes'
// proportional memory, each at its own peak, added), and how far above its starting
// point the whole still is five seconds after the transcription ended. Each iteration
// starts from a process that has not transcribed for a while, as a meeting usually does.
void BM_MeetingLike(benchmark::State& state) {
  using namespace std::chrono_literals;
  double one = 0;
  double eight = 0;
  double peak = 0;
  double peakHelpers = 0;
  double before = 0;
  double after = 0;
  double werOne = 0;
  double werEight = 0;
  bool peakReset = true;
  auto settle = [] { std::this_thread::sleep_for(5s); };
  auto whole = [] { return residentMegabytes() + helpers().megabytes; };
  double kept = 0;
  int helpersAfter = 0;
  for (auto _ : state) {
    settle();
    before = whole();
    peakReset = resetPeak() && peakReset;
    std::string text;
    double helpersPeak = 0;
    eight +=
        timed([&] { helpersPeak = helpersPeakDuring([&] { text = callEngine(8, fixture->meetingWav); }); });
    peak = std::max(peak, peakResidentMegabytes() + helpersPeak);
    peakHelpers = std::max(peakHelpers, helpersPeak);
    werEight = tovra::test::wordErrorRate(fixture->meetingWords, tovra::test::splitWords(text));
    settle();
    after = whole();
    helpersAfter = std::max(helpersAfter, helpers().count);
    kept = std::max(kept, after - before);
    one += timed([&] { text = callEngine(1, fixture->meetingWav); });
    werOne = tovra::test::wordErrorRate(fixture->meetingWords, tovra::test::splitWords(text));
  }
  const double n = double(state.iterations());
  state.counters["audio_s"] = fixture->meetingSeconds;
  state.counters["rtf_1_thread"] = one / n / fixture->meetingSeconds;
  state.counters["rtf_8_threads"] = eight / n / fixture->meetingSeconds;
  state.counters["speedup"] = one / eight;
  state.counters["target_speedup"] = 0.75 * std::min(8u, std::thread::hardware_concurrency());
  state.counters["wer_1_thread"] = werOne;
  state.counters["wer_8_threads"] = werEight;
  state.counters["peak_mb_8_threads"] = peak;
  state.counters["peak_decoding_processes_mb"] = peakHelpers;
  // 0: the kernel would not start the peak over, so it counts from the process's start.
  state.counters["peak_per_run"] = peakReset ? 1 : 0;
  state.counters["mb_before"] = before;
  state.counters["mb_5s_after"] = after;
  state.counters["mb_kept_after"] = kept;  // the most of any iteration
  state.counters["processes_5s_after"] = helpersAfter;
}
BENCHMARK(BM_MeetingLike)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

// The whole process tree's memory against the recording's length: the five-minute
// meeting, then about three hours, each transcribed on eight threads from a process
// that has not transcribed for a while. The three hours are the meeting over and over
// (`speech` 1: the real case, which takes its time), or the meeting once and then a
// muted microphone (`speech` 0: what reading and splitting a long recording cost, in a
// few minutes; its text is the meeting's). The peak is this process's peak resident memory plus its decoding
// processes' proportional memory at their peak (sampled every 20 ms). A transcription
// reads the recording in pieces as it decodes, so the three hours may cost at most
// `kLengthCeiling` times the five minutes; more fails the benchmark. Speed and accuracy
// of both are reported beside it.
constexpr double kLengthCeiling = 1.2;
bool ceilingExceeded = false;

struct TreeRun {
  double peakMb = 0;
  double helpersPeakMb = 0;
  double seconds = 0;
  std::string text;
};

// FNV-1a, cut to 24 bits so that a counter (a double) shows it exactly.
std::uint32_t textHash(const std::string& text) {
  std::uint32_t h = 2166136261u;
  for (const char c : text) h = (h ^ std::uint8_t(c)) * 16777619u;
  return h & 0xFFFFFFu;
}

TreeRun transcribeMeasuringTree(const QString& wav) {
  std::this_thread::sleep_for(std::chrono::seconds(5));
  resetPeak();
  TreeRun run;
  run.seconds = timed([&] { run.helpersPeakMb = helpersPeakDuring([&] { run.text = callEngine(8, wav); }); });
  run.peakMb = peakResidentMegabytes() + run.helpersPeakMb;
  return run;
}

void BM_MemoryAgainstLength(benchmark::State& state) {
  const bool speech = state.range(0) == 1;
  TreeRun shortRun;
  TreeRun longRun;
  for (auto _ : state) {
    shortRun = transcribeMeasuringTree(fixture->meetingWav);
    longRun = transcribeMeasuringTree(speech ? fixture->longWav : fixture->quietWav);
  }
  const double ratio = longRun.peakMb / shortRun.peakMb;
  state.counters["audio_s_short"] = fixture->meetingSeconds;
  state.counters["audio_s_long"] = fixture->longSeconds;
  state.counters["peak_mb_short"] = shortRun.peakMb;
  state.counters["peak_mb_long"] = longRun.peakMb;
  state.counters["peak_decoding_processes_mb_short"] = shortRun.helpersPeakMb;
  state.counters["peak_decoding_processes_mb_long"] = longRun.helpersPeakMb;
  state.counters["peak_long_over_short"] = ratio;
  state.counters["ceiling"] = kLengthCeiling;
  state.counters["rtf_short"] = shortRun.seconds / fixture->meetingSeconds;
  state.counters["rtf_long"] = longRun.seconds / fixture->longSeconds;
  state.counters["wer_short"] =
      tovra::test::wordErrorRate(fixture->meetingWords, tovra::test::splitWords(shortRun.text));
  state.counters["wer_long"] = tovra::test::wordErrorRate(speech ? fixture->longWords : fixture->meetingWords,
                                                          tovra::test::splitWords(longRun.text));
  // Hashes of the texts, to compare builds: the same hash, the same text.
  state.counters["text_hash_short"] = double(textHash(shortRun.text));
  state.counters["text_hash_long"] = double(textHash(longRun.text));
  // Above the ceiling the benchmark program fails, once all have run; the counters
  // stay in the report.
  state.counters["within_ceiling"] = ratio <= kLengthCeiling ? 1 : 0;
  if (ratio > kLengthCeiling) {
    ceilingExceeded = true;
    std::fprintf(stderr,
                 "BM_MemoryAgainstLength/speech:%d: the three-hour recording's peak memory (%.0f MB) is %.2f "
                 "times the five-minute one's "
                 "(%.0f MB), above the ceiling of %.1f\n",
                 int(speech), longRun.peakMb, ratio, shortRun.peakMb, kLengthCeiling);
  }
}
BENCHMARK(BM_MemoryAgainstLength)
    ->ArgName("speech")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// What reading and splitting cost this process against the recording's length, without
// decoding: the whole file read at once (`streamed` 0, as the engine read it before) or
// read in pieces and measured frame by frame (`streamed` 1, as it does now), for the
// five-minute meeting and for three hours (the meeting, then a muted microphone). The
// growth of this process's peak resident memory over what it held before, in MB.
void BM_ReadingAgainstLength(benchmark::State& state) {
  const bool streamed = state.range(0) == 1;
  double grown[2] = {0, 0};
  std::size_t chunks[2] = {0, 0};
  for (auto _ : state) {
    const QString files[2] = {fixture->meetingWav, fixture->quietWav};
    for (int k = 0; k < 2; ++k) {
      // Freed memory kept by the allocator would hide new memory from the peak.
      ::malloc_trim(0);
      resetPeak();
      const double before = residentMegabytes();
      const std::string path = files[k].toStdString();
      if (streamed) {
        tovra::speech::WavStream recording(path);
        chunks[k] = tovra::speech::splitMeasuredAtPauses(tovra::speech::measureFrames(recording)).size();
      } else {
        chunks[k] = tovra::speech::splitAtPauses(tovra::speech::readWavAs16kMono(path)).size();
      }
      grown[k] = peakResidentMegabytes() - before;
    }
  }
  state.counters["peak_growth_mb_short"] = grown[0];
  state.counters["peak_growth_mb_long"] = grown[1];
  state.counters["chunks_short"] = double(chunks[0]);
  state.counters["chunks_long"] = double(chunks[1]);
}
BENCHMARK(BM_ReadingAgainstLength)
    ->ArgName("streamed")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The same recording on fewer threads, for choosing how many decoders a meeting gets:
// each runs from a process that has not transcribed for a while.
void BM_MeetingAtThreads(benchmark::State& state) {
  const int threads = int(state.range(0));
  double wall = 0;
  double peak = 0;
  for (auto _ : state) {
    std::this_thread::sleep_for(std::chrono::seconds(5));
    resetPeak();
    double helpersPeak = 0;
    wall +=
        timed([&] { helpersPeak = helpersPeakDuring([&] { callEngine(threads, fixture->meetingWav); }); });
    peak = std::max(peak, peakResidentMegabytes() + helpersPeak);
  }
  state.counters["rtf"] = wall / double(state.iterations()) / fixture->meetingSeconds;
  state.counters["peak_mb"] = peak;
}
BENCHMARK(BM_MeetingAtThreads)
    ->ArgName("threads")
    ->Arg(4)
    ->Arg(6)
    ->Arg(8)
    ->Iterations(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Decoding processes forked from one loaded recogniser against recognisers loaded in
// this process, on the meeting on eight threads, in turn within each iteration (the
// order rotates) so that both see the same load; each run finds its pool unused for
// longer than it keeps anything, so both start from nothing, as after a pause.
void BM_ProcessesAgainstThisProcess(benchmark::State& state) {
  double processes = 0;
  double here = 0;
  std::string processesText;
  std::string hereText;
  int turn = 0;
  for (auto _ : state) {
    for (int k = 0; k < 2; ++k) {
      if ((turn + k) % 2 == 0) {
        processes += timed([&] {
          processesText = onWorker([] { return tovra::speech::recognize(fixture->meetingSamples, 8).text; });
        });
      } else {
        here += timed([&] {
          hereText =
              onWorker([] { return tovra::speech::recognize(fixture->meetingSamples, 8, {}, nullptr).text; });
        });
      }
      std::this_thread::sleep_for(std::chrono::seconds(3));
    }
    ++turn;
  }
  const double n = double(state.iterations());
  state.counters["rtf_processes"] = processes / n / fixture->meetingSeconds;
  state.counters["rtf_this_process"] = here / n / fixture->meetingSeconds;
  state.counters["processes_over_this_process_pct"] = 100.0 * (processes - here) / here;
  state.counters["same_text"] = processesText == hereText ? 1 : 0;
}
BENCHMARK(BM_ProcessesAgainstThisProcess)->Iterations(4)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir home;
  qputenv("XDG_DATA_HOME", home.path().toUtf8());
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);

  Fixture f;
  f.samples = tovra::test::joinedLibrivoxSpeech();
  f.seconds = double(f.samples.size()) / 16000.0;
  f.wav = home.filePath("joined.wav");
  tovra::test::writeWav(f.wav.toStdString(), f.samples, 16000, 1);
  f.silence = home.filePath("silence.wav");
  tovra::test::writeWav(f.silence.toStdString(), std::vector<std::int16_t>(16000, 0), 16000, 1);
  const QString modelDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  QDir().mkpath(modelDir);
  f.model = modelDir + "/ggml-base.bin";
  QFile(f.model).open(QIODevice::WriteOnly);
  auto meeting = tovra::test::meetingLikeSpeech(285);
  f.meetingSeconds = double(meeting.samples.size()) / 16000.0;
  f.meetingWords = std::move(meeting.words);
  f.meetingWav = home.filePath("meeting.wav");
  tovra::test::writeWav(f.meetingWav.toStdString(), meeting.samples, 16000, 1);
  // Written at run time, piece by piece: three hours are some 350 MB.
  const int repeats = int(std::ceil(3 * 3600 / f.meetingSeconds));
  f.longWav = home.filePath("long_meeting.wav");
  tovra::test::writeWavRepeated(f.longWav.toStdString(), meeting.samples, 16000, 1, repeats);
  f.longSeconds = f.meetingSeconds * repeats;
  for (int i = 0; i < repeats; ++i) {
    f.longWords.insert(f.longWords.end(), f.meetingWords.begin(), f.meetingWords.end());
  }
  // A muted microphone: digital silence, which is read and measured but never decoded.
  const std::vector<std::int16_t> quiet(meeting.samples.size(), 0);
  f.quietWav = home.filePath("quiet_meeting.wav");
  tovra::test::writeWavPieces(f.quietWav.toStdString(), {{&meeting.samples, 1}, {&quiet, repeats - 1}}, 16000,
                              1);
  f.meetingSamples = std::move(meeting.samples);
  fixture = &f;

  benchmark::AddCustomContext("cores", std::to_string(std::thread::hardware_concurrency()));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return ceilingExceeded ? 1 : 0;
}
