/*
 * Implements the secure store with QtKeychain jobs. Each operation makes a job for the configured
 * service and key, connects the job's finished signal to a lambda that settles a promise, starts
 * the job and returns the promise's future at once. The future settles later, when the job reports
 * back.
 */
#include "app/core_korvel/api_korvel/keychain_secure_store_korvel.h"

#include <qt6keychain/keychain.h>

#include <QObject>

#include <stdexcept>

namespace tovra {

namespace {

// Wraps the job's error text so callers see SecureStoreUnavailableKorvel, with "Secure store: " in
// front of QtKeychain's message.
SecureStoreUnavailableKorvel storeError(const QKeychain::Job* job) {
  return SecureStoreUnavailableKorvel(("Secure store: " + job->errorString()).toStdString());
}

template <typename JobType>
JobType* newJob(const QString& service, const QString& key) {
  auto* job = new JobType(service);
  // Auto-delete lets the job free itself after it finishes; the connections below use the job as
  // their context, so they go with it.
  job->setAutoDelete(true);
  job->setInsecureFallback(false);
  job->setKey(key);
  return job;
}

}  // namespace

KeychainSecureStoreKorvel::KeychainSecureStoreKorvel(QString service) : service_(std::move(service)) {}

Future<std::optional<QString>> KeychainSecureStoreKorvel::read(const QString& key) {
  Promise<std::optional<QString>> promise;
  auto* job = newJob<QKeychain::ReadPasswordJob>(service_, key);
  QObject::connect(job, &QKeychain::Job::finished, job, [promise](QKeychain::Job* finished) {
    // The cast holds because this lambda is connected only to the read job made above.
    auto* reader = static_cast<QKeychain::ReadPasswordJob*>(finished);
    if (reader->error() == QKeychain::NoError) {
      promise.resolve(std::optional<QString>(reader->textData()));
    } else if (reader->error() == QKeychain::EntryNotFound) {
      promise.resolve(std::optional<QString>());
    } else {
      promise.rejectWith(storeError(reader));
    }
  });
  job->start();
  return promise.future();
}

Future<void> KeychainSecureStoreKorvel::write(const QString& key, const std::optional<QString>& value) {
  // An absent value becomes a delete, so writing nothing to a missing key also succeeds.
  if (!value) return remove(key);
  Promise<void> promise;
  auto* job = newJob<QKeychain::WritePasswordJob>(service_, key);
  job->setTextData(*value);
  QObject::connect(job, &QKeychain::Job::finished, job, [promise](QKeychain::Job* finished) {
    if (finished->error() == QKeychain::NoError) {
      promise.resolve();
    } else {
      promise.rejectWith(storeError(finished));
    }
  });
  job->start();
  return promise.future();
}

Future<void> KeychainSecureStoreKorvel::remove(const QString& key) {
  Promise<void> promise;
  auto* job = newJob<QKeychain::DeletePasswordJob>(service_, key);
  QObject::connect(job, &QKeychain::Job::finished, job, [promise](QKeychain::Job* finished) {
    if (finished->error() == QKeychain::NoError || finished->error() == QKeychain::EntryNotFound) {
      promise.resolve();
    } else {
      promise.rejectWith(storeError(finished));
    }
  });
  job->start();
  return promise.future();
}

}  // namespace tovra
