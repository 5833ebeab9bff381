#pragma once
#include "core/providers/on_ui.h"
#include "platform/future.h"
#include "platform/secure_storage_service.h"

#include <QtCore/QHash>

namespace morvia::test {

// The keychain in memory. `readUnavailable` / `writeUnavailable` make those jobs fail
// the way a locked or absent keychain does; `noService()` makes every job answer as a
// session bus without a Secret Service does. Counters tell whether the keychain was
// touched at all.
class FakeSecureStorage final : public platform::SecureStorageService {
 public:
  using Result = platform::SecureStorageResult;

  QHash<QString, QString> entries;
  bool readUnavailable = false;
  bool writeUnavailable = false;
  int reads = 0;
  int writes = 0;

  void noService() { readUnavailable = writeUnavailable = true; }

  Future<Result> read(const QString& key) override {
    ++reads;
    if (readUnavailable) return readyFuture(Result{Result::Status::Unavailable, {}, QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown")});
    if (!entries.contains(key)) return readyFuture(Result{Result::Status::NotFound, {}, {}});
    return readyFuture(Result{Result::Status::Ok, entries.value(key), {}});
  }
  Future<Result> write(const QString& key, const QString& value) override {
    ++writes;
    if (writeUnavailable) return readyFuture(Result{Result::Status::Unavailable, {}, QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown")});
    entries.insert(key, value);
    return readyFuture(Result{Result::Status::Ok, {}, {}});
  }
  Future<Result> remove(const QString& key) override {
    entries.remove(key);
    return readyFuture(Result{Result::Status::Ok, {}, {}});
  }
};

}  // namespace morvia::test
