#pragma once
// Electronic boletas signed on the terminal: a folio from the local pool, the native
// signer, the row in sii_dte_local and a copy of the XML under Documents/out/dte. Every
// failure leaves the row pending with its reason, for the outbox to retry; issued rows
// are reported to the server in one batch.
//
// The folio is peeked, the document signed with it and its copy written, then one
// durable commit takes the folio, issues the row and records the copy as saved; an
// attempt cut short (the program killed, say) took nothing and signs the next time with
// the same folio, and the copy it left is removed by the next outbox run. A signer refusal gives the folio up and is counted:
// a row refused for the same reason four times in a row (its first attempt and three
// automatic retries) waits for a retry by hand (emitForSale).
#include "database/tables/schema.h"
#include "features/dte/data/services/dte_context.h"
#include "features/dte/data/signer/signer_requests.h"
#include "features/dte/domain/dte_services.h"
#include "platform/future.h"
#include "platform/ready_future.h"

#include <QtCore/QFuture>
#include <QtCore/QObject>

#include <functional>
#include <memory>

namespace morvia {

struct SigningMaterial;

// Refusals of the same cause after which the outbox stops retrying a document.
inline constexpr qint64 kMaxAutomaticRefusals = 4;

class BoletaEmissionServiceImpl : public QObject, public BoletaEmissionService {
 public:
  // `folios`, when given, is asked for a block before pending rows are signed again: a
  // boleta left pending because no folios could be leased then has none to take.
  explicit BoletaEmissionServiceImpl(DteContext context, std::shared_ptr<FolioOrchestrator> folios = nullptr,
                                     QObject* parent = nullptr);

  // One attempt for the sale; completes when it is over, telling whether the boleta is
  // issued (else the reason it stays pending). A sale whose boleta is already issued
  // takes no second folio. Also the retry by hand: it runs whatever the refusals.
  [[nodiscard]] Future<BoletaEmissionResult> emitForSale(const QString& saleLocalId) override;
  [[nodiscard]] Future<void> attempt(const QString& saleLocalId);
  // Every pending row again, one after the other (but those refused too often), after
  // folios were asked for when none are left, then the XML copies that are missing on
  // disk written again from the stored XML.
  [[nodiscard]] Future<void> processPending();
  // Every issued, unreported row with a folio, in one call.
  [[nodiscard]] Future<void> reportPending();

  // One sale line as the signer's boleta line (hundredths to whole pesos, truncated;
  // texts in the Latin-1 the document takes).
  static BoletaDetalle toDetalle(const db::LocalSaleItem& item);
  // "Firma no disponible en este equipo (<reason>). Sincroniza con red para recuperar el certificado."
  static QString materialError(const QString& reason);

 private:
  [[nodiscard]] Future<void> record(const QString& saleId, const QString& text);
  // The emitter row is missing or incomplete: recorded as such, or as the unreachable
  // keychain when that is why no certificate is stored.
  [[nodiscard]] Future<void> recordConfigProblem(const QString& saleId,
                                                  const std::optional<db::SiiEmisorConfigData>& emisor);
  [[nodiscard]] Future<void> withMaterial(const QString& saleId, const db::SiiEmisorConfigData& emisor, const SigningMaterial& material);
  [[nodiscard]] Future<void> sign(const QString& saleId, const QString& environment, FirmarBoletaRequest request);
  [[nodiscard]] Future<void> issue(const QString& saleId, const QString& environment, qint64 folio,
                                   const QString& xml);
  [[nodiscard]] Future<void> attemptNow(const QString& saleId);
  [[nodiscard]] Future<void> oneAtATime(std::function<Future<void>()> step);
  // Copies on disk whose commit never happened are removed.
  [[nodiscard]] Future<void> discardStrayCopies();
  [[nodiscard]] Future<void> saveXmlToDisk(const QString& saleId, qint64 folio, const QString& xml);
  [[nodiscard]] Future<void> restoreCopies();

  DteContext c_;
  std::shared_ptr<FolioOrchestrator> folios_;
  Future<void> queue_ = readyFuture();
};

}  // namespace morvia
