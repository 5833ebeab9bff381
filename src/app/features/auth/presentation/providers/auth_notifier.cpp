/*
 * Runs sign-in as a chain of futures and publishes its progress as AuthState values. The server's
 * answer passes through a LocalDataGuard for its organisation, then the session is saved, and
 * Success is published last, so a listener that sees it can count on the save having gone through.
 * A failure in one step skips the later ones and ends in a single handler. The forced password
 * change runs the same chain again with the new password.
 */
#include "features/auth/presentation/providers/auth_notifier.h"

#include "database/database_providers.h"
#include "core/providers/future_steps.h"
#include "core/providers/preferences_provider.h"
#include "features/auth/data/services/local_data_guard.h"
#include "features/auth/domain/entities/auth_exception.h"
#include "core/session/session_provider.h"
#include "features/device/presentation/providers/device_info_provider.h"

namespace morvia {

namespace {
const QString kUnexpected = QStringLiteral("Error inesperado. Intenta de nuevo.");
}

std::shared_ptr<AuthNotifier> makeAuthNotifier(Scope& scope) {
  AuthNotifier::Deps deps;
  deps.signIn = scope.read(signInUseCaseProvider);
  deps.repository = scope.read(authRepositoryProvider);
  deps.session = scope.read(sessionProvider);
  deps.database = scope.read(db::appDatabaseProvider);
  // A raw pointer: the notifier does not keep this service alive, so it must outlive every
  // sign-in.
  deps.preferences = scope.read(preferencesServiceProvider).get();
  deps.remoteSignOut = scope.read(remoteSignOutProvider);
  // The enrolment is read lazily by whoever needs it: signing in must not be what reads it first.
  deps.reloadEnrolment = [&scope] {
    if (scope.isCreated(deviceInfoProvider)) scope.read(deviceInfoProvider)->reload();
  };
  return std::make_shared<AuthNotifier>(std::move(deps));
}

AuthNotifier::AuthNotifier(Deps deps, QObject* parent)
    : Notifier<AuthState>(AuthState::idle(), parent), deps_(std::move(deps)) {}

void AuthNotifier::reset() { setState(AuthState::idle()); }

// Maps a failure to the state the page reacts to. A required password change has its own state,
// the other AuthException kinds show their message, and a failure without a kind shows the generic
// text instead of its own.
void AuthNotifier::fail(const Failure& failure) {
  const auto kind = AuthException::kindOf(failure);
  if (kind == AuthException::Kind::PasswordChangeRequired) setState(AuthState::passwordChangeRequired());
  else if (kind) setState(AuthState::failure(failure.message()));
  else setState(AuthState::failure(kUnexpected));
}

Future<void> AuthNotifier::signIn(const QString& username, const QString& password) {
  setState(AuthState::loading());
  auto answered = attempt([this, username, password] { return (*deps_.signIn)(username, password); });
  auto guarded = thenOnUi(answered, this, [this](AuthSession session) -> Future<AuthSession> {
    // Both continuations capture the guard, which keeps it alive until prepareFor has ended.
    auto guard = std::make_shared<LocalDataGuard>(deps_.database, deps_.preferences);
    return thenOnUi(
        guard->prepareFor(session.orgId), this,
        [this, session, guard](bool ownerChanged) {
          // The enrolment may have gone with the other organisation's data: read it again.
          if (ownerChanged) deps_.reloadEnrolment();
          return session;
        },
        [this, session, guard](const Failure& failure) -> AuthSession {
          if (AuthException::kindOf(failure) == AuthException::Kind::LocalDataPending) {
            // This session is never stored: end it on the server without waiting.
            runUnawaited(attempt([&] { return (*deps_.remoteSignOut)(session.sessionToken); }), this,
                         QStringLiteral("[Auth] cierre de la sesión en el servidor"), {});
          }
          // Thrown again so that the save below is skipped and the last handler publishes the
          // failure; returning the session here would store it.
          throw failure;
        });
  });
  return thenOnUi(
      guarded, this,
      [this](AuthSession session) {
        try {
          deps_.session->save(session);
        } catch (const Failure& failure) {
          fail(failure);  // signed in on the server, but not kept here: not a success
          return;
        }
        setState(AuthState::success());
      },
      [this](const Failure& failure) { fail(failure); });
}

Future<bool> AuthNotifier::changeForcedPassword(const QString& username, const QString& currentPassword,
                                                 const QString& newPassword) {
  setState(AuthState::loading());
  auto changed = attempt([this, username, currentPassword, newPassword] {
    return deps_.repository->changeForcedPassword(username, currentPassword, newPassword);
  });
  return thenOnUi(
      changed, this,
      [this, username, newPassword] { return thenOnUi(signIn(username, newPassword), this, [] { return true; }); },
      [this](const Failure& failure) {
        // Unlike fail(), this shows every auth exception as a plain Failure,
        // PasswordChangeRequired included.
        if (AuthException::isAuthException(failure)) setState(AuthState::failure(failure.message()));
        else setState(AuthState::failure(kUnexpected));
        // The state already holds the failure, so the future completes with false instead of
        // failing.
        return readyFuture(false);
      });
}

}  // namespace morvia
