// The real program asked to quit by the session or the terminal (SIGTERM, SIGINT,
// SIGHUP) in the middle of a recording, and in the middle of its transcription. It is
// started as a person's desktop starts it, with a private sound server, session bus and
// folders, on the test command's X display, and driven as a screen reader drives it
// (tovra_atspi_reader's "Press"). After the signal the program must end by itself, its
// recording must be a complete file (the header covering every byte in it), and no
// process it started may be left.

#include "support/private_dbus.h"
#include "support/pulse_fixture.h"
#include "support/speech_audio.h"
#include "support/wait.h"

#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>

namespace tovra::test {
namespace {

constexpr int kWaitMs = 60000;
constexpr int kTranscriptionWaitMs = 180000;
// How long a program that ends with the session bus may take to do so.
constexpr int kBusEndWaitMs = 15000;

// The processes below pid, children first found through /proc.
std::set<pid_t> descendantsOf(pid_t pid) {
  std::set<pid_t> found;
  std::vector<pid_t> open = {pid};
  while (!open.empty()) {
    const pid_t parent = open.back();
    open.pop_back();
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(parent));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      QFile children(tasks.filePath(task + QStringLiteral("/children")));
      if (!children.open(QIODevice::ReadOnly)) continue;
      for (const QByteArray& word : children.readAll().simplified().split(' ')) {
        const pid_t child = word.toInt();
        if (child > 0 && found.insert(child).second) open.push_back(child);
      }
    }
  }
  return found;
}

// Running, and not a zombie waiting to be reaped.
bool running(pid_t pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray text = stat.readAll();
  const qsizetype close = text.lastIndexOf(')');
  return close >= 0 && close + 2 < text.size() && text[close + 2] != 'Z';
}

QString commandOf(pid_t pid) {
  QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
  return comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll()).trimmed() : QString();
}

struct WavSizes {
  bool riff = false;
  qint64 fileBytes = 0;
  qint64 headerDataBytes = 0;  // what the header says the data holds
};

