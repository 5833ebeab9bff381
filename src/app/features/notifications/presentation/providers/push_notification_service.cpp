/*
 * Takes push messaging through its whole life. start() ends the previous run, waits for its token
 * to be deleted and enters run(), which initialises the core, asks for permission, registers the
 * token, subscribes to messages and handles the initial one. The steps are asynchronous, so each
 * carries the number of its run and gives up once stop() or a newer start() has raised it. stop()
 * disconnects, unregisters and deletes, and leaves that work in cleanup_ for the next start to
 * wait on.
 */
#include "features/notifications/presentation/providers/push_notification_service.h"

#include "core/providers/future_steps.h"
#include "core/utils/host_os.h"
#include "platform/push_services.h"

#include <utility>

namespace morvia {

namespace {

// A failed step of the start; only its text reaches the log.
class PushStartFailure : public Failure {
 public:
  using Failure::Failure;
};

}  // namespace

PushNotificationService::PushNotificationService(platform::PushCoreService* core,
                                                 platform::PushMessagingService* messaging, PushNotificationDeps deps)
    : core_(core), messaging_(messaging), deps_(std::move(deps)) {}

PushNotificationService::~PushNotificationService() { stop(); }

QString PushNotificationService::shortToken(const QString& token) {
  // A token of 20 characters becomes 12 and an ellipsis; one of 12 or fewer is returned whole.
  return token.size() > 12 ? token.left(12) + QStringLiteral("…") : token;
}

void PushNotificationService::start(const QString&) {
  // start() logs its own failures; anything that still escapes reaches the log here.
  runUnawaited(start(), this, QStringLiteral("[Push] no se pudo activar"), {});
}

Future<void> PushNotificationService::start() {
  stop();
  // Read after stop(), which raises run_. Taken before it, the number would already be old and
  // every step would give up.
  const int run = run_;
  deps_.log(QStringLiteral("[Push] iniciando en ") + hostOsName());
  // The previous token is deleted before a new one is asked for, so the deletion can
  // never remove the token this start registers.
  QFuture<void> after = cleanup_.isValid() ? cleanup_ : readyFuture();
  // A stop() during the wait changes the number, and run() is then not entered.
  QFuture<void> started = thenOnUi(after, this, [this, run] { return current(run) ? this->run(run) : readyFuture(); });
  return recoverOnUi(started, this, [this](const Failure& failure) {
    if (deps_.logError) deps_.logError(QStringLiteral("[Push] no se pudo activar: ") + failure.message(), failure.detail());
  });
}

Future<void> PushNotificationService::run(int run) {
  if (!core_ || !messaging_) throw PushStartFailure(QStringLiteral("mensajería push no disponible"));
  // A core that is already available, as on a second start, is not initialised again.
  const bool initialisedBefore = core_->isAvailable();
  QFuture<bool> initialised = initialisedBefore ? readyFuture(true) : core_->initialize();
  QFuture<platform::PushPermission> permission = thenOnUi(
      initialised, this, [this, run, initialisedBefore](bool available) -> Future<platform::PushPermission> {
        if (!available) throw PushStartFailure(QStringLiteral("mensajería push no disponible"));
        if (!initialisedBefore) deps_.log(QStringLiteral("[Push] Firebase inicializado"));
        // For a replaced run Denied is only a filler: the next step checks the run first and
        // returns before looking at the status.
        if (!current(run) || !messaging_) return readyFuture(platform::PushPermission::Denied);
        return messaging_->requestPermission();
      });
  return thenOnUi(permission, this, [this, run](platform::PushPermission status) -> Future<void> {
    if (!current(run)) return readyFuture();
    deps_.log(QStringLiteral("[Push] permiso: ") + platform::pushPermissionName(status));
    // Only Denied ends the start here; every other status goes on to the token. It is a normal
    // end, not a failure.
    if (status == platform::PushPermission::Denied) {
      deps_.log(QStringLiteral("[Push] permiso denegado: Ajustes del Sistema → Notificaciones"));
      return readyFuture();
    }
    QFuture<void> registered = registerCurrentToken(run);
    QFuture<std::optional<platform::PushMessage>> initial =
        thenOnUi(registered, this, [this, run]() -> Future<std::optional<platform::PushMessage>> {
          // stop() may have run while the token was being fetched. Connecting now would add
          // subscriptions after it had already cleared them, and messages would keep arriving in a
          // stopped service.
          if (!current(run) || !messaging_) return readyFuture(std::optional<platform::PushMessage>());
          subscriptions_.append(connect(messaging_, &platform::PushMessagingService::tokenRefreshed, this,
                                        [this](const QString& token) { registerToken(token); }));
          subscriptions_.append(connect(messaging_, &platform::PushMessagingService::messageReceived, this,
                                        [this](const platform::PushMessage&) { deps_.refreshInbox(); }));
          subscriptions_.append(connect(messaging_, &platform::PushMessagingService::messageOpened, this,
                                        [this](const platform::PushMessage& message) { open(message); }));
          return messaging_->initialMessage();
        });
    return thenOnUi(initial, this, [this, run](std::optional<platform::PushMessage> message) {
      if (!current(run)) return;
      // Takes the same path as a message reported by messageOpened, so both open their route
      // alike.
      if (message) open(*message);
      deps_.log(QStringLiteral("[Push] activo"));
    });
  });
}

Future<void> PushNotificationService::registerCurrentToken(int run) {
  return thenOnUi(messaging_->token(), this, [this, run](const QString& token) {
    if (!current(run)) return;
    // An empty token does not fail the start. The subscriptions are still made, so a later
    // tokenRefreshed can register one.
    if (token.isEmpty()) {
      deps_.log(QStringLiteral("[Push] FCM no entregó token"));
      return;
    }
    deps_.log(QStringLiteral("[Push] token FCM: ") + shortToken(token));
    registerToken(token);
  });
}

void PushNotificationService::registerToken(const QString& token) {
  // Remembered before the call, so that stop unregisters it even if this call fails.
  token_ = token;
  // Nobody waits for this call: the start goes on while it runs, and a failure is only logged.
  // After a token refresh token_ holds the newer token, so that is the one stop() unregisters.
  onUi(
      attempt([this, token] { return deps_.registerToken(token); }), this,
      [this] { deps_.log(QStringLiteral("[Push] token registrado en el servidor")); },
      [this](const Failure& failure) {
        deps_.log(QStringLiteral("[Push] no se pudo registrar el token: ") + failure.message());
      });
}

void PushNotificationService::open(const platform::PushMessage& message) {
  const QString route = message.data.value(QStringLiteral("route")).toString();
  // A message without a route opens nothing.
  if (route.isEmpty()) return;
  if (deps_.openRoute) deps_.openRoute(route);
}

void PushNotificationService::stop() {
  // Raised even when there is no token to remove, so that steps still waiting for an answer give
  // up.
  ++run_;
  for (const auto& c : subscriptions_) disconnect(c);
  subscriptions_.clear();
  // Emptying token_ makes a repeated stop() harmless, such as the destructor's after an explicit
  // one: it finds no token, returns below and leaves the cleanup_ already under way in place.
  const std::optional<QString> token = std::exchange(token_, std::nullopt);
  if (!token || !core_ || !core_->isAvailable() || !messaging_) return;
  // Both steps run whatever the other gives; a failure goes to the log and stops nothing.
  // The chain hangs on the platform's messaging object, so it also finishes when this
  // service is disposed of right after stopping (hence the log is taken along).
  platform::PushMessagingService* messaging = messaging_.data();
  const auto logged = [log = deps_.log](QString what) {
    return [log, what = std::move(what)](const Failure& failure) {
      if (log) log(what + failure.message());
    };
  };
  auto unregistered = recoverOnUi(attempt([this, t = *token] { return deps_.unregisterToken(t); }), messaging,
                                  logged(QStringLiteral("[Push] no se pudo quitar el token del servidor: ")));
  auto deleted = thenOnUi(unregistered, messaging, [messaging]() -> Future<void> { return messaging->deleteToken(); });
  // Failures are turned into log lines here too, so cleanup_ ends normally and a failed deletion
  // does not keep the next start() from going on.
  cleanup_ = recoverOnUi(deleted, messaging, logged(QStringLiteral("[Push] no se pudo borrar el token: ")));
}

}  // namespace morvia
