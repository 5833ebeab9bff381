#pragma once
// Electronic boletas signed on the terminal: a folio from the local pool, the native
// signer, the row in sii_dte_local and a copy of the XML under Documents/out/dte. Every
// failure leaves the row pending with its reason, for the outbox to retry; issued rows
// are reported to the server in one batch.
#include "database/tables/schema.h"
#include "features/dte/data/services/dte_context.h"
#include "features/dte/data/signer/signer_requests.h"
#include "features/dte/domain/dte_services.h"

#include <QtCore/QFuture>
#include <QtCore/QObject>

namespace morvia {

struct SigningMaterial;

class BoletaEmissionServiceImpl : public QObject, public BoletaEmissionService {
 public:
  explicit BoletaEmissionServiceImpl(DteContext context, QObject* parent = nullptr);

  // One attempt for the sale; completes when it is over, telling whether the boleta is
  // issued (else the reason it stays pending). A sale whose boleta is already issued
  // takes no second folio.
  QFuture<BoletaEmissionResult> emitForSale(const QString& saleLocalId) override;
  QFuture<void> attempt(const QString& saleLocalId);
  // Every pending row again, one after the other.
  QFuture<void> processPending();
  // Every issued, unreported row with a folio, in one call.
  QFuture<void> reportPending();

  // One sale line as the signer's boleta line (hundredths to whole pesos, truncated).
  static BoletaDetalle toDetalle(const db::LocalSaleItem& item);
  // "Firma no disponible en este equipo (<reason>). Sincroniza con red para recuperar el certificado."
  static QString materialError(const QString& reason);

 private:
  QFuture<void> record(const QString& saleId, const QString& text);
  // The emitter row is missing or incomplete: recorded as such, or as the unreachable
  // keychain when that is why no certificate is stored.
  QFuture<void> recordConfigProblem(const QString& saleId, const std::optional<db::SiiEmisorConfigData>& emisor);
  QFuture<void> withMaterial(const QString& saleId, const db::SiiEmisorConfigData& emisor, const SigningMaterial& material);
  QFuture<void> saveXmlToDisk(qint64 folio, const QString& xml);

  DteContext c_;
};

}  // namespace morvia
