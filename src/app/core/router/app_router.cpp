/*
 * Turns requested locations into a stack of matched pages, applying the redirect rules at each
 * step. go and push resolve a request twice: once beforehand, to count the pages that would stay,
 * and again when the leave guard proceeds, so the outcome follows the state and inputs of that
 * moment. The first result is only counted, not stored. The constructor and refresh navigate
 * directly, without asking the guard.
 */
#include "core/router/app_router.h"

namespace morvia {

std::optional<QString> appRedirect(const RedirectInputs& inputs, const RouteMatch& target) {
  if (inputs.sessionLoading || inputs.deviceLoading) return std::nullopt;
  const QString at = target.matchedLocation;
  const QString login = QStringLiteral("/login");
  const QString deviceSetup = QStringLiteral("/device-setup");
  // At "/login" nothing is returned, rather than "/login", so "/login?a=1" keeps its query instead
  // of being redirected to the bare path.
  if (!inputs.signedIn) return at == login ? std::nullopt : std::optional<QString>(login);
  if (at == login) return inputs.enrolled ? QStringLiteral("/home") : deviceSetup;
  if (!inputs.enrolled && at != deviceSetup) return deviceSetup;
  // Read from the route the matcher chose, so no spelling of a location reaches these pages.
  const QString pattern = target.pattern();
  // The slash in the prefix matters: "/dev/db" is caught, while "/device-setup", which also begins
  // with "/dev", is not.
  const bool devTools = pattern == QLatin1String("/dev") || pattern.startsWith(QLatin1String("/dev/")) ||
                        at == QLatin1String("/dev") || at.startsWith(QLatin1String("/dev/"));
  if (!inputs.devToolsUnlocked && devTools)
    return QStringLiteral("/home");
  if (inputs.permissionRedirect) return inputs.permissionRedirect(target.pattern(), at);
  return std::nullopt;
}

AppRouter::AppRouter(InputsSource inputs, QList<RouteDef> routes, const QString& initialLocation)
    : inputs_(std::move(inputs)), routes_(std::move(routes)) {
  // Reads inputs_ at once, so the source must be ready to be called by now. The matches stored
  // from here on point into routes_, so that list must not change afterwards.
  navigate(initialLocation, {}, Mode::Go);
}

QString AppRouter::location() const {
  const auto* top = state().current();
  if (state().error != RouterState::Error::None) return state().errorLocation;
  return top ? top->location : QString();
}

void AppRouter::go(const QString& location, const QVariant& extra) {
  guarded([this, location, extra] { navigate(location, extra, Mode::Go); }, keptOf(resolve(location, extra, Mode::Go)));
}
void AppRouter::push(const QString& location, const QVariant& extra) {
  guarded([this, location, extra] { navigate(location, extra, Mode::Push); }, keptOf(resolve(location, extra, Mode::Push)));
}

// Counts the pages both stacks share from the bottom: with "/home" and "/catalog" open, a new
// stack of "/home" alone keeps 1 and one of "/login" alone keeps 0. No new state means nothing
// changes, so all are kept.
qsizetype AppRouter::keptOf(const std::optional<RouterState>& after) const {
  const QList<RouteMatch>& now = state().stack;
  if (!after) return now.size();
  qsizetype keep = 0;
  while (keep < now.size() && keep < after->stack.size() && now[keep] == after->stack[keep]) ++keep;
  return keep;
}

void AppRouter::guarded(std::function<void()> change, qsizetype kept) {
  if (!leaveGuard_ || guarding_) {
    change();
    return;
  }
  keptByChange_ = kept;
  // A copy, so the guard can be replaced or removed while it is still running.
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
  guarded([this] { popNow(); }, state().stack.size() - 1);
}

void AppRouter::popNow() {
  // Checked again because the guard may proceed late, when the stack may already be down to one
  // page.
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
  // Only the top page is judged, but a redirect replaces the whole stack.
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
  if (auto resolved = resolve(requested, extra, mode)) setState(std::move(*resolved));
}

std::optional<RouterState> AppRouter::resolve(const QString& requested, const QVariant& extra, Mode mode) const {
  QString location = requested;
  QVariant carried = extra;
  // Read once, so every redirect of the chain is judged by the same values.
  const RedirectInputs inputs = inputs_ ? inputs_() : RedirectInputs{};
  for (int redirects = 0;; ++redirects) {
    auto match = matchLocation(routes_, location, carried);
    if (!match) {
      RouterState out = state();
      out.error = RouterState::Error::NotFound;
      out.errorLocation = location;
      return out;
    }
    auto target = appRedirect(inputs, *match);
    if (!target || *target == match->location) {
      RouterState out = state();
      out.error = RouterState::Error::None;
      out.errorLocation.clear();
      // A push that was redirected elsewhere by the permission rules still adds a page
      // over the ones below it (the user can come back); one sent to sign-in or to the
      // enrolment starts afresh, and one that lands where the user already is changes
      // nothing.
      const bool startsAfresh =
          match->matchedLocation == QLatin1String("/login") || match->matchedLocation == QLatin1String("/device-setup");
      if (mode == Mode::Go || (redirects > 0 && startsAfresh)) {
        out.stack.clear();
      } else if (redirects > 0 && state().error == RouterState::Error::None && !out.stack.isEmpty() &&
                 out.stack.last().location == match->location) {
        // Only a redirected push ends here; pushing the shown location directly adds it a second
        // time.
        return std::nullopt;
      }
      out.stack.append(*match);
      return out;
    }
    // With a limit of 5, redirects runs from 0 to 4 for the ones followed; at 5 the sixth is
    // refused.
    if (redirects + 1 > kRedirectLimit) {
      RouterState out = state();
      out.error = RouterState::Error::RedirectLimit;
      out.errorLocation = requested;
      return out;
    }
    location = *target;
    // The record belongs to the requested page; the redirect's target gets none.
    carried = QVariant();
  }
}

}  // namespace morvia
