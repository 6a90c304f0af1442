#pragma once

#include "app/core_korvel/api_korvel/secure_store_korvel.h"

#include <QMap>

#include <mutex>

namespace tovra {

// A secure store that lives in memory, for tests. It can be made to fail, as a locked
// or unreachable keyring does.
class MemorySecureStoreKorvel : public SecureStoreKorvel {
 public:
  Future<std::optional<QString>> read(const QString& key) override;
  Future<void> write(const QString& key, const std::optional<QString>& value) override;
  Future<void> remove(const QString& key) override;

  // Direct access for tests, without futures.
  std::optional<QString> value(const QString& key) const;
  void setValue(const QString& key, const std::optional<QString>& value);
  bool contains(const QString& key) const;
  // While failing, every operation fails with this message and changes nothing.
  void setFailing(bool failing, QString message = QStringLiteral("The secure store is locked"));
  int readCount() const;
  int writeCount() const;  // writes and removals

 private:
  mutable std::mutex mutex_;
  QMap<QString, QString> entries_;
  bool failing_ = false;
  QString failure_;
  int reads_ = 0;
  int writes_ = 0;
};

}  // namespace tovra
