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

AuthNotifier::AuthNotifier(Scope& scope, std::shared_ptr<SignIn> signInUseCase, QObject* parent)
    : Notifier<AuthState>(AuthState::idle(), parent), scope_(scope), signIn_(std::move(signInUseCase)) {}

void AuthNotifier::reset() { setState(AuthState::idle()); }

void AuthNotifier::fail(const Failure& failure) {
  const auto kind = AuthException::kindOf(failure);
  if (kind == AuthException::Kind::PasswordChangeRequired) setState(AuthState::passwordChangeRequired());
  else if (kind) setState(AuthState::failure(failure.message()));
  else setState(AuthState::failure(kUnexpected));
}

QFuture<void> AuthNotifier::signIn(const QString& username, const QString& password) {
  setState(AuthState::loading());
  auto answered = attempt([this, username, password] { return (*signIn_)(username, password); });
  auto guarded = thenOnUi(answered, this, [this](AuthSession session) -> QFuture<AuthSession> {
    auto guard = std::make_shared<LocalDataGuard>(scope_.read(db::appDatabaseProvider),
                                                  scope_.read(preferencesServiceProvider).get());
    return thenOnUi(
        guard->prepareFor(session.orgId), this,
        [this, session, guard](bool ownerChanged) {
          // The enrolment may have gone with the other organisation's data: read it again.
          if (ownerChanged && scope_.isCreated(deviceInfoProvider)) scope_.read(deviceInfoProvider)->reload();
          return session;
        },
        [this, session, guard](const Failure& failure) -> AuthSession {
          if (AuthException::kindOf(failure) == AuthException::Kind::LocalDataPending) {
            // This session is never stored: end it on the server without waiting.
            try {
              (void)(*scope_.read(remoteSignOutProvider))(session.sessionToken);
            } catch (...) {
            }
          }
          throw failure;
        });
  });
  return thenOnUi(
      guarded, this,
      [this](AuthSession session) {
        try {
          scope_.read(sessionProvider)->save(session);
        } catch (const Failure& failure) {
          fail(failure);  // signed in on the server, but not kept here: not a success
          return;
        }
        setState(AuthState::success());
      },
      [this](const Failure& failure) { fail(failure); });
}

QFuture<bool> AuthNotifier::changeForcedPassword(const QString& username, const QString& currentPassword,
                                                 const QString& newPassword) {
  setState(AuthState::loading());
  auto changed = attempt([this, username, currentPassword, newPassword] {
    return scope_.read(authRepositoryProvider)->changeForcedPassword(username, currentPassword, newPassword);
  });
  return thenOnUi(
      changed, this,
      [this, username, newPassword] { return thenOnUi(signIn(username, newPassword), this, [] { return true; }); },
      [this](const Failure& failure) {
        if (AuthException::isAuthException(failure)) setState(AuthState::failure(failure.message()));
        else setState(AuthState::failure(kUnexpected));
        return readyFuture(false);
      });
}

}  // namespace morvia
