/*
 * Keeps the promotion list in step with the server and saves promotions, publishing each outcome
 * as a list state. The setters store their value and go through load, which sends both stored
 * values and publishes the answer only if no newer load has begun. A successful save ends in the
 * same load, so the list is read again from the server rather than patched locally. Loading and
 * saving both need a session with an organisation id.
 */
#include "features/promotions/presentation/providers/promotion_list_notifier.h"

#include "core/providers/on_ui.h"
#include "core/session/session_provider.h"
#include "features/promotions/data/promotion_exception.h"

#include <QtCore/QPromise>
#include <QtCore/QTimer>

namespace morvia {

PromotionListNotifier::PromotionListNotifier(std::shared_ptr<SessionNotifier> session,
                                             std::shared_ptr<PromotionGrpcDatasource> datasource)
    : Notifier(PromotionListState::loading()), session_(std::move(session)), datasource_(std::move(datasource)) {
  // The zero timer delays the first load until control is back in the event loop, after
  // construction has finished. Passing this as context drops the call if the notifier is destroyed
  // first.
  QTimer::singleShot(0, this, &PromotionListNotifier::load);
}

void PromotionListNotifier::load() {
  // The number goes up before the session check, so a load that stops there still outdates earlier
  // requests: with request 4 pending, load 5 fails at once and answer 4 is dropped when it comes.
  const quint64 generation = ++generation_;
  const auto current = session_->session();
  if (!current || current->orgId.isEmpty()) {
    setState(PromotionListState::failure(noSessionMessage()));
    return;
  }
  const bool onlyActive = onlyActive_;
  onUi(
      datasource_->listPromotions(onlyActive, search_), this,
      [this, generation, onlyActive](const PromotionPage& page) {
        if (generation != generation_) return;
        setState(PromotionListState::loaded(page.promotions, onlyActive));
      },
      [this, generation](const Failure& failure) {
        if (generation != generation_) return;
        // Failures outside the promotion family carry the generic text; shown the same
        // way, they leave the retry button rather than an endless progress indicator.
        setState(PromotionListState::failure(failure.message()));
      });
}

void PromotionListNotifier::setSearch(const QString& text) {
  search_ = text.trimmed();
  load();
}

void PromotionListNotifier::setOnlyActive(bool onlyActive) {
  onlyActive_ = onlyActive;
  load();
}

Future<std::optional<QString>> PromotionListNotifier::save(bool active, bool isNew, const PromotionEntity& promotion,
                                                            const PromotionValidity& validity) {
  // QPromise can only be moved, so a shared pointer lets both callbacks hold the one promise.
  auto promise = std::make_shared<QPromise<std::optional<QString>>>();
  promise->start();
  QFuture<std::optional<QString>> result = promise->future();
  const auto current = session_->session();
  if (!current || current->orgId.isEmpty()) {
    promise->addResult(std::optional<QString>(noSessionMessage()));
    promise->finish();
    return result;
  }
  // Creating passes neither the active flag nor the validity; only an update uses them.
  QFuture<PromotionSyncItem> call = isNew ? datasource_->createPromotion(promotion)
                                          : datasource_->updatePromotion(active, promotion, validity);
  onUi(
      call, this,
      [this, promise](const PromotionSyncItem&) {
        // The reload is started but not awaited: the caller may get its result while the state
        // still holds the old list.
        load();
        promise->addResult(std::nullopt);
        promise->finish();
      },
      [promise](const Failure& failure) {
        if (PromotionException::isPromotionException(failure)) {
          promise->addResult(std::optional<QString>(failure.message()));
        } else {
          promise->setException(std::make_exception_ptr(failure));
        }
        promise->finish();
      });
  return result;
}

const Provider<PromotionListNotifier> promotionListProvider{
    [](Scope& scope) {
      return std::make_shared<PromotionListNotifier>(scope.read(sessionProvider),
                                                     scope.read(promotionGrpcDatasourceProvider));
    },
    "promotionListProvider"};

}  // namespace morvia
