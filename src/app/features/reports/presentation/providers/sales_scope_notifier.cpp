/*
 * Holds the period and store that reports are asked for and publishes changes to them. Preset
 * periods are computed from today() and stamped in computedOn_; forLoad() compares that stamp with
 * the clock and goes through setPreset() again when the day has moved. A session change resets the
 * store only if the organisation differs.
 */
#include "features/reports/presentation/providers/sales_scope_notifier.h"

#include "core/providers/core_providers.h"
#include "core/session/session_provider.h"

namespace morvia {

namespace {

QString orgIdOf(const SessionNotifier& session) {
  const auto s = session.session();
  return s ? s->orgId : QString();
}

}  // namespace

SalesScopeNotifier::SalesScopeNotifier(std::shared_ptr<Clock> clock, std::shared_ptr<SessionNotifier> session)
    : clock_(std::move(clock)), session_(std::move(session)) {
  computedOn_ = today();
  setState({SalesPeriod::ofPreset(SalesPeriodPreset::thisMonth, computedOn_), QString()});
  if (session_) {
    orgId_ = orgIdOf(*session_);
    connect(session_.get(), &NotifierBase::changed, this, [this] { onSession(); });
  }
}

QDate SalesScopeNotifier::today() const { return clock_->now().date(); }

void SalesScopeNotifier::setPreset(SalesPeriodPreset preset) {
  // Stamped before publishing, so a listener that calls forLoad() finds the date current and does
  // not compute the period again.
  computedOn_ = today();
  setState(state().withPeriod(SalesPeriod::ofPreset(preset, computedOn_)));
}

void SalesScopeNotifier::setCustom(QDate a, QDate b) { setState(state().withPeriod(SalesPeriod::custom(a, b))); }

void SalesScopeNotifier::setStore(const QString& storeId) { setState(state().withStore(storeId)); }

const SalesScope& SalesScopeNotifier::forLoad() {
  // A custom period has fixed dates, so a new day leaves it alone.
  if (state().period.preset != SalesPeriodPreset::custom && today() != computedOn_) setPreset(state().period.preset);
  return state();
}

void SalesScopeNotifier::onSession() {
  // A store of another organisation would filter every report of the new one while the
  // picker reads "Todas".
  const QString org = orgIdOf(*session_);
  if (org == orgId_) return;
  orgId_ = org;
  if (!state().storeId.isEmpty()) setStore(QString());
}

const Provider<SalesScopeNotifier> salesScopeProvider{
    [](Scope& scope) {
      return std::make_shared<SalesScopeNotifier>(scope.read(clockProvider), scope.read(sessionProvider));
    },
    "salesScopeProvider"};

}  // namespace morvia
