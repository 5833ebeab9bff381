#pragma once
#include "platform/clock.h"
#include "platform/future.h"
#include "platform/secure_storage_service.h"

#include <QtCore/QObject>

#include <chrono>
#include <functional>
#include <memory>

namespace morvia::runner {

// One keychain as the secure store drives it. A backend answers each job at most once,
// on the UI thread, possibly late or never; the store deals with time limits.
class KeychainBackend {
 public:
  enum class Operation { Read, Write, Remove };
  struct Answer {
    enum class Kind { Ok, NotFound, Error };
    Kind kind = Kind::Ok;
    QString value;      // for reads
    QString errorText;  // the keychain's own text, for the log
  };
  using Callback = std::function<void(const Answer&)>;

  virtual ~KeychainBackend() = default;
  // Starts one job. `done` is called at most once; never while `context` is gone.
  virtual void start(Operation operation, const QString& key, const QString& value, QObject* context,
                     Callback done) = 0;
};

// The platform keychain through QtKeychain (the Secret Service on Linux). Entries are
// stored under `service` with the key as the account name.
class QtKeychainBackend : public KeychainBackend {
 public:
  explicit QtKeychainBackend(QString service);
  void start(Operation operation, const QString& key, const QString& value, QObject* context, Callback done) override;

 private:
  QString service_;
};

// The secure store: every job finishes within `limit` (5 s) on `clock` (the system
// clock unless given), and a later answer from the keychain is ignored. Not found → NotFound; any error or time-out → Unavailable,
// the English text only in `detail`.
class DesktopSecureStorage : public platform::SecureStorageService {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kDefaultLimit{5000};

  explicit DesktopSecureStorage(std::unique_ptr<KeychainBackend> backend,
                                std::chrono::milliseconds limit = kDefaultLimit, QObject* parent = nullptr,
                                std::shared_ptr<Clock> clock = nullptr);
  ~DesktopSecureStorage() override;

  Future<platform::SecureStorageResult> read(const QString& key) override;
  Future<platform::SecureStorageResult> write(const QString& key, const QString& value) override;
  Future<platform::SecureStorageResult> remove(const QString& key) override;

  std::chrono::milliseconds limit() const { return limit_; }

 private:
  Future<platform::SecureStorageResult> run(KeychainBackend::Operation operation, const QString& key,
                                             const QString& value);
  std::unique_ptr<KeychainBackend> backend_;
  std::chrono::milliseconds limit_;
  std::shared_ptr<Clock> clock_;
};

}  // namespace morvia::runner
