/*
 * Changes the cart through a queue of asynchronous operations. The public cart calls only enqueue;
 * at its turn an operation typically copies the lines and row ids from the state, alters the
 * copies and passes them to commitCart, which fetches promotions, reprices, saves and then
 * publishes. Lines and row ids are parallel lists, so both must change at the same index. The
 * private helpers run inside an operation and must not enqueue and wait, since the queue moves on
 * only when that operation ends. init comes first: it sets the terminal and store that later steps
 * use.
 */
#include "features/pos/presentation/providers/pos_notifier.h"

#include "core/providers/core_providers.h"
#include "core/providers/future_steps.h"
#include "core/session/session_provider.h"
#include "database/database_providers.h"
#include "features/sync/domain/connectivity.h"
#include "database/app_database.h"
#include "database/daos/tax_document_daos.h"
#include "features/cash/domain/cash_session_actions.h"
#include "features/dte/domain/dte_services.h"
#include "features/pos/data/active_sale_local_datasource.h"
#include "features/pos/domain/sale_quantity.h"
#include "features/printing/domain/print_services.h"
#include "features/promotions/data/promotion_repository.h"
#include "features/promotions/domain/promotion_engine.h"
#include "features/sync/domain/sale_sync_services.h"

#include <QtCore/QDebug>
#include <QtCore/QPromise>

#include <algorithm>

