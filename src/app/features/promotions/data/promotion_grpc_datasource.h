#pragma once
// The back office's client of the server's promotion service: listing, creating and
// updating promotions, and the pull that fills the local replica. Server answers are
// read leniently (an unknown reward reads as a 0 % discount; unknown rules and targets
// are dropped), unlike the local row mapping, which leaves a whole promotion out.
#include "core/providers/scope.h"
#include "features/promotions/domain/promotion_entity.h"
#include "platform/future.h"

#include <QtCore/QDateTime>
#include <QtCore/QFuture>

#include <memory>
#include <optional>

namespace morvia {

class ApiClients;

namespace promotion {
class PromotionItem;
class PromotionReward;
class PromotionRule;
class PromotionTarget;
}  // namespace promotion

// A promotion as the server reports it.
struct PromotionSyncItem {
  PromotionEntity promotion;
  QString orgId;
  QString validFrom;  // empty when unbounded
  QString validTo;
  bool active = true;
  std::optional<QDateTime> updatedAt;
  friend bool operator==(const PromotionSyncItem&, const PromotionSyncItem&) = default;
};

struct PromotionPage {
  QList<PromotionSyncItem> promotions;
  int total = 0;
};

// The date window an update sends. An edit sends back the window last received for the
// promotion: the form has no inputs for it, and empty texts would erase it.
struct PromotionValidity {
  QString validFrom;
  QString validTo;
  friend bool operator==(const PromotionValidity&, const PromotionValidity&) = default;
};

PromotionSyncItem promotionItemToSyncItem(const promotion::PromotionItem& item);
void promotionRewardToProto(const PromotionReward& reward, promotion::PromotionReward* out);
void promotionRuleToProto(const PromotionRule& rule, promotion::PromotionRule* out);
// The target the user chose; its match ids are the server's to fill and never sent.
void promotionTargetToProto(const PromotionTarget& target, promotion::PromotionTarget* out);

// Virtual so that a test can make a call fail in a way no server answer can. Every
// method fails with a PromotionException for a gRPC status (see
// throwPromotionFailureFor); other failures pass unchanged.
class PromotionGrpcDatasource {
 public:
  static constexpr int kPageSize = 50;

  explicit PromotionGrpcDatasource(std::shared_ptr<const ApiClients> clients) : clients_(std::move(clients)) {}

  virtual ~PromotionGrpcDatasource() = default;

  // The first page of 50 matching promotions, in the server's order.
  [[nodiscard]] virtual Future<PromotionPage> listPromotions(bool onlyActive, const QString& search) const;
  // Created without a date window; the active flag is the server's to set.
  [[nodiscard]] virtual Future<PromotionSyncItem> createPromotion(const PromotionEntity& promotion) const;
  [[nodiscard]] virtual Future<PromotionSyncItem> updatePromotion(bool active, const PromotionEntity& promotion,
                                             const PromotionValidity& validity) const;
  // The promotions changed since the watermark (an ISO-8601 text; empty for all).
  [[nodiscard]] Future<QList<PromotionSyncItem>> getPromotionsSync(const QString& lastUpdatedAt) const;

 private:
  std::shared_ptr<const ApiClients> clients_;
};

extern const Provider<PromotionGrpcDatasource> promotionGrpcDatasourceProvider;

}  // namespace morvia