// The recordings are written with the plain 44-byte header.
WavSizes readSizes(const QString& path) {
  WavSizes sizes;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return sizes;
  const QByteArray head = file.read(44);
  sizes.fileBytes = file.size();
  if (head.size() < 44 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE" || head.mid(36, 4) != "data")
    return sizes;
  sizes.riff = true;
  sizes.headerDataBytes = qFromLittleEndian<quint32>(head.constData() + 40);
  return sizes;
}

// An X server of the test's own, which the test can take away; it picks a free display
// number itself.
class PrivateDisplay {
 public:
  PrivateDisplay() {
    server_.start(
        QStringLiteral("Xvfb"),
        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
         QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QByteArray number;
    waitUntil(
        [&] {
          number += server_.readAllStandardOutput();
          return number.contains('\n') || server_.state() == QProcess::NotRunning;
        },
        kWaitMs);
    if (number.trimmed().isEmpty()) return;
    name_ = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
  }
  ~PrivateDisplay() { stop(); }
  void stop() {
    if (server_.state() == QProcess::NotRunning) return;
    server_.terminate();
    if (!server_.waitForFinished(kWaitMs)) server_.kill();
    server_.waitForFinished(kWaitMs);
  }
  // ":<number>", empty when the server did not come up.
  const QString& name() const { return name_; }

 private:
  QProcess server_;
  QString name_;
};

// The program with folders, sound server and bus of its own.
class RunningProgram {
 public:
  // display: the X display to show on; empty for the test command's.
  explicit RunningProgram(const QString& display = {}) {
    std::string error;
    daemon_ = testing::PulseDaemon::start({}, &error);
    EXPECT_TRUE(daemon_) << error;
    EXPECT_TRUE(bus_.isRunning());
    if (!daemon_ || !bus_.isRunning()) return;
    const QString home = folders_.filePath(QStringLiteral("home"));
    const QString data = home + QStringLiteral("/.local/share");
    runtime_ = folders_.filePath(QStringLiteral("runtime"));
    tmp_ = folders_.filePath(QStringLiteral("tmp"));
    for (const QString& dir : {home, data, runtime_, tmp_}) QDir().mkpath(dir);
    QFile::setPermissions(runtime_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The local mode's model (the engine takes any file of that name as the model).
    QDir().mkpath(data + QStringLiteral("/Tovra/Tovra"));
    QFile model(data + QStringLiteral("/Tovra/Tovra/ggml-base.bin"));
    EXPECT_TRUE(model.open(QIODevice::WriteOnly));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), data);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_);
    env.insert(QStringLiteral("TMPDIR"), tmp_);
    env.insert(QStringLiteral("PULSE_SERVER"), QString::fromStdString(daemon_->serverAddress()));
    env.remove(QStringLiteral("PULSE_RUNTIME_PATH"));
    if (!display.isEmpty()) env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    program_.setProcessEnvironment(env);
    program_.setProcessChannelMode(QProcess::ForwardedChannels);
    program_.start(QStringLiteral(TOVRA_PROGRAM), {});
    EXPECT_TRUE(program_.waitForStarted(kWaitMs));
  }

  ~RunningProgram() {
    if (program_.state() != QProcess::NotRunning) {
      program_.kill();
      program_.waitForFinished(kWaitMs);
    }
  }

  bool started() const { return daemon_ && program_.state() == QProcess::Running; }
  pid_t pid() const { return static_cast<pid_t>(program_.processId()); }
  QProcess& process() { return program_; }
  testing::PulseDaemon& daemon() { return *daemon_; }
  PrivateDbusSession& bus() { return bus_; }

  // What a screen reader hears now: the visible nodes' names.
  QStringList heard() {
    QProcess reader;
    reader.start(QStringLiteral(TOVRA_ATSPI_READER), {QString::number(pid()), QString::number(kWaitMs)});
    if (!reader.waitForFinished(2 * kWaitMs) || reader.exitCode() != 0) return {};
    QStringList names;
    for (const QString& line : QString::fromUtf8(reader.readAllStandardOutput()).split('\n'))
      names << line.section('\t', 4);  // depth, role, flags, actions, name
    return names;
  }
  bool hears(const QString& name) { return heard().contains(name); }

  // The screen reader's "Press" on the visible control of that name.
  bool press(const QString& name) {
    QProcess reader;
    reader.start(QStringLiteral(TOVRA_ATSPI_READER),
                 {QString::number(pid()), QString::number(kWaitMs), QStringLiteral("Press"), name});
    return reader.waitForFinished(2 * kWaitMs) && reader.exitStatus() == QProcess::NormalExit &&
           reader.exitCode() == 0;
  }

  // The microphone file of the recording under way (empty before there is one).
  QString recordingFile() const {
    const QDir folder(tmp_ + QStringLiteral("/tovra-%1").arg(::geteuid()));
    const QStringList files =
        folder.entryList({QStringLiteral("tovra_recording_*.wav")}, QDir::Files, QDir::Name);
    return files.isEmpty() ? QString() : folder.filePath(files.last());
  }

  // Opens the recording page, waits for the model and presses record; the file.
  QString startRecording() {
    EXPECT_TRUE(waitUntil([&] { return press(QStringLiteral("New Note")); }, kWaitMs));
    EXPECT_TRUE(waitUntil([&] { return hears(QStringLiteral("Ready to record")); }, kTranscriptionWaitMs));
    EXPECT_TRUE(press(QStringLiteral("Start recording")));
    QString path;
    EXPECT_TRUE(waitUntil(
        [&] {
          path = recordingFile();
          return !path.isEmpty();
        },
        kWaitMs));
    return path;
  }

 private:
  PrivateDbusSession bus_;
  std::unique_ptr<testing::PulseDaemon> daemon_;
  QTemporaryDir folders_;
  QString runtime_;
  QString tmp_;
  QProcess program_;
};

// The program's helpers, by pid and name, for the failure message.
std::string describe(const std::set<pid_t>& pids) {
  std::string text;
  for (pid_t pid : pids) text += " " + std::to_string(pid) + ":" + commandOf(pid).toStdString();
  return text;
}

// The program has ended: its helper processes end too, and no record stream is left.
void expectNothingLeft(RunningProgram& program, const std::set<pid_t>& helpers) {
  std::set<pid_t> left;
  EXPECT_TRUE(waitUntil(
      [&] {
        left.clear();
        for (pid_t pid : helpers)
          if (running(pid)) left.insert(pid);
        return left.empty();
      },
      kWaitMs))
      << "left behind:" << describe(left);
  EXPECT_TRUE(program.daemon().sourceOutputsOf("Tovra").empty()) << "a record stream outlived the program";
}

// Waits for the program to end after end() and checks that nothing it started is left.
void expectEndWithNothingLeft(RunningProgram& program, const std::function<void()>& end) {
  const std::set<pid_t> helpers = descendantsOf(program.pid());
  end();
  ASSERT_TRUE(program.process().waitForFinished(kWaitMs)) << "the program is still running";
  expectNothingLeft(program, helpers);
}

// Sends the signal; the program must end by itself, as on an ordinary quit.
void quitWith(RunningProgram& program, int signal) {
  expectEndWithNothingLeft(program, [&] { ASSERT_EQ(::kill(program.pid(), signal), 0); });
  EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit) << "ended by the signal itself";
  EXPECT_EQ(program.process().exitCode(), 0);
}

