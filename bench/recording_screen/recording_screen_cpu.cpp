// Records a sine tone from a private PulseAudio daemon through the real capture plug-in
// with the recording page open in a real window, and prints the share of one core the
// process used over the measured span (user and system time from /proc/self/stat).
//
//   recording_screen_cpu [--seconds 20] [--warmup 3]
//
// Run it on a display (recording_screen_cpu.sh starts Xvfb and sets the rest up).
#include "app/core_korvel/providers_korvel/providers_korvel.h"
#include "app/features_korvel/recording_korvel/recording_providers_korvel.h"
#include "app/features_korvel/settings_korvel/transcription_settings_providers_korvel.h"
#include "tests/support/app_harness.h"
#include "tests/support/pulse_fixture.h"
#include "tovra_audio_macos_korvel/tovra_audio_macos_korvel_plugin.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QJSValue>
#include <QQmlEngine>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

// utime + stime of this process, in seconds.
double processCpuSeconds() {
  QFile stat(QStringLiteral("/proc/self/stat"));
  if (!stat.open(QIODevice::ReadOnly)) return -1;
  const QByteArray line = stat.readAll();
  // The command name may hold spaces; the fields after its closing parenthesis are fixed.
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  // Fields 14 and 15 of the line are the 12th and 13th after the name.
  const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
  return ticks / double(::sysconf(_SC_CLK_TCK));
}

// Runs the event loop for a while without polling, as the application's own loop would.
void runFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

void fail(const char* what) {
  std::fprintf(stderr, "recording_screen_cpu: %s\n", what);
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  QCommandLineOption secondsOption("seconds", "Measured span in seconds", "s", "20");
  QCommandLineOption warmupOption("warmup", "Seconds of recording before the measurement", "s", "3");
  parser.addOptions({secondsOption, warmupOption});
  parser.process(app);
  const int seconds = parser.value(secondsOption).toInt();
  const int warmup = parser.value(warmupOption).toInt();

  std::string error;
  auto daemon = tovra::testing::PulseDaemon::start({}, &error);
  if (!daemon) fail(error.c_str());
  tovra::testing::ScopedPulseServer pulse(daemon->serverAddress());
  const auto tone = tovra::testing::PulseDaemon::tone(440, seconds + warmup + 15, 48000, 2, 0.3f);
  auto playback = daemon->startPlaying(tone, 48000, 2);

  using namespace tovra;
  test::AppHarness harness;
  if (!harness.start()) fail("the application did not start");
  TovraAudioMacosKorvelPlugin::registerWithRegistrar(
      harness.controller()->registry().registrarForPlugin(QStringLiteral("TovraAudioMacosKorvelPlugin")));

  // Own-key mode: no model to load and no sign-in needed to start.
  auto& container = harness.container();
  container.notifier(app::transcriptionModeProviderKorvel)->setModeKorvel(app::TranscriptionModeKorvel::byok);

  QQuickItem* nav = harness.find(QStringLiteral("navigator"));
  if (!nav) fail("no navigator");
  QQmlEngine* engine = harness.controller()->engine();
  QJSValue push = engine->newQObject(nav).property(QStringLiteral("push"));
  push.callWithInstance(
      engine->newQObject(nav),
      {QJSValue(QStringLiteral("qrc:/Tovra/features_korvel/recording_korvel/RecordingScreenKorvel.qml"))});
  if (!test::waitUntil([&] { return harness.pageDepth() >= 2 && !nav->property("busy").toBool(); }, 15000))
    fail("the recording page did not open");

  container.notifier(app::recordingStateProviderKorvel)->startRecordingKorvel();
  if (!test::waitUntil([&] { return container.read(app::recordingStateProviderKorvel).isRecordingKorvel; },
                       15000))
    fail("the recording did not start");
  runFor(warmup * 1000);

  const double cpuBefore = processCpuSeconds();
  QElapsedTimer wall;
  wall.start();
  runFor(seconds * 1000);
  const double cpu = processCpuSeconds() - cpuBefore;
  const double elapsed = double(wall.elapsed()) / 1000.0;
  const auto& state = container.read(app::recordingStateProviderKorvel);
  std::printf(
      "recording for %.1f s: %.2f s of CPU, %.1f %% of one core (mic level %.3f, still recording: %s)\n",
      elapsed, cpu, 100.0 * cpu / elapsed, state.micLevelKorvel, state.isRecordingKorvel ? "yes" : "no");

  container.notifier(app::recordingStateProviderKorvel)->stopRecordingKorvel();
  test::waitUntil([&] { return !container.read(app::recordingStateProviderKorvel).isRecordingKorvel; },
                  15000);
  container.invalidate(app::recordingStateProviderKorvel);
  return 0;
}
