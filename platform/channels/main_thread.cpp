#include "platform/channels/main_thread.h"

#include "platform/async/async.h"
#include "platform/channels/channels_log.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <QtDebug>

#include <mutex>

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TOVRA_CHANNELS_TSAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define TOVRA_CHANNELS_TSAN 1
#endif

#ifdef TOVRA_CHANNELS_TSAN
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace tovra::channels {

namespace {

void announceRelease([[maybe_unused]] void* addr) {
#ifdef TOVRA_CHANNELS_TSAN
  __tsan_release(addr);
#endif
}

void announceAcquire([[maybe_unused]] void* addr) {
#ifdef TOVRA_CHANNELS_TSAN
  __tsan_acquire(addr);
#endif
}

const QEvent::Type kJobEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

// The job is built completely before it is released to the main thread, and the main
// thread acquires it before touching it, both when it runs and when Qt discards it.
class JobEvent : public QEvent {
 public:
  JobEvent(std::function<void()> fn, QObject* context, std::weak_ptr<const void> guard, bool hasGuard)
      : QEvent(kJobEventType),
        fn_(std::move(fn)),
        context_(context),
        hasContext_(context != nullptr),
        guard_(std::move(guard)),
        hasGuard_(hasGuard) {}
  ~JobEvent() override { announceAcquire(this); }

  void run() {
    announceAcquire(this);
    if (hasContext_ && !context_) return;
    if (hasGuard_ && guard_.expired()) return;
    try {
      fn_();
    } catch (...) {
      qCWarning(lcChannels, "A job posted to the main thread failed: %s",
                qPrintable(describeException(std::current_exception())));
    }
  }

 private:
  std::function<void()> fn_;
  QPointer<QObject> context_;
  bool hasContext_;
  std::weak_ptr<const void> guard_;
  bool hasGuard_;
};

class Dispatcher : public QObject {
  Q_OBJECT
 public:
  bool event(QEvent* e) override {
    // Before even the type is read: the poster wrote it.
    announceAcquire(e);
    if (e->type() == kJobEventType) {
      static_cast<JobEvent*>(e)->run();
      return true;
    }
    return QObject::event(e);
  }
};

Dispatcher* dispatcher() {
  static std::mutex mutex;
  static Dispatcher* instance = nullptr;
  static QCoreApplication* owner = nullptr;
  std::lock_guard lock(mutex);
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return nullptr;
  if (!instance || owner != app) {
    // One receiver for all jobs keeps them in posting order. It lives as long as the
    // process (jobs may still be posted while the application object goes away).
    instance = new Dispatcher;
    instance->moveToThread(app->thread());
    owner = app;
  }
  return instance;
}

void post(JobEvent* event) {
  Dispatcher* target = dispatcher();
  if (!target) {
    qCWarning(lcChannels, "No application object: a job for the main thread is dropped");
    delete event;
    return;
  }
  announceRelease(event);
  QCoreApplication::postEvent(target, event);
}

}  // namespace

void postToMainThread(std::function<void()> fn, QObject* context) {
  post(new JobEvent(std::move(fn), context, {}, false));
}

void postToMainThread(std::function<void()> fn, std::weak_ptr<const void> guard) {
  post(new JobEvent(std::move(fn), nullptr, std::move(guard), true));
}

bool isMainThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

}  // namespace tovra::channels

#include "main_thread.moc"
