/*
 * Keeps the signed-in user's organisation in step with the session. Every session change and every
 * invalidate goes through follow, which either publishes a state at once or starts a request whose
 * answer publishes it later. The key in askedFor_ prevents needless requests, and generation_
 * discards answers that have been overtaken.
 */
#include "features/settings/presentation/providers/current_org_provider.h"

#include "core/providers/on_ui.h"
#include "core/providers/future_steps.h"
#include "core/session/session_provider.h"
#include "features/settings/data/settings_repository_impl.h"

namespace morvia {

std::shared_ptr<CurrentOrgNotifier> makeCurrentOrgNotifier(Scope& scope) {
  return std::make_shared<CurrentOrgNotifier>(scope.read(sessionProvider), *scope.read(getOrganizationProvider));
}

CurrentOrgNotifier::CurrentOrgNotifier(std::shared_ptr<SessionNotifier> session,
                                       GetOrganization getOrganization, QObject* parent)
    : Notifier<CurrentOrgState>(CurrentOrgState::loading(), parent),
      session_(std::move(session)),
      getOrganization_(std::move(getOrganization)) {
  connect(session_.get(), &NotifierBase::changed, this, [this] { follow(false); });
  // The signal reports only later changes, so the session as it stands now is taken up here.
  follow(false);
}

void CurrentOrgNotifier::invalidate() { follow(true); }

void CurrentOrgNotifier::follow(bool force) {
  const SessionState session = session_->state();
  if (session.isLoading() && !session.hasValue()) {
    // Raising the generation also drops an answer still on its way, which would otherwise replace
    // this state with the organisation of a session that is gone.
    ++generation_;
    askedFor_.clear();
    setState(CurrentOrgState::loading());
    return;
  }
  const std::optional<AuthSession> current = session.hasValue() ? session.value() : std::nullopt;
  if (!current || current->orgId.isEmpty()) {
    ++generation_;
    askedFor_.clear();
    setState(CurrentOrgState::data(std::nullopt));
    return;
  }
  // The session notifier publishes every save, even an equal one: ask again only for
  // another organisation or another sign-in.
  const QString key = current->orgId + QLatin1Char('\n') + current->sessionToken;
  // An equal key is skipped even while its request is still running. After an error the next
  // session change tries again with the same key.
  if (!force && key == askedFor_ && !state().hasError()) return;
  askedFor_ = key;
  // If requests 1 and 2 overlap, the answer to 1 no longer equals generation_ and is ignored,
  // whichever arrives last.
  const int generation = ++generation_;
  setState(CurrentOrgState::loading());
  onUi(
      attempt([this] { return getOrganization_.call(); }), this,
      [this, generation](const OrgEntity& org) {
        if (generation == generation_) setState(CurrentOrgState::data(org));
      },
      [this, generation](const Failure& failure) {
        if (generation == generation_) setState(CurrentOrgState::error(failure));
      });
}

}  // namespace morvia
