/*
 * Runs keychain jobs and turns their callbacks into futures that also settle when the keychain
 * stays silent. Read, write and remove share one path, run(), which arms a timer, starts the job
 * on the backend and lets whichever comes first decide the result. The QtKeychain backend
 * translates the library's error codes into three kinds of answer, and the store maps those to its
 * own statuses. Keychain errors therefore reach callers as a status, not as an exception.
 */
#include "runner/desktop_secure_storage.h"

#include "platform/future.h"
#include "runner/ready_future.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <qt6keychain/keychain.h>

namespace morvia::runner {

using platform::SecureStorageResult;

QtKeychainBackend::QtKeychainBackend(QString service) : service_(std::move(service)) {}

void QtKeychainBackend::start(Operation operation, const QString& key, const QString& value, QObject* context,
                              Callback done) {
  QKeychain::Job* job = nullptr;
  switch (operation) {
    case Operation::Read:
      job = new QKeychain::ReadPasswordJob(service_);
      break;
    case Operation::Write: {
      auto* write = new QKeychain::WritePasswordJob(service_);
      write->setTextData(value);
      job = write;
      break;
    }
    case Operation::Remove:
      job = new QKeychain::DeletePasswordJob(service_);
      break;
  }
  job->setAutoDelete(true);  // deletes itself once it answers, however late
  // Without a usable keychain the job fails instead of storing the secret in plain text.
  job->setInsecureFallback(false);
  job->setKey(key);
  // With context as the receiver, Qt drops the connection when it is destroyed, so a late job
  // never calls into a store that is gone.
  QObject::connect(job, &QKeychain::Job::finished, context, [done = std::move(done), operation](QKeychain::Job* j) {
    Answer answer;
    switch (j->error()) {
      case QKeychain::NoError:
        answer.kind = Answer::Kind::Ok;
        // The cast holds because a Read operation created a ReadPasswordJob above; the other jobs
        // carry no value back.
        if (operation == Operation::Read) answer.value = static_cast<QKeychain::ReadPasswordJob*>(j)->textData();
        break;
      case QKeychain::EntryNotFound:
        answer.kind = Answer::Kind::NotFound;
        break;
      default:
        answer.kind = Answer::Kind::Error;
        answer.errorText = j->errorString();
        break;
    }
    done(answer);
  });
  // Started last, once the key and the connection are in place, so that no answer is missed.
  job->start();
}

DesktopSecureStorage::DesktopSecureStorage(std::unique_ptr<KeychainBackend> backend, std::chrono::milliseconds limit,
                                           QObject* parent, std::shared_ptr<Clock> clock)
    : SecureStorageService(parent),
      backend_(std::move(backend)),
      limit_(limit),
      clock_(clock ? std::move(clock) : std::make_shared<SystemClock>()) {}

DesktopSecureStorage::~DesktopSecureStorage() = default;

Future<SecureStorageResult> DesktopSecureStorage::read(const QString& key) {
  return run(KeychainBackend::Operation::Read, key, {});
}
Future<SecureStorageResult> DesktopSecureStorage::write(const QString& key, const QString& value) {
  return run(KeychainBackend::Operation::Write, key, value);
}
Future<SecureStorageResult> DesktopSecureStorage::remove(const QString& key) {
  return run(KeychainBackend::Operation::Remove, key, {});
}

Future<SecureStorageResult> DesktopSecureStorage::run(KeychainBackend::Operation operation, const QString& key,
                                                       const QString& value) {
  auto shared = SharedPromise<SecureStorageResult>::create();
  QFuture<SecureStorageResult> future = shared->promise.future();
  // A store without a backend is allowed: each job settles at once as Unavailable.
  if (!backend_) {
    shared->finish(SecureStorageResult{SecureStorageResult::Status::Unavailable, {}, QStringLiteral("no keychain")});
    return future;
  }

  const auto limitMs = limit_.count();
  // The timer is armed before the job starts, so the answer callback has a handle to cancel even
  // if the backend answers from within start(). The handle is shared because that callback
  // outlives this method.
  auto limit = std::make_shared<TimerHandle>(clock_->after(limitMs, this, [shared, limitMs] {
    shared->finish(SecureStorageResult{SecureStorageResult::Status::Unavailable, {},
                                       QStringLiteral("keychain did not answer within %1 ms").arg(limitMs)});
  }));

  backend_->start(operation, key, value, this, [shared, limit](const KeychainBackend::Answer& answer) {
    // With the default limit, an answer after 200 ms cancels the timer and sets the result. One
    // after 6000 ms finds the promise already finished as Unavailable and is dropped.
    limit->cancel();
    if (shared->finished) return;  // answered after the limit: ignored
    SecureStorageResult result;
    switch (answer.kind) {
      case KeychainBackend::Answer::Kind::Ok:
        result.status = SecureStorageResult::Status::Ok;
        result.value = answer.value;
        break;
      case KeychainBackend::Answer::Kind::NotFound:
        result.status = SecureStorageResult::Status::NotFound;
        break;
      case KeychainBackend::Answer::Kind::Error:
        result.status = SecureStorageResult::Status::Unavailable;
        // The detail is never empty on an error, even when the keychain gives no text.
        result.detail = answer.errorText.isEmpty() ? QStringLiteral("keychain error") : answer.errorText;
        break;
    }
    shared->finish(std::move(result));
  });
  return future;
}

}  // namespace morvia::runner