namespace morvia {

void PosNotifier::debugLine(const QString& prefix, const Failure& failure) {
  QString line = prefix + failure.message();
  if (!failure.detail().isEmpty()) line += QLatin1Char(' ') + failure.detail();
  qDebug().noquote() << line;
}

PromotionsUnreadable::PromotionsUnreadable(QString detail)
    : Failure(QStringLiteral("No se pudieron leer las promociones de este terminal: la venta no cambió ni se cobró "
                             "sin ellas. Vuelve a intentarlo."),
              0, std::move(detail)) {}

PosNotifier::PosNotifier(PosDependencies deps) : deps_(std::move(deps)) {}

PosNotifier::~PosNotifier() = default;

// ---------------------------------------------------------------- the queue

template <class T>
Future<T> PosNotifier::enqueue(std::function<Future<T>()> operation) {
  // Shared, because the job is stored in a std::function, which must be copyable, and a QPromise
  // can only be moved.
  auto promise = std::make_shared<QPromise<T>>();
  promise->start();
  QFuture<T> result = promise->future();
  // Nothing of the operation runs yet: it reads the state when its turn comes, so it sees what the
  // operations before it published.
  queue_.push_back([this, operation = std::move(operation), promise] {
    // A failure goes to this caller's future, and the queue moves on: without runNext here, one
    // failed change would leave running_ true and block the rest.
    auto onError = [this, promise](const Failure& failure) {
      promise->setException(std::make_exception_ptr(failure));
      promise->finish();
      runNext();
    };
    if constexpr (std::is_void_v<T>) {
      onUi(attempt(operation), this,
           [this, promise] {
             promise->finish();
             runNext();
           },
           onError);
    } else {
      onUi(attempt(operation), this,
           [this, promise](T value) {
             promise->addResult(std::move(value));
             promise->finish();
             runNext();
           },
           onError);
    }
  });
  // A busy queue needs no push: the job in progress calls runNext when it ends. A call made while
  // a job is finishing its promise is also just queued, as running_ is still true then.
  if (!running_) runNext();
  return result;
}

// Completing a sale lives in pos_submit.cpp and goes through the same queue.
template Future<SubmitResult> PosNotifier::enqueue<SubmitResult>(std::function<Future<SubmitResult>()>);

void PosNotifier::runNext() {
  if (queue_.empty()) {
    running_ = false;
    return;
  }
  running_ = true;
  // The job is moved out first because it may finish at once and enter runNext again, which pops
  // the next entry while this one is still executing.
  auto job = std::move(queue_.front());
  queue_.pop_front();
  job();
}

// ---------------------------------------------------------------- start-up

Future<void> PosNotifier::init(const QString& terminalId, const QString& storeId) {
  return enqueue<void>([this, terminalId, storeId]() -> Future<void> {
    terminalId_ = terminalId;
    storeId_ = storeId;
    const QString orgId = deps_.orgId ? deps_.orgId() : QString();
    auto rate = deps_.database->siiEmisorConfigDao().get(orgId).then(
        QtFuture::Launch::Sync, [](const std::optional<db::SiiEmisorConfigData>& row) {
          // No row, or a rate of 0 or less, gives 19.0; a row with 10 gives 10. This step may run
          // on the thread that finished the read, so it touches no member.
          return (row && row->taxRatePct > 0) ? row->taxRatePct : 19.0;
        });
    // A failed read keeps the current rate.
    auto rateRead = thenOnUi(
        rate, this, [this](double pct) { publish({.taxRatePct = pct}); },
        reportFailure(QStringLiteral("[POS] tasa de IVA de la organización")));
    // The sale is restored after the rate is settled, because commitCart stores the totals with
    // the rate in the state.
    return thenOnUi(rateRead, this, [this] {
      auto restored = restoreActiveSale();
      // Unfinished documents are retried in the background; only a debug line on failure.
      auto outbox = deps_.outbox;
      // Not part of the returned future: init ends with the restored cart, however long signing
      // takes and even if it fails. Reporting starts only after signing has succeeded.
      onUi(
          attempt([outbox] { return outbox->signPending(); }), this,
          [this, outbox] {
            onUi(attempt([outbox] { return outbox->reportPending(); }), this, [] {},
                 [](const Failure& f) { debugLine(QStringLiteral("PosNotifier: outbox de DTE falló: "), f); });
          },
          [](const Failure& f) { debugLine(QStringLiteral("PosNotifier: outbox de DTE falló: "), f); });
      return restored;
    });
  });
}

Future<void> PosNotifier::restoreActiveSale() {
  return thenOnUi(deps_.sales->loadActiveSale(terminalId_), this,
                  [this](const std::optional<ActiveSaleSnapshot>& sale) -> Future<void> {
                    if (!sale) return readyFuture();
                    // Published before the commit, since commitCart takes the sale from the state:
                    // without the id it would create a second sale row.
                    publish({.activeSaleId = std::optional<QString>(sale->saleId),
                             .items = sale->items,
                             .itemDriftIds = sale->itemDriftIds});
                    return commitCart({sale->items, sale->itemDriftIds, {}, {}});
                  });
}

// ---------------------------------------------------------------- one cart change

Future<void> PosNotifier::commitCart(CartChange change) {
  // The sale row: the active one, or a new one written together with the first line
  // (so a failed first write leaves no empty sale behind).
  QFuture<std::optional<NewSale>> newSale =
      state().activeSaleId ? readyFuture(std::optional<NewSale>())
                           : thenOnUi(deps_.cashSessions->currentSessionId(terminalId_), this,
                                      [this](const std::optional<QString>& sessionId) {
                                        return std::optional<NewSale>(NewSale{terminalId_, sessionId, storeId_});
                                      });
  return thenOnUi(newSale, this, [this, change = std::move(change)](std::optional<NewSale> create) {
    const QString saleId = state().activeSaleId.value_or(ActiveSaleLocalDatasource::newId());
    return thenOnUi(evaluatePromotions(change.items), this,
                    [this, change, create, saleId](const PromotionOutcome& outcome) {
                      const Repriced repriced = reprice(change.items, change.ids, outcome, change.written);
                      CartWrite write;
                      write.saleId = saleId;
                      write.create = create;
                      write.deletes = change.deleted;
                      write.upserts = repriced.writes;
                      write.items = repriced.items;
                      write.taxRatePct = state().taxRatePct;
                      return thenOnUi(deps_.sales->saveCart(write), this,
                                      [this, saleId, items = repriced.items, ids = change.ids, outcome] {
                                        // The repriced lines are published, not the ones passed
                                        // in, so the discounts shown equal those just stored.
                                        publish({.activeSaleId = std::optional<QString>(saleId),
                                                 .items = items,
                                                 .itemDriftIds = ids,
                                                 .promotions = outcome});
                                      });
                    });
  });
}

PosNotifier::Repriced PosNotifier::reprice(const QList<CartItemEntity>& items, const QStringList& ids,
                                           const PromotionOutcome& outcome, std::optional<int> written) {
  Repriced out;
  out.items = items;
  for (int i = 0; i < out.items.size(); ++i) {
    const int64_t d = outcome.discountFor(i);
    const bool changed = out.items[i].promoDiscountCents != d;
    if (changed) out.items[i] = out.items[i].copyWith({.promoDiscountCents = d});
    // An empty written equals no index. The size test leaves a line without a row id out of the
    // writes, though its discount still changes in the cart.
    if ((changed || written == i) && i < ids.size()) out.writes.append({ids[i], out.items[i]});
  }
  return out;
}

// ---------------------------------------------------------------- adding lines

std::optional<int> PosNotifier::findUnitItem(const QString& itemId) const {
  // Weighed and hourly lines are passed over, so a unit added later never merges into one of them;
  // the first match wins.
  const auto& items = state().items;
  for (int i = 0; i < items.size(); ++i)
    if (items[i].itemId() == itemId && !items[i].weightQty) return i;
  return std::nullopt;
}

Future<void> PosNotifier::addProduct(const ProductEntity& product) {
  return enqueue<void>([this, product] {
    CartItemEntity line;
    line.product = product;
    return addOrIncrementUnitItem(line);
  });
}

Future<void> PosNotifier::addService(const ServiceEntity& service) {
  return enqueue<void>([this, service] {
    CartItemEntity line;
    line.service = service;
    return addOrIncrementUnitItem(line);
  });
}

Future<void> PosNotifier::addOrIncrementUnitItem(CartItemEntity line) {
  const auto found = findUnitItem(line.itemId());
  if (!found) {
    checkSaleLineGross(line.unitPriceCents(), line.quantity);
    return insertLine(state().items.size(), std::move(line));
  }
  const int index = *found;
  auto items = state().items;
  items[index] = items[index].copyWith({.quantity = items[index].quantity + 1});
  checkSaleLineQuantity(items[index].quantity);
  checkSaleLineGross(items[index].unitPriceCents(), items[index].quantity);
  // The index marks the row as written. Its discount may be unchanged, and then reprice would skip
  // it and the new quantity would not be stored.
  return commitCart({items, state().itemDriftIds, index, {}});
}

Future<void> PosNotifier::insertLine(int index, CartItemEntity line) {
  auto items = state().items;
  auto ids = state().itemDriftIds;
  // With 3 lines, index 7 becomes 3 and -1 becomes 0, so a line put back after the cart has shrunk
  // still lands inside it.
  const int at = std::clamp(index, 0, static_cast<int>(items.size()));
  items.insert(at, std::move(line));
  // The id goes in at the line's own position to keep both lists paired, and it is always new,
  // even for a line that is being restored.
  ids.insert(std::min(at, static_cast<int>(ids.size())), ActiveSaleLocalDatasource::newId());
  return commitCart({items, ids, at, {}});
}

Future<void> PosNotifier::addWeighableProduct(const ProductEntity& product, double weight) {
  return enqueue<void>([this, product, weight] {
    checkWeighedQuantity(product.unitPriceCents, weight);
    CartItemEntity line;
    line.product = product;
    line.weightQty = weight;
    return insertLine(state().items.size(), line);
  });
}

Future<void> PosNotifier::addHourlyService(const ServiceEntity& service, double hours) {
  return enqueue<void>([this, service, hours] {
    checkWeighedQuantity(service.unitPriceCents, hours);
    CartItemEntity line;
    line.service = service;
    // Hours share the field of weights, so updateWeightAt works for them too and findUnitItem
    // skips them.
    line.weightQty = hours;
    return insertLine(state().items.size(), line);
  });
}

// ---------------------------------------------------------------- changing lines

Future<void> PosNotifier::updateQuantity(const QString& itemId, int64_t quantity) {
  return enqueue<void>([this, itemId, quantity]() -> Future<void> {
    const auto found = findUnitItem(itemId);
    if (!found) return readyFuture();
    if (quantity <= 0) return removeAt(*found);
    checkSaleLineQuantity(quantity);
    checkSaleLineGross(state().items[*found].unitPriceCents(), quantity);
    if (!state().activeSaleId) return readyFuture();
    auto items = state().items;
    items[*found] = items[*found].copyWith({.quantity = quantity});
    return commitCart({items, state().itemDriftIds, *found, {}});
  });
}

Future<void> PosNotifier::updateWeightAt(int index, double value) {
  return enqueue<void>([this, index, value]() -> Future<void> {
    // Written as !(value > 0) so that NaN is refused as well. Zero leaves the line as it is,
    // unlike updateQuantity, where it removes the line; a unit line has no weight to change.
    if (!(value > 0) || index < 0 || index >= state().items.size() || !state().items[index].weightQty ||
        !state().activeSaleId)
      return readyFuture();
    checkWeighedQuantity(state().items[index].unitPriceCents(), value);
    auto items = state().items;
    items[index] = items[index].copyWith({.weightQty = value});
    return commitCart({items, state().itemDriftIds, index, {}});
  });
}

Future<void> PosNotifier::removeItemAt(int index) {
  return enqueue<void>([this, index] { return removeAt(index); });
}

Future<void> PosNotifier::removeAt(int index) {
  if (index < 0 || index >= state().items.size()) return readyFuture();
  auto items = state().items;
  auto ids = state().itemDriftIds;
  items.removeAt(index);
  QStringList deleted;
  if (index < ids.size()) deleted.append(ids.takeAt(index));
  // With no sale row there is nothing to save, and committing would create one, so only the state
  // changes.
  if (!state().activeSaleId) {
    publish({.items = items, .itemDriftIds = ids});
    return readyFuture();
  }
  // An emptied cart keeps its sale row, with totals of 0.
  return commitCart({items, ids, std::nullopt, deleted});
}

Future<void> PosNotifier::restoreItem(int index, const CartItemEntity& item) {
  return enqueue<void>([this, index, item] { return insertLine(index, item); });
}

Future<void> PosNotifier::voidSale() {
  return enqueue<void>([this]() -> Future<void> {
    if (!state().activeSaleId) return readyFuture();
    return thenOnUi(deps_.sales->voidSale(*state().activeSaleId), this, [this] {
      // Starting from a default state drops the lines, customer and promotions together. The tax
      // rate is carried over because init is what reads it.
      PosState fresh;
      fresh.taxRatePct = state().taxRatePct;
      fresh.lastSaleId = state().lastSaleId;
      setState(fresh);
    });
  });
}

Future<void> PosNotifier::setCustomer(const std::optional<CustomerEntity>& customer) {
  return enqueue<void>([this, customer]() -> Future<void> {
    // Published first because evaluatePromotions takes the customer and tags from the state.
    // Clearing has its own flag, as a field left empty in a change stays unchanged.
    if (customer) publish({.customer = *customer});
    else publish({.clearCustomer = true});
    // Choosing a customer before the first line must not create an empty sale; the choice waits in
    // the state, and the first commit prices with it.
    if (!state().activeSaleId) return readyFuture();
    return commitCart({state().items, state().itemDriftIds, std::nullopt, {}});
  });
}

// ---------------------------------------------------------------- promotions

Future<PromotionOutcome> PosNotifier::evaluatePromotions(const QList<CartItemEntity>& items) {
  // An empty cart needs no read, so the last line can be removed even while promotions cannot be
  // read.
  if (items.isEmpty()) return readyFuture(PromotionOutcome{});
  // Never a cart, nor a charge, without the promotions: the change or the charge fails
  // with the cart as it was, and the cashier tries again.
  const auto fallback = [](const Failure& f) -> PromotionOutcome {
    throw PromotionsUnreadable(f.message() + QLatin1Char(' ') + f.detail());
  };
  return recoverOnUi(
      attempt([&]() -> Future<PromotionOutcome> {
        const QString orgId = deps_.orgId ? deps_.orgId() : QString();
        if (orgId.isEmpty()) return readyFuture(PromotionOutcome{});
        // One moment serves both the read and the rules, so a promotion that ends between the two
        // is not judged by two different times.
        const QDateTime now = deps_.clock->now();
        return thenOnUi(deps_.promotions->activePrepared(orgId, now), this,
                        [this, items, now](const ActivePromotions& promotions) {
                          if (!promotions || promotions->isEmpty()) return PromotionOutcome{};
                          QList<PromoLine> lines;
                          lines.reserve(items.size());
                          for (int i = 0; i < items.size(); ++i) {
                            const auto& item = items[i];
                            PromoLine line;
                            // The position in the cart, which reprice later passes to discountFor;
                            // a different numbering would put discounts on the wrong lines.
                            line.index = i;
                            line.itemId = item.itemId();
                            line.isService = item.service.has_value();
                            line.categoryId = item.product ? item.product->categoryId : std::nullopt;
                            line.unitPriceCents = item.unitPriceCents();
                            line.quantity = item.quantity;
                            line.weightQty = item.weightQty;
                            line.grossCents = item.grossCents();
                            line.manualDiscountCents = item.manualDiscountCents;
                            lines.append(line);
                          }
                          PromoContext context;
                          context.now = now;
                          if (state().customer) {
                            context.customerId = state().customer->id;
                            context.customerTags = state().customer->tags;
                          }
                          // An empty id is left out, so the engine sees no store rather than a
                          // store named with an empty text.
                          if (!storeId_.isEmpty()) context.storeId = storeId_;
                          return applyPromotions(context, lines, *promotions);
                        });
      }),
      this, fallback);
}

// ---------------------------------------------------------------- provider

const Provider<PosNotifier> posNotifierProvider{
    [](Scope& scope) {
      PosDependencies deps;
      deps.database = scope.read(db::appDatabaseProvider);
      deps.sales = scope.read(activeSaleLocalDatasourceProvider);
      deps.cashSessions = scope.read(cashSessionActionsProvider);
      deps.promotions = scope.read(promotionRepositoryProvider);
      deps.clock = scope.read(clockProvider);
      // Held weakly so that the callback does not keep the session alive. Once it is gone, or
      // nobody is signed in, the organisation is empty and evaluatePromotions returns no
      // discounts.
      std::weak_ptr<SessionNotifier> session = scope.read(sessionProvider);
      deps.orgId = [session] {
        auto s = session.lock();
        const auto current = s ? s->session() : std::nullopt;
        return current ? current->orgId : QString();
      };
      std::weak_ptr<IsOnlineNotifier> online = scope.read(isOnlineProvider);
      deps.isOnline = [online] {
        auto o = online.lock();
        // A notifier that no longer exists counts as online.
        return o ? o->isOnline() : true;
      };
      deps.boletaEmission = scope.read(boletaEmissionServiceProvider);
      deps.facturaEmission = scope.read(facturaEmissionServiceProvider);
      deps.boletaPrint = scope.read(boletaPrintServiceProvider);
      deps.facturaPrint = scope.read(facturaThermalPrintServiceProvider);
      deps.saleSync = scope.read(saleSyncNotifierProvider);
      deps.folios = scope.read(folioOrchestratorProvider);
      deps.outbox = scope.read(dteOutboxServiceProvider);
      return std::make_shared<PosNotifier>(std::move(deps));
    },
    "posNotifierProvider"};

}  // namespace morvia
