#pragma once
// Hands work from any thread to the main (GUI) thread's event loop.
//
// In ThreadSanitizer builds the hand-off is announced to the sanitizer (release before
// posting, acquire when the main thread picks the work up): Debian's Qt is not built
// for it, so the sanitizer cannot see the lock inside Qt's event queue and would report
// every posted job as a race with the thread that prepared it.

#include <QObject>

#include <functional>
#include <memory>

namespace tovra::channels {

// Runs fn on the main thread's event loop, never inline, in posting order. When
// context is given (it must live on the main thread) and is destroyed before the job
// runs, the job is dropped. Exceptions thrown by fn are logged and go no further.
void postToMainThread(std::function<void()> fn, QObject* context = nullptr);
// The same, dropped when guard has expired by the time the job runs; unlike a QObject,
// the guard may be taken on any thread while its owner goes away on the main thread.
void postToMainThread(std::function<void()> fn, std::weak_ptr<const void> guard);

bool isMainThread();

}  // namespace tovra::channels
