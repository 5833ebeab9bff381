#pragma once
#include "platform/future.h"
#include "platform/platform_registry.h"

#include <QtCore/QFuture>

namespace morvia::platform {

// Outcome of a keychain job. NotFound means nothing is stored under the key;
// Unavailable means the keychain could not be used (locked, absent, timed out) and is
// never to be read as "signed out". `detail` is for the log only, never shown.
struct SecureStorageResult {
  enum class Status { Ok, NotFound, Unavailable };
  Status status = Status::Ok;
  QString value;   // for reads with status Ok
  QString detail;  // technical text (English, from the keychain); may be empty

  bool ok() const { return status == Status::Ok; }
  bool notFound() const { return status == Status::NotFound; }
  bool unavailable() const { return status == Status::Unavailable; }
};

// The platform keychain. Every job finishes within its time limit; a late answer
// from the keychain is ignored. Futures finish on the UI thread's event loop.
class MORVIA_PLATFORM_EXPORT SecureStorageService : public PlatformService {
  Q_OBJECT
 public:
  using PlatformService::PlatformService;
  ~SecureStorageService() override;

  virtual Future<SecureStorageResult> read(const QString& key) = 0;
  virtual Future<SecureStorageResult> write(const QString& key, const QString& value) = 0;
  virtual Future<SecureStorageResult> remove(const QString& key) = 0;
};

}  // namespace morvia::platform
