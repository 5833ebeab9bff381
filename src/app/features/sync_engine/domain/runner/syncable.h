#pragma once
#include "platform/future.h"
#include <QtCore/QFuture>
#include <QtCore/QString>

#include <optional>

namespace morvia {

// What one pull of a replicated entity did. `applied` is 0 whenever the pull failed or
// nothing changed; `error` is absent on success and carries the Spanish message of a
// remote or mapping failure the pull caught.
struct SyncOutcome {
  int applied = 0;
  std::optional<QString> error;

  bool ok() const { return !error.has_value(); }
  static SyncOutcome success(int applied) { return SyncOutcome{applied, std::nullopt}; }
  static SyncOutcome failure(QString message) { return SyncOutcome{0, std::move(message)}; }
  friend bool operator==(const SyncOutcome&, const SyncOutcome&) = default;
};

// One replicated entity: brings the server's changes for one organisation into the
// local database. A failure the pull does not catch (a local read before the remote
// call) fails the returned future.
class Syncable {
 public:
  virtual ~Syncable() = default;
  virtual QString entity() const = 0;
  [[nodiscard]] virtual Future<SyncOutcome> pull(const QString& orgId) = 0;
};

}  // namespace morvia
