#pragma once
// The saves and deletes of one purchase order, shared by the order editor and the goods
// reception it opens: both follow the same states, and the screen that handled an
// outcome resets it. Each editor (or reception opened from the list) makes its own.
#include "core/providers/notifier.h"
#include "features/purchases/domain/purchase_repository.h"
#include "platform/future.h"

#include <functional>
#include <memory>
#include <optional>

namespace morvia {

class SessionNotifier;

struct PurchaseFormState {
  enum class Kind { idle, loading, success, deleted, failure };
  Kind kind = Kind::idle;
  std::optional<PurchaseDetailEntity> saved;  // success
  QString message;                            // failure

  static PurchaseFormState idle() { return {}; }
  static PurchaseFormState loading() { return {Kind::loading, {}, {}}; }
  static PurchaseFormState success(PurchaseDetailEntity d) { return {Kind::success, std::move(d), {}}; }
  static PurchaseFormState deleted() { return {Kind::deleted, {}, {}}; }
  static PurchaseFormState failure(QString message) { return {Kind::failure, {}, std::move(message)}; }
  bool isLoading() const { return kind == Kind::loading; }
  friend bool operator==(const PurchaseFormState&, const PurchaseFormState&) = default;
};

// One save: without an id the order is created (status and invoice values are then not
// sent); with one it is updated, "draft" when no status is given.
struct PurchaseSave {
  std::optional<QString> id;
  std::optional<QString> status;
  QString storeId;
  QString supplierId;
  PurchaseInstant orderedAt;
  std::optional<PurchaseInstant> expectedAt;
  std::optional<QString> notes;
  QList<PurchaseItemInput> items;
  std::optional<QString> reference;
  std::optional<QDate> invoiceDueDate;
  qint64 invoiceAmountCents = 0;
};

class PurchaseFormNotifier : public Notifier<PurchaseFormState> {
 public:
  static QString unexpectedSaveMessage() { return QStringLiteral("Error inesperado. Intenta de nuevo."); }
  static QString unexpectedDeleteMessage() { return QStringLiteral("Error al eliminar la orden de compra."); }

  PurchaseFormNotifier(std::shared_ptr<PurchaseRepository> repository, std::shared_ptr<SessionNotifier> session);

  void save(const PurchaseSave& order);
  void remove(const QString& id);
  // The order as stored; leaves the state alone, failures reach the caller.
  [[nodiscard]] Future<PurchaseDetailEntity> loadDetail(const QString& id) const;
  void reset() { setState(PurchaseFormState::idle()); }
  // The signed-in user, who creates new orders; empty without a session.
  QString userId() const;

 private:
  std::shared_ptr<PurchaseRepository> repository_;
  std::shared_ptr<SessionNotifier> session_;
};

// Makes a fresh notifier for an editor or a reception.
using PurchaseFormNotifierFactory = std::function<std::shared_ptr<PurchaseFormNotifier>()>;

}  // namespace morvia
