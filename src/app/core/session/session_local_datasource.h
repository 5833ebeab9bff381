#pragma once
#include "core/grpc/session_token_source.h"
#include "core/providers/scope.h"
#include "core/session/auth_session.h"

#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace morvia::platform {
class PreferencesService;
}

namespace morvia {

// Preference keys of the stored session.
namespace session_keys {
inline constexpr const char* orgId = "session_org_id";
inline constexpr const char* token = "session_token";
inline constexpr const char* userId = "session_user_id";
inline constexpr const char* userName = "session_user_name";
inline constexpr const char* userEmail = "session_user_email";
inline constexpr const char* userRole = "session_user_role";
inline constexpr const char* storeIds = "session_store_ids";
inline constexpr const char* modules = "session_modules";
inline constexpr const char* legacyOrgKey = "session_org_key";  // never written; removed on sight
}  // namespace session_keys

// The session in the preference store. Each operation fetches the store anew and runs
// on the UI thread; every write finishes before the next starts (QSettings writes are the
// accepted small synchronous I/O). It also keeps a thread-safe snapshot of the stored
// token, which the call interceptor reads for every call.
class SessionLocalDatasource final : public SessionTokenSource {
 public:
  using PreferencesAccess = std::function<platform::PreferencesService*()>;

  // Reads the stored session once, so the snapshot is ready before the first call.
  explicit SessionLocalDatasource(PreferencesAccess preferences);

  // The stored session, or none when the organisation id, the token or the user id is
  // absent or the token is empty. Removes the legacy key when present. Throws a Failure
  // when the preference store is not available.
  std::optional<AuthSession> load();
  // Writes the eight keys in order.
  void save(const AuthSession& session);
  // Removes every session key, the legacy one too.
  void clear();

  std::optional<QString> storedSessionToken() const override;

 private:
  platform::PreferencesService& store() const;
  void setSnapshot(std::optional<QString> token);

  PreferencesAccess preferences_;
  mutable std::mutex mutex_;
  bool snapshotKnown_ = false;
  std::optional<QString> token_;
};

// One SessionLocalDatasource for the process. Start-up overrides it with one bound to the
// platform preference store (tests with theirs); reading it otherwise is an error.
inline const Provider<SessionLocalDatasource> sessionLocalDatasourceProvider{
    [](Scope&) -> std::shared_ptr<SessionLocalDatasource> {
      throw std::logic_error("sessionLocalDatasourceProvider: bind it to the preference store at start-up");
    },
    "sessionLocalDatasourceProvider"};

}  // namespace morvia