// Waits until the recording holds over a second of audio, some of it written since the
// header was last brought up to date: a program cut off now leaves a header that covers
// less than the file. The sizes then.
WavSizes waitForUncoveredAudio(const QString& path) {
  WavSizes sizes;
  EXPECT_TRUE(waitUntil(
      [&] {
        sizes = readSizes(path);
        return sizes.riff && sizes.fileBytes > 44 + 2 * 16000 && sizes.fileBytes - 44 > sizes.headerDataBytes;
      },
      kWaitMs));
  return sizes;
}

// The file still holds all it held before the end, and its header covers every byte.
void expectComplete(const QString& path, const WavSizes& before) {
  const WavSizes after = readSizes(path);
  ASSERT_TRUE(after.riff) << path.toStdString();
  EXPECT_GE(after.fileBytes, before.fileBytes) << "the file lost what it held";
  EXPECT_EQ(after.headerDataBytes, after.fileBytes - 44) << "the header does not cover the whole file";
}

// A recording under way when the program is asked to quit is finished as by Stop: the
// file keeps every byte written, and its header covers all of them.
TEST(PoliteQuit, ARecordingUnderWayIsFinishedBeforeTheProgramEnds) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(::sigabbrev_np(signal));
    RunningProgram program;
    ASSERT_TRUE(program.started());
    const QString path = program.startRecording();
    ASSERT_FALSE(path.isEmpty());
    const WavSizes before = waitForUncoveredAudio(path);
    quitWith(program, signal);
    expectComplete(path, before);
  }
}

// The session's bus goes away under the program (a logout can end it first). Whether the
// program ends with it depends on the run: a library holding a GLib connection to the bus
// (the keychain's) raises a SIGTERM of its own, a polite quit like any other; with no such
// connection the program goes on. Either way the recording is not lost: it is finished
// and nothing is left, or it goes on being written until the program is asked to quit.
TEST(PoliteQuit, ARecordingOutlivesTheSessionBus) {
  RunningProgram program;
  ASSERT_TRUE(program.started());
  const QString path = program.startRecording();
  ASSERT_FALSE(path.isEmpty());
  const WavSizes before = waitForUncoveredAudio(path);
  const std::set<pid_t> helpers = descendantsOf(program.pid());
  program.bus().stop();
  if (program.process().waitForFinished(kBusEndWaitMs)) {
    EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit) << "ended by a signal";
    expectNothingLeft(program, helpers);
    expectComplete(path, before);
    return;
  }
  // Still running: the recording must still be taking sound, and end whole on a quit.
  const qint64 atBusEnd = readSizes(path).fileBytes;
  EXPECT_TRUE(waitUntil([&] { return readSizes(path).fileBytes > atBusEnd + 16000; }, kWaitMs))
      << "the recording stopped taking sound when the bus went away";
  quitWith(program, SIGTERM);
  expectComplete(path, before);
}

// The display goes away under the program (a session that ends without a signal): Qt
// ends the program through exit(), and the recording is still complete.
TEST(PoliteQuit, ARecordingOutlivesTheDisplay) {
  PrivateDisplay display;
  ASSERT_FALSE(display.name().isEmpty()) << "no Xvfb";
  RunningProgram program(display.name());
  ASSERT_TRUE(program.started());
  const QString path = program.startRecording();
  ASSERT_FALSE(path.isEmpty());
  const WavSizes before = waitForUncoveredAudio(path);
  expectEndWithNothingLeft(program, [&] { display.stop(); });
  expectComplete(path, before);
}

// Asked to quit while its recording is being transcribed: the program ends, and so do
// the decoding processes it started.
TEST(PoliteQuit, ATranscriptionUnderWayEndsWithItsDecodingProcesses) {
  RunningProgram program;
  ASSERT_TRUE(program.started());
  const QString path = program.startRecording();
  ASSERT_FALSE(path.isEmpty());
  std::vector<float> speech;
  // Long enough that the decoding is still under way when the signal comes.
  for (std::int16_t s : meetingLikeSpeech(60).samples) speech.push_back(float(s) / 32768.0f);
  ASSERT_TRUE(program.daemon().play(speech, 16000, 1, {}, std::chrono::milliseconds(kTranscriptionWaitMs)));
  ASSERT_TRUE(program.press(QStringLiteral("Stop recording")));
  ASSERT_TRUE(waitUntil([&] { return program.hears(QStringLiteral("Transcribing locally...")); }, kWaitMs));
  auto decoding = [&] {
    for (pid_t pid : descendantsOf(program.pid()))
      if (commandOf(pid).startsWith(QStringLiteral("tovra_speech"))) return true;
    return false;
  };
  ASSERT_TRUE(waitUntil(decoding, kTranscriptionWaitMs)) << "no decoding process started";
  const WavSizes before = readSizes(path);
  quitWith(program, SIGTERM);
  expectComplete(path, before);
}

}  // namespace
}  // namespace tovra::test
