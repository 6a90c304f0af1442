/*
 * Keeps entries in a map guarded by one mutex, and every method locks it. Store operations return
 * futures that are already settled. Only read, write and remove move the counters and honour the
 * failing switch.
 */
#include "app/core_korvel/api_korvel/memory_secure_store_korvel.h"

#include <stdexcept>

namespace tovra {

Future<std::optional<QString>> MemorySecureStoreKorvel::read(const QString& key) {
  std::lock_guard lock(mutex_);
  // The counter moves before the failing check, so failed reads still count.
  ++reads_;
  if (failing_)
    return Future<std::optional<QString>>::failedWith(SecureStoreUnavailableKorvel(failure_.toStdString()));
  auto it = entries_.constFind(key);
  return Future<std::optional<QString>>::ready(it == entries_.constEnd() ? std::nullopt
                                                                         : std::optional<QString>(*it));
}

Future<void> MemorySecureStoreKorvel::write(const QString& key, const std::optional<QString>& value) {
  std::lock_guard lock(mutex_);
  ++writes_;
  if (failing_) return Future<void>::failedWith(SecureStoreUnavailableKorvel(failure_.toStdString()));
  if (value) {
    entries_.insert(key, *value);
  } else {
    entries_.remove(key);
  }
  return Future<void>::ready();
}

// Going through write makes a removal count as a write and fail the same way while failing.
Future<void> MemorySecureStoreKorvel::remove(const QString& key) { return write(key, std::nullopt); }

std::optional<QString> MemorySecureStoreKorvel::value(const QString& key) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.constFind(key);
  if (it == entries_.constEnd()) return std::nullopt;
  return *it;
}

// Seeds or clears an entry without touching the counters or the failing switch, so test setup does
// not skew readCount or writeCount.
void MemorySecureStoreKorvel::setValue(const QString& key, const std::optional<QString>& value) {
  std::lock_guard lock(mutex_);
  if (value) {
    entries_.insert(key, *value);
  } else {
    entries_.remove(key);
  }
}

bool MemorySecureStoreKorvel::contains(const QString& key) const {
  std::lock_guard lock(mutex_);
  return entries_.contains(key);
}

void MemorySecureStoreKorvel::setFailing(bool failing, QString message) {
  std::lock_guard lock(mutex_);
  failing_ = failing;
  failure_ = std::move(message);
}

int MemorySecureStoreKorvel::readCount() const {
  std::lock_guard lock(mutex_);
  return reads_;
}

int MemorySecureStoreKorvel::writeCount() const {
  std::lock_guard lock(mutex_);
  return writes_;
}

}  // namespace tovra
