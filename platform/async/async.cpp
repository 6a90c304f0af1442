#include "platform/async/async.h"

#include <QMetaObject>

namespace tovra {

QString describeException(const std::exception_ptr& error) {
  if (!error) return QString();
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (const QString& s) {
    return s;
  } catch (...) {
    return QStringLiteral("Unknown error");
  }
}

namespace detail {

void postTo(QObject* context, std::function<void()> fn) {
  // A functor posted with a context object is discarded with the context if it dies
  // before the event loop reaches it.
  QMetaObject::invokeMethod(
      context,
      [fn = std::move(fn)]() {
        try {
          fn();
        } catch (...) {
          // Continuations capture their own failures; this is the last line of defence
          // that keeps the event loop free of exceptions.
        }
      },
      Qt::QueuedConnection);
}

}  // namespace detail
}  // namespace tovra
