/*
 * The constructor makes a nonblocking, close-on-exec pipe, keeps its ends in file-scope variables
 * the handler can reach, and installs onQuitSignal for the three signals. The handler writes the
 * signal's number as one byte. A socket notifier on the read end then calls readSignal on the main
 * thread, which logs the sender and quits the event loop. If the pipe cannot be made, nothing is
 * installed and the signals keep their defaults.
 */
#include "platform/embedder/quit_signals.h"

#include "platform/embedder/views_log.h"

#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>

#include <cerrno>

namespace tovra::embedder {
namespace {

// The pipe's ends; -1 while no object is installed.
int readEnd = -1;
// sig_atomic_t because the handler reads it, and the destructor changes it, while a signal may
// arrive.
volatile sig_atomic_t writeEnd = -1;
// A signal has asked for the quit already.
volatile sig_atomic_t quitting = 0;
// Who sent it, for the log.
volatile pid_t signalSender = 0;

// Only the constructor clears quitting. A second signal therefore restores the default action and
// raises the signal again, ending the process.
extern "C" void onQuitSignal(int signal, siginfo_t* info, void*) {
  // Only async-signal-safe calls here.
  if (quitting) {
    // Asked again while the quit runs (or hangs): end now, as the default would.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    return;
  }
  quitting = 1;
  signalSender = info ? info->si_pid : 0;
  // write may change errno, and the interrupted code may be about to read it.
  const int saved = errno;
  // Signal numbers fit in one byte, and each signal sends one byte.
  const unsigned char number = static_cast<unsigned char>(signal);
  // The write end is nonblocking, so a full pipe makes the write fail instead of stalling the
  // handler. The "(void)!" only discards the result.
  if (writeEnd >= 0) (void)!::write(writeEnd, &number, 1);
  errno = saved;
}

}  // namespace

const int QuitOnSignals::kSignals[3] = {SIGTERM, SIGINT, SIGHUP};

QuitOnSignals::QuitOnSignals(QObject* parent) : QObject(parent) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    qCWarning(lcViews).noquote() << "Cannot watch for quit signals:" << ::strerror(errno);
    return;
  }
  readEnd = ends[0];
  writeEnd = ends[1];
  quitting = 0;
  notifier_ = std::make_unique<QSocketNotifier>(readEnd, QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &QuitOnSignals::readSignal);
  struct sigaction action {};
  action.sa_sigaction = &onQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_SIGINFO;
  // SA_SIGINFO supplies si_pid for the log, and SA_RESTART resumes system calls the signal
  // interrupted.
  for (int signal : kSignals) ::sigaction(signal, &action, nullptr);
}

// Nothing to undo when the constructor failed. Defaults come back first, and writeEnd is set to -1
// before the close, so a late signal never writes to a closed descriptor.
QuitOnSignals::~QuitOnSignals() {
  if (!notifier_) return;
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (int signal : kSignals) ::sigaction(signal, &action, nullptr);
  notifier_.reset();
  const int w = writeEnd;
  writeEnd = -1;
  ::close(w);
  ::close(readEnd);
  readEnd = -1;
}

void QuitOnSignals::readSignal() {
  unsigned char number = 0;
  // The read end is nonblocking; without a full byte there is nothing to do.
  if (::read(readEnd, &number, 1) != 1) return;
  // The sender's command name. When the file cannot be opened, for instance with no known sender,
  // the log says "unknown".
  QFile command(QStringLiteral("/proc/%1/comm").arg(signalSender));
  const QString from = command.open(QIODevice::ReadOnly) ? QString::fromUtf8(command.readAll()).trimmed()
                                                         : QStringLiteral("unknown");
  // sigabbrev_np gives the name without its prefix, such as "TERM", hence the "SIG" in front.
  qCInfo(lcViews).noquote() << QStringLiteral("Quitting on SIG%1 from process %2 (%3)")
                                   .arg(QLatin1String(::sigabbrev_np(number)))
                                   .arg(signalSender)
                                   .arg(from);
  // Emitted before the quit, so connected slots run while the loop is still going.
  emit quitRequested(number);
  QCoreApplication::quit();
}

}  // namespace tovra::embedder
