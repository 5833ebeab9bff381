#pragma once
#include <QtCore/QString>

#include <optional>

namespace morvia {

// Where the call interceptor reads the session token: the session store implements it
// (SessionLocalDatasource). It answers from an in-memory snapshot, so any thread may ask
// and no call ever waits on the disk.
class SessionTokenSource {
 public:
  virtual ~SessionTokenSource() = default;
  // The token of the stored session, or none when no session is stored. Throws a
  // Failure when the stored session could not be read.
  virtual std::optional<QString> storedSessionToken() const = 0;
};

}  // namespace morvia
