#pragma once
// The one report scope of the process, shared by every report tab. Preset periods are
// worked out on the clock's local date: when the terminal stays open past midnight,
// "Hoy" is the day on which a report is asked for, not the day the preset was chosen.
#include "core/providers/notifier.h"
#include "core/providers/scope.h"
#include "features/reports/domain/sales_period.h"

#include <memory>

namespace morvia {

class Clock;
class SessionNotifier;

class SalesScopeNotifier : public Notifier<SalesScope> {
 public:
  // Starts with this month and all stores.
  SalesScopeNotifier(std::shared_ptr<Clock> clock, std::shared_ptr<SessionNotifier> session);

  void setPreset(SalesPeriodPreset preset);
  void setCustom(QDate a, QDate b);
  void setStore(const QString& storeId);

  // The scope a report is to be asked for now: a preset period whose days have moved
  // since it was worked out is worked out again (and published) first.
  const SalesScope& forLoad();

  QDate today() const;

 private:
  void onSession();

  std::shared_ptr<Clock> clock_;
  std::shared_ptr<SessionNotifier> session_;
  QDate computedOn_;
  QString orgId_;
};

extern const Provider<SalesScopeNotifier> salesScopeProvider;

}  // namespace morvia
