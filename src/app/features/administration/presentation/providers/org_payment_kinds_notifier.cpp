/*
 * Holds the payment kinds an organisation has selected, next to the full catalogue, and writes the
 * selection back to the server. load() has to succeed before toggle() and save() have an effect,
 * since both work on the loaded state. Each step copies that state, changes the copy and publishes
 * it through setState(). After a successful write, save() also runs the local sync before it
 * reports success.
 */
#include "features/administration/presentation/providers/org_payment_kinds_notifier.h"

#include "core/providers/future_steps.h"
#include "features/payments/data/payment_kind_grpc_datasource.h"
#include "features/settings/presentation/providers/settings_join.h"
#include "features/sync_engine/data/schedule/reference_data_sync.h"

namespace morvia {

namespace {

QString paymentKindFailureText(const Failure& failure, const QString& otherwise) {
  return failure.is<PaymentKindException>() ? failure.message() : otherwise;
}

}  // namespace

OrgPaymentKindsNotifier::OrgPaymentKindsNotifier(std::shared_ptr<PaymentKindGrpcDatasource> remote,
                                                 std::function<Future<void>()> syncLocal)
    : Notifier<OrgPaymentKindsState>(OrgPaymentKindsLoading{}),
      remote_(std::move(remote)),
      syncLocal_(std::move(syncLocal)) {}

// Discards the current selection and reads the catalogue and the selected codes together. Each
// call takes a new generation number, and an answer with an older one is ignored: if a second load
// starts before the first has answered, the first finds 2 where it expects 1 and changes nothing.
Future<void> OrgPaymentKindsNotifier::load() {
  setState(OrgPaymentKindsLoading{});
  const int generation = ++loadGeneration_;
  auto both = settingsAllOnUi(this, attempt([&] { return remote_->listPaymentKinds(false); }),
                              attempt([&] { return remote_->listOrgPaymentKinds(); }));
  return thenOnUi(
      both, this,
      [this, generation](std::tuple<QList<PaymentKindEntity>, QStringList> answer) {
        if (generation != loadGeneration_) return;
        auto& [catalogue, codes] = answer;
        // toggle() removes one occurrence of a code, so a code listed twice would stay selected
        // after being switched off.
        codes.removeDuplicates();
        setState(OrgPaymentKindsLoaded{.catalogue = catalogue, .selectedCodes = codes, .isSaving = false,
                                       .saveError = std::nullopt, .saved = false});
      },
      [this, generation](const Failure& failure) {
        if (generation != loadGeneration_) return;
        setState(OrgPaymentKindsFailure{
            paymentKindFailureText(failure, QStringLiteral("Error inesperado al cargar los medios de pago."))});
      });
}

void OrgPaymentKindsNotifier::toggle(const QString& code) {
  const OrgPaymentKindsLoaded* current = loaded();
  if (!current) return;
  OrgPaymentKindsLoaded next = *current;
  if (!next.selectedCodes.removeOne(code)) next.selectedCodes.append(code);
  setState(next);
}

// Answers false at once, sending nothing, when no selection is loaded or a save is already
// running.
Future<bool> OrgPaymentKindsNotifier::save() {
  const OrgPaymentKindsLoaded* current = loaded();
  if (!current || current->isSaving) return readyFuture(false);
  OrgPaymentKindsLoaded saving = *current;
  saving.isSaving = true;
  saving.saveError.reset();
  saving.saved = false;
  setState(saving);
  const QStringList codes = saving.selectedCodes;
  auto stored = thenOnUi(attempt([&] { return remote_->updateOrgPaymentKinds(codes); }), this,
                         [this] { return syncLocal_ ? syncLocal_() : readyFuture(); });
  return thenOnUi(
      stored, this,
      [this] {
        // Starts from the state as it is now, so toggles made during the write are kept. If a load
        // has replaced the loaded state meanwhile, it is left alone and the answer is still true.
        if (const OrgPaymentKindsLoaded* now = loaded()) {
          OrgPaymentKindsLoaded done = *now;
          done.isSaving = false;
          done.saved = true;
          setState(done);
        }
        return true;
      },
      [this](const Failure& failure) {
        if (const OrgPaymentKindsLoaded* now = loaded()) {
          OrgPaymentKindsLoaded failed = *now;
          failed.isSaving = false;
          failed.saveError = paymentKindFailureText(failure, QStringLiteral("Error inesperado al guardar."));
          setState(failed);
        }
        return false;
      });
}

std::shared_ptr<OrgPaymentKindsNotifier> makeOrgPaymentKindsNotifier(Scope& scope) {
  // The lambda holds the service by shared pointer, so it lives at least as long as the notifier
  // that calls it.
  std::shared_ptr<PaymentKindsSyncService> sync = scope.read(paymentKindsSyncServiceProvider);
  return std::make_shared<OrgPaymentKindsNotifier>(scope.read(paymentKindGrpcDatasourceProvider),
                                                   [sync] { return sync->sync(); });
}

}  // namespace morvia
