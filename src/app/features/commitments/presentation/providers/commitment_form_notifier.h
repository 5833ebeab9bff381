#pragma once
// The one outcome holder of the commitment form and the mark-paid sheet: every write
// runs inside the same guard (saving, then success or the failure's text), and the open
// editor resets it to idle once it has shown the outcome.
#include "core/providers/notifier.h"
#include "core/providers/scope.h"
#include "features/commitments/domain/commitment_entities.h"
#include "platform/future.h"

#include <QtCore/QFuture>

#include <functional>
#include <memory>

namespace morvia {

class CommitmentGrpcDatasource;
class PurchaseGrpcDatasource;

struct CommitmentFormState {
  enum class Kind { idle, saving, success, failure };
  Kind kind = Kind::idle;
  QString message;  // failure

  static CommitmentFormState idle() { return {}; }
  static CommitmentFormState saving() { return {Kind::saving, {}}; }
  static CommitmentFormState success() { return {Kind::success, {}}; }
  static CommitmentFormState failure(QString message) { return {Kind::failure, std::move(message)}; }
  friend bool operator==(const CommitmentFormState&, const CommitmentFormState&) = default;
};

class CommitmentFormNotifier : public Notifier<CommitmentFormState> {
 public:
  CommitmentFormNotifier(std::shared_ptr<CommitmentGrpcDatasource> datasource,
                         std::shared_ptr<PurchaseGrpcDatasource> purchases);

  // Creates the commitment (no id) or updates it.
  void save(const QString& id, const CommitmentInput& input);
  void deleteCommitment(const QString& id);
  // Marks the occurrence on `day` "done" or "pending".
  void resolve(const QString& id, QDate day, const QString& status);
  // Records the supplier invoice's payment date; none clears it.
  void markInvoicePaid(const QString& purchaseId, std::optional<QDate> paidAt);
  void reset();

  static QString unexpectedMessage() { return QStringLiteral("Error inesperado. Intenta de nuevo."); }

 private:
  void guard(const std::function<Future<void>()>& call);

  std::shared_ptr<CommitmentGrpcDatasource> datasource_;
  std::shared_ptr<PurchaseGrpcDatasource> purchases_;
};

extern const Provider<CommitmentFormNotifier> commitmentFormProvider;

}  // namespace morvia
