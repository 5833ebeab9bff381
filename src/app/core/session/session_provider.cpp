/*
 * Turns the stored session into a state the application can observe, loading it on construction
 * and passing later changes to both the store and the state.
 */
#include "core/session/session_provider.h"

namespace morvia {

SessionNotifier::SessionNotifier(std::shared_ptr<SessionLocalDatasource> datasource)
    : Notifier<SessionState>(SessionState::loading()), datasource_(std::move(datasource)) {
  build();
}

void SessionNotifier::build() {
  try {
    setState(SessionState::data(datasource_->load()));
  } catch (const Failure&) {
    setState(SessionState::error(Failure::from(std::current_exception())));
  }
}

void SessionNotifier::save(const AuthSession& session) {
  // The store goes first: if it throws, the state published earlier stays.
  datasource_->save(session);
  setState(SessionState::data(session));
}

void SessionNotifier::clear() {
  setState(SessionState::data(std::nullopt));
  datasource_->clear();
}

std::optional<AuthSession> SessionNotifier::session() const {
  // The outer level is empty when the state has no value, the inner when nobody is signed in; both
  // give none.
  const auto& value = state().valueOrNull();
  return value ? *value : std::nullopt;
}

}  // namespace morvia
