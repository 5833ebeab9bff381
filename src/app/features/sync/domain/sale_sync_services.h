#pragma once
// The upload passes that the counter and the cash drawer start after writing, the
// count of sales still waiting for upload, and the applied promotions of a stored sale
// as the upload reads them. Until the sync engine binds its own, the upload passes do
// nothing and the pending count stays unknown (none), never a made-up zero.
#include "core/providers/notifier.h"
#include "core/providers/scope.h"
#include "core/providers/stand_in.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace morvia {

// One line discount of an applied promotion: the line's index in the sale's line list.
struct AppliedSalePromotionLine {
  int lineIndex = 0;
  int64_t discountCents = 0;
  double freeQty = 0;
  friend bool operator==(const AppliedSalePromotionLine&, const AppliedSalePromotionLine&) = default;
};

// An applied promotion of a stored sale; `rewardType` is the stored code
// ("percentage", "fixed_amount", "free_items", "bundle_price").
struct AppliedSalePromotion {
  QString promotionId;
  QString name;
  QString rewardType;
  int64_t discountCents = 0;
  QList<AppliedSalePromotionLine> lines;
  friend bool operator==(const AppliedSalePromotion&, const AppliedSalePromotion&) = default;
};

// One pass of the sale upload: every pending or failed completed sale is sent; a call
// while a pass runs returns at once.
class SaleSyncNotifier {
 public:
  virtual ~SaleSyncNotifier() = default;
  [[nodiscard]] virtual Future<void> sync() = 0;
};

// The upload of the pending openings, movements and closings of the cash sessions.
class CashSessionSyncService {
 public:
  virtual ~CashSessionSyncService() = default;
  [[nodiscard]] virtual Future<void> syncPending() = 0;
};

// The number of local sales still waiting for upload; none while it is not known.
class PendingSyncCountNotifier : public Notifier<std::optional<int64_t>> {
 public:
  explicit PendingSyncCountNotifier(std::optional<int64_t> initial = std::nullopt)
      : Notifier<std::optional<int64_t>>(initial) {}
  const std::optional<int64_t>& count() const { return state(); }

 protected:
  void setCount(std::optional<int64_t> count) { setState(count); }
};

// The stand-ins used while no sync engine is bound: they upload nothing.
class IdleSaleSyncNotifier final : public SaleSyncNotifier, public StandIn {
 public:
  [[nodiscard]] Future<void> sync() override;
  const char* owner() const override { return "sync_engine"; }
};

class IdleCashSessionSyncService final : public CashSessionSyncService, public StandIn {
 public:
  [[nodiscard]] Future<void> syncPending() override;
  const char* owner() const override { return "sync_engine"; }
};

inline const Provider<SaleSyncNotifier> saleSyncNotifierProvider{
    [](Scope&) -> std::shared_ptr<SaleSyncNotifier> { return std::make_shared<IdleSaleSyncNotifier>(); },
    "saleSyncNotifierProvider"};

inline const Provider<CashSessionSyncService> cashSessionSyncServiceProvider{
    [](Scope&) -> std::shared_ptr<CashSessionSyncService> { return std::make_shared<IdleCashSessionSyncService>(); },
    "cashSessionSyncServiceProvider"};

inline const Provider<PendingSyncCountNotifier> pendingSyncCountProvider{
    [](Scope&) { return std::make_shared<PendingSyncCountNotifier>(); }, "pendingSyncCountProvider"};

}  // namespace morvia
