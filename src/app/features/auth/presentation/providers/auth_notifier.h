#pragma once
#include "core/providers/failure.h"
#include "core/providers/notifier.h"
#include "core/providers/scope.h"
#include "features/auth/data/datasources/auth_grpc_datasource.h"
#include "features/auth/data/repositories/auth_repository_impl.h"
#include "features/auth/domain/usecases/sign_in.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QString>

#include <functional>
#include <memory>

namespace morvia::db {
class AppDatabase;
}
namespace morvia::platform {
class PreferencesService;
}

namespace morvia {

class SessionNotifier;

// Ends a token on the server (5 s limit, gRPC failures ignored). The root view calls
// it whenever a session ends; sign-in calls it for a session the guard refused.
using RemoteSignOut = std::function<Future<void>(const QString& token)>;

// The sign-in state. No equality on purpose: every new state is published, so two
// failures with the same message in a row both reach the page.
struct AuthState {
  enum class Kind { Idle, Loading, Success, Failure, PasswordChangeRequired };

  Kind kind = Kind::Idle;
  QString message;  // Failure only

  static AuthState idle() { return {}; }
  static AuthState loading() { return {Kind::Loading, {}}; }
  static AuthState success() { return {Kind::Success, {}}; }
  static AuthState failure(QString message) { return {Kind::Failure, std::move(message)}; }
  static AuthState passwordChangeRequired() { return {Kind::PasswordChangeRequired, {}}; }
};

// Signs a user in: asks the server, lets the local data guard clear or refuse another
// organisation's data, and only then stores the session. The outcome is the state; the
// router, not this notifier, leaves the login page.
class AuthNotifier : public Notifier<AuthState> {
 public:
  struct Deps {
    std::shared_ptr<SignIn> signIn;
    std::shared_ptr<AuthRepository> repository;  // the forced password change
    std::shared_ptr<SessionNotifier> session;
    std::shared_ptr<db::AppDatabase> database;
    platform::PreferencesService* preferences = nullptr;
    std::shared_ptr<RemoteSignOut> remoteSignOut;
    // Reads the terminal's enrolment again; does nothing while nothing has read it yet.
    std::function<void()> reloadEnrolment;
  };

  explicit AuthNotifier(Deps deps, QObject* parent = nullptr);

  // Loading, then Success, Failure or PasswordChangeRequired. Completes once the state
  // holds the outcome; never fails.
  [[nodiscard]] Future<void> signIn(const QString& username, const QString& password);
  // Replaces a provisional password, then signs in with the new one. True when the
  // password was changed, whatever the sign-in that follows ends in.
  [[nodiscard]] Future<bool> changeForcedPassword(const QString& username, const QString& currentPassword,
                                     const QString& newPassword);
  void reset();

 private:
  void fail(const Failure& failure);

  Deps deps_;
};

inline const Provider<AuthGrpcDatasource> authDatasourceProvider{
    [](Scope& scope) { return std::make_shared<AuthGrpcDatasource>(scope.read(apiClientsProvider)); }, "authDatasourceProvider"};

inline const Provider<AuthRepository> authRepositoryProvider{
    [](Scope& scope) -> std::shared_ptr<AuthRepository> {
      return std::make_shared<AuthRepositoryImpl>(scope.read(authDatasourceProvider));
    },
    "authRepositoryProvider"};

inline const Provider<SignIn> signInUseCaseProvider{
    [](Scope& scope) { return std::make_shared<SignIn>(scope.read(authRepositoryProvider)); }, "signInUseCaseProvider"};

// The password-recovery dialog's calls: the same repository.
inline const Provider<AuthRepository> passwordResetRepositoryProvider{
    [](Scope& scope) { return scope.read(authRepositoryProvider); }, "passwordResetRepositoryProvider"};

inline const Provider<RemoteSignOut> remoteSignOutProvider{
    [](Scope& scope) {
      auto datasource = scope.read(authDatasourceProvider);
      return std::make_shared<RemoteSignOut>([datasource](const QString& token) { return datasource->signOut(token); });
    },
    "remoteSignOutProvider"};

// Lives as long as the process; starts Idle.
std::shared_ptr<AuthNotifier> makeAuthNotifier(Scope& scope);
inline const Provider<AuthNotifier> authNotifierProvider{makeAuthNotifier, "authNotifierProvider"};

}  // namespace morvia
