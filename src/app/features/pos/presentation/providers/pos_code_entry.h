#pragma once
// How text typed or scanned at the counter becomes an item in the cart. A submitted code
// is tried, in order, as a local barcode, a local SKU and a scale label (only when the
// terminal belongs to a store; a local read that fails stops there and is said); then,
// unless the organisation sells services only (the search window opens at once) or there
// is no organisation (the code is dropped), the server is asked for at most 5 products
// and the one whose SKU or barcode is exactly the code is added; anything else opens the
// search window with the code. A typed text that is not a bare number opens the search
// window 400 ms after the last keystroke.
#include "core/providers/failure.h"
#include "domain/catalog_entities.h"
#include "features/pos/presentation/providers/pos_screen_host.h"
#include "platform/clock.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace morvia {

class DeviceInfoNotifier;
class OrgSellingSettingsNotifier;
class PosCatalogLocalDatasource;
class PosNotifier;
class PosPriceListResolver;
class PosRemoteCatalog;
class PosScreenHost;
class Scope;
class SessionNotifier;

struct PosCodeEntryDeps {
  std::shared_ptr<PosNotifier> pos;
  std::shared_ptr<PosCatalogLocalDatasource> catalog;
  std::shared_ptr<PosPriceListResolver> prices;
  std::shared_ptr<PosRemoteCatalog> remote;
  std::shared_ptr<DeviceInfoNotifier> device;
  std::shared_ptr<SessionNotifier> session;
  std::shared_ptr<OrgSellingSettingsNotifier> selling;
  std::shared_ptr<Clock> clock;
};

PosCodeEntryDeps posCodeEntryDeps(Scope& scope);

// The terminal's own catalogue could not be read: the code was not looked for, and is
// never taken for one the catalogue lacks (a scale label's "ningún producto con el PLU").
class LocalCatalogueUnreadable : public Failure {
 public:
  explicit LocalCatalogueUnreadable(QString detail);
};

// The counter's message for a cart change that failed: a quantity over the limit, a price
// list, the catalogue or the promotions that could not be read say so themselves; any
// other failure "No se pudo actualizar la venta: " and its message.
PosMessage cartFailureMessage(const Failure& failure);

// Lives with the screen (a child of it): every answer that arrives after the screen has
// gone is dropped.
class PosCodeEntry : public QObject {
 public:
  static constexpr qint64 kSearchDebounceMs = 400;
  static constexpr int kSearchMinLength = 2;

  PosCodeEntry(PosCodeEntryDeps deps, PosScreenHost& host, QObject* parent = nullptr);
  ~PosCodeEntry() override;

  // Called by an empty submission (the screen's charging opens checkout).
  void setOpenCheckout(std::function<void()> open) { openCheckout_ = std::move(open); }
  // Whether the embedded checkout is editing one of its fields (none: never).
  void setCheckoutEditing(std::function<bool()> editing) { checkoutEditing_ = std::move(editing); }

  // The code field's change callback (user edits only).
  void onChanged(const QString& text);
  // Enter in the code field, a scanned code, or a code scanned in the ticket preview.
  // The future finishes when this submission's chain has run to its end.
  [[nodiscard]] Future<void> onSubmitted(const QString& text);

  // The scanner capture's callbacks and its activity test.
  bool scannerCaptureActive() const;
  void onScanBuffer(const QString& text);
  [[nodiscard]] Future<void> onScannedCode(const QString& code);
  void onScanIdle(const QString& text);

  // True when `code` is a scale label, whatever came of it.
  [[nodiscard]] Future<bool> addFromScaleLabel(const QString& code);
  // One item, asking the weight or the hours first where needed; the futures finish when
  // the field has been reset.
  [[nodiscard]] Future<void> addProduct(const ProductEntity& product);
  [[nodiscard]] Future<void> addService(const ServiceEntity& service);
  // Opens the search window; returns at once.
  void openSearchModal(const QString& text);
  // Clears the code field (and its pending search) and gives it the focus.
  void resetInput();

  // A failed cart change (or submission), on the counter's message line.
  void showFailure(const Failure& failure);
  // Lets `work` (a cart change, a submission) run on without waiting for it: its failure
  // is logged as `what` and shown on the counter's message line.
  void runReported(QFuture<void> work, const QString& what);

  bool searchPending() const { return searchPending_; }

 private:
  QString storeId() const;
  QString orgId() const;
  [[nodiscard]] Future<void> afterLocalMiss(const QString& code);
  [[nodiscard]] Future<void> remoteLookup(const QString& code);
  void cancelSearch();

  PosCodeEntryDeps deps_;
  PosScreenHost& host_;
  std::function<void()> openCheckout_;
  std::function<bool()> checkoutEditing_;
  TimerHandle searchDebounce_;
  bool searchPending_ = false;
};

}  // namespace morvia
