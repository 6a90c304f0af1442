#pragma once

#include "app/core_korvel/api_korvel/secure_store_korvel.h"

#include <QString>

namespace tovra {

// The secure store on the desktop's Secret Service (GNOME Keyring, KWallet's bridge)
// through QtKeychain. QtKeychain's plaintext fallback stays off: without a keyring the
// operations fail instead of writing tokens to a file.
class KeychainSecureStoreKorvel : public SecureStoreKorvel {
 public:
  explicit KeychainSecureStoreKorvel(QString service = QStringLiteral("Tovra"));

  Future<std::optional<QString>> read(const QString& key) override;
  Future<void> write(const QString& key, const std::optional<QString>& value) override;
  Future<void> remove(const QString& key) override;

 private:
  QString service_;
};

}  // namespace tovra
