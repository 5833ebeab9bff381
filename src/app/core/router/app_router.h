#pragma once
#include "core/providers/notifier.h"
#include "core/router/route_table.h"

#include <functional>
#include <memory>
#include <optional>

namespace morvia {

// What the redirect needs to know at one moment.
struct RedirectInputs {
  bool sessionLoading = false;
  bool deviceLoading = false;
  bool signedIn = false;
  bool enrolled = false;
  // Where the permission rules send a route the user may not see, or nothing.
  std::function<std::optional<QString>(const QString& pattern, const QString& location)> permissionRedirect;
  // The developer tools were unlocked in this run; until then "/dev" and everything
  // below it lead to "/home".
  bool devToolsUnlocked = false;
};

// The redirect rules, in order: wait while loading; signed out -> "/login"; signed in
// at "/login" -> "/home" or "/device-setup"; not enrolled -> "/device-setup"; the
// developer tools while locked -> "/home"; then the permission rules. Pure, so it can be tested without widgets.
std::optional<QString> appRedirect(const RedirectInputs& inputs, const RouteMatch& target);

// The navigation state: a stack of matched locations (the top one is shown), or an
// error page for an unknown location or a redirect loop.
struct RouterState {
  enum class Error { None, NotFound, RedirectLimit };
  QList<RouteMatch> stack;
  Error error = Error::None;
  QString errorLocation;

  const RouteMatch* current() const { return stack.isEmpty() ? nullptr : &stack.last(); }
  bool operator==(const RouterState& o) const {
    return stack == o.stack && error == o.error && errorLocation == o.errorLocation;
  }
};

// The router: go replaces the stack, push adds a page (with an optional record), pop
// returns. Every navigation and every refresh runs the redirect, following at most
// five redirects.
class AppRouter : public Notifier<RouterState> {
 public:
  static constexpr int kRedirectLimit = 5;
  static constexpr int kFadeInMs = 200;
  static constexpr int kFadeOutMs = 300;
  static constexpr const char* kHomeLocation = "/home";

  using InputsSource = std::function<RedirectInputs()>;

  explicit AppRouter(InputsSource inputs, QList<RouteDef> routes = appRoutes(),
                     const QString& initialLocation = QStringLiteral("/login"));

  void go(const QString& location, const QVariant& extra = {});
  void push(const QString& location, const QVariant& extra = {});
  bool canPop() const { return state().stack.size() > 1; }
  void pop();
  // The one way back, for a page bar's back button and the back keys alike: to the page
  // below, else to the home (nothing at the home itself).
  bool canGoBack() const;
  void back();
  // Re-runs the redirect for the current location (session or enrolment changed).
  void refresh();
  // Whether `location` would be shown as asked, not redirected (a page the user's role
  // may not open leads elsewhere): a link to it is offered only then.
  bool leadsTo(const QString& location) const;

  QString location() const;

  // Asked before every route change of go, push, pop and back (what the user leaves by
  // whatever button, key or link): it calls `proceed` to change the route, at once or
  // after a question, or never. A refresh is no leave of the user's and is not asked
  // about. One guard at a time; an empty one removes it.
  using LeaveGuard = std::function<void(std::function<void()> proceed)>;
  void setLeaveGuard(LeaveGuard guard) { leaveGuard_ = std::move(guard); }
  // While the leave guard is asked: how many pages of the current stack the change keeps
  // (a push keeps them all, a pop all but the top, a go none but a common start), so the
  // guard knows which pages it would drop.
  qsizetype keptByChange() const { return keptByChange_; }

 private:
  enum class Mode { Go, Push };
  void navigate(const QString& location, const QVariant& extra, Mode mode);
  // The state a navigation leads to; none when it changes nothing.
  std::optional<RouterState> resolve(const QString& location, const QVariant& extra, Mode mode) const;
  // Runs `change` once the leave guard lets it; `kept` is what the change keeps of the stack.
  void guarded(std::function<void()> change, qsizetype kept);
  qsizetype keptOf(const std::optional<RouterState>& after) const;
  void popNow();

  InputsSource inputs_;
  QList<RouteDef> routes_;
  LeaveGuard leaveGuard_;
  bool guarding_ = false;  // a change the guard let through may change the route again
  qsizetype keptByChange_ = 0;
  // Lives as long as the router: a change the guard lets through later finds it gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace morvia
