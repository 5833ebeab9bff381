#include "core/router/app_router.h"

namespace morvia {

std::optional<QString> appRedirect(const RedirectInputs& inputs, const RouteMatch& target) {
  if (inputs.sessionLoading || inputs.deviceLoading) return std::nullopt;
  const QString at = target.matchedLocation;
  const QString login = QStringLiteral("/login");
  const QString deviceSetup = QStringLiteral("/device-setup");
  if (!inputs.signedIn) return at == login ? std::nullopt : std::optional<QString>(login);
  if (at == login) return inputs.enrolled ? QStringLiteral("/home") : deviceSetup;
  if (!inputs.enrolled && at != deviceSetup) return deviceSetup;
  // Read from the route the matcher chose, so no spelling of a location reaches these pages.
  const QString pattern = target.pattern();
  const bool devTools = pattern == QLatin1String("/dev") || pattern.startsWith(QLatin1String("/dev/")) ||
                        at == QLatin1String("/dev") || at.startsWith(QLatin1String("/dev/"));
  if (!inputs.devToolsUnlocked && devTools)
    return QStringLiteral("/home");
  if (inputs.permissionRedirect) return inputs.permissionRedirect(target.pattern(), at);
  return std::nullopt;
}

AppRouter::AppRouter(InputsSource inputs, QList<RouteDef> routes, const QString& initialLocation)
    : inputs_(std::move(inputs)), routes_(std::move(routes)) {
  navigate(initialLocation, {}, Mode::Go);
}

QString AppRouter::location() const {
  const auto* top = state().current();
  if (state().error != RouterState::Error::None) return state().errorLocation;
  return top ? top->location : QString();
}

void AppRouter::go(const QString& location, const QVariant& extra) {
  guarded([this, location, extra] { navigate(location, extra, Mode::Go); });
}
void AppRouter::push(const QString& location, const QVariant& extra) {
  guarded([this, location, extra] { navigate(location, extra, Mode::Push); });
}

void AppRouter::guarded(std::function<void()> change) {
  if (!leaveGuard_ || guarding_) {
    change();
    return;
  }
  const LeaveGuard guard = leaveGuard_;
  std::weak_ptr<bool> alive = alive_;
  guard([this, alive, change = std::move(change)] {
    if (alive.expired()) return;
    const bool was = guarding_;
    guarding_ = true;
    change();
    guarding_ = was;
  });
}

void AppRouter::pop() {
  if (!canPop()) return;
  guarded([this] { popNow(); });
}

void AppRouter::popNow() {
  if (!canPop()) return;
  RouterState next = state();
  next.stack.removeLast();
  next.error = RouterState::Error::None;
  next.errorLocation.clear();
  setState(std::move(next));
}

bool AppRouter::canGoBack() const {
  if (canPop() || state().error != RouterState::Error::None) return true;
  const auto* top = state().current();
  return top && top->matchedLocation != QLatin1String(kHomeLocation);
}

void AppRouter::back() {
  if (canPop()) pop();
  else if (canGoBack()) go(QString::fromLatin1(kHomeLocation));
}

void AppRouter::refresh() {
  const auto* top = state().current();
  if (!top || state().error != RouterState::Error::None) {
    if (state().error != RouterState::Error::None) navigate(state().errorLocation, {}, Mode::Go);
    return;
  }
  const RedirectInputs inputs = inputs_ ? inputs_() : RedirectInputs{};
  if (auto target = appRedirect(inputs, *top)) navigate(*target, {}, Mode::Go);
}

bool AppRouter::leadsTo(const QString& location) const {
  const auto match = matchLocation(routes_, location);
  if (!match) return false;
  const RedirectInputs inputs = inputs_ ? inputs_() : RedirectInputs{};
  const auto target = appRedirect(inputs, *match);
  return !target || *target == match->location;
}

void AppRouter::navigate(const QString& requested, const QVariant& extra, Mode mode) {
  QString location = requested;
  QVariant carried = extra;
  const RedirectInputs inputs = inputs_ ? inputs_() : RedirectInputs{};
  for (int redirects = 0;; ++redirects) {
    auto match = matchLocation(routes_, location, carried);
    if (!match) {
      RouterState next = state();
      next.error = RouterState::Error::NotFound;
      next.errorLocation = location;
      setState(std::move(next));
      return;
    }
    auto target = appRedirect(inputs, *match);
    if (!target || *target == match->location) {
      RouterState next = state();
      next.error = RouterState::Error::None;
      next.errorLocation.clear();
      // A push that was redirected elsewhere by the permission rules still adds a page
      // over the ones below it (the user can come back); one sent to sign-in or to the
      // enrolment starts afresh, and one that lands where the user already is changes
      // nothing.
      const bool startsAfresh =
          match->matchedLocation == QLatin1String("/login") || match->matchedLocation == QLatin1String("/device-setup");
      if (mode == Mode::Go || (redirects > 0 && startsAfresh)) {
        next.stack.clear();
      } else if (redirects > 0 && state().error == RouterState::Error::None && !next.stack.isEmpty() &&
                 next.stack.last().location == match->location) {
        return;
      }
      next.stack.append(*match);
      setState(std::move(next));
      return;
    }
    if (redirects + 1 > kRedirectLimit) {
      RouterState next = state();
      next.error = RouterState::Error::RedirectLimit;
      next.errorLocation = requested;
      setState(std::move(next));
      return;
    }
    location = *target;
    carried = QVariant();
  }
}

}  // namespace morvia
