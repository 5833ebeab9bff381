#pragma once
#include "core/providers/async_value.h"
#include "core/providers/notifier.h"
#include "core/providers/scope.h"
#include "core/session/session_local_datasource.h"
#include "core/session/auth_session.h"

#include <memory>
#include <optional>

namespace morvia {

using SessionState = AsyncValue<std::optional<AuthSession>>;

// The session for the whole application: loading until the stored session has been
// read, then data (a session or none). Every new state is published, even an equal one.
class SessionNotifier : public Notifier<SessionState> {
 public:
  explicit SessionNotifier(std::shared_ptr<SessionLocalDatasource> datasource);

  // Loads the stored session (done once on creation).
  void build();
  // Stores the session, then publishes it. Throws a Failure when it cannot be stored.
  void save(const AuthSession& session);
  // Publishes "no session" at once, then removes the stored keys.
  void clear();

  // The current session, if the state holds one.
  std::optional<AuthSession> session() const;

 private:
  std::shared_ptr<SessionLocalDatasource> datasource_;
};

// Lives as long as the process (the scope keeps it until it is disposed).
inline const Provider<SessionNotifier> sessionProvider{
    [](Scope& scope) { return std::make_shared<SessionNotifier>(scope.read(sessionLocalDatasourceProvider)); },
    "sessionProvider"};

}  // namespace morvia
