#pragma once
// The promotions in force at the counter, read from the local replica that the sync
// fills, and the local names of the items a promotion names.
#include "core/providers/scope.h"
#include "features/promotions/domain/promotion_engine.h"
#include "features/promotions/domain/promotion_entity.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QMap>

#include <memory>
#include <optional>

namespace morvia {

namespace db {
class AppDatabase;
struct PromotionRow;
template <class T>
class CachedRead;
}  // namespace db

// A stored promotion as the engine sees it, or none when one of its codes (reward,
// "per", a rule's type, a target's match type) is not recognised: a promotion that
// cannot be read whole must not be applied in part.
std::optional<PromotionEntity> promotionFromRow(const db::PromotionRow& row);

// The promotions in force, prepared for the engine: shared, never changed once made.
using ActivePromotions = std::shared_ptr<const PreparedPromotions>;

class PromotionRepository {
 public:
  // Lives on the thread of the database object (the UI thread).
  explicit PromotionRepository(std::shared_ptr<db::AppDatabase> database);
  ~PromotionRepository();

  // The organisation's active promotions valid on the local date of `now`, highest
  // priority first, then oldest first. Unreadable promotions are left out.
  [[nodiscard]] Future<QList<PromotionEntity>> activeFor(const QString& orgId, const QDateTime& now);
  // The same, prepared for the engine. They are read, mapped and prepared on the
  // database worker, and kept until the promotion tables change (then read again at
  // once), so that a scan between two changes reads nothing.
  [[nodiscard]] Future<ActivePromotions> activePrepared(const QString& orgId, const QDateTime& now);
  // The local names of the products and services the targets name, by id; ids not in
  // the local catalogue are absent.
  [[nodiscard]] Future<QMap<QString, QString>> itemNames(const QList<PromotionTarget>& targets);

 private:
  std::shared_ptr<db::AppDatabase> database_;
  std::unique_ptr<db::CachedRead<ActivePromotions>> active_;
};

extern const Provider<PromotionRepository> promotionRepositoryProvider;

}  // namespace morvia
