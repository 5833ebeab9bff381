// Completing a sale: the closing rows in one commit, then the tax document, the ticket
// and the background upload, and a fresh cart for the next customer. A boleta's closing
// and its issuing commit share one sync of the log.
#include "core/providers/future_steps.h"
#include "core/utils/money.h"
#include "database/app_database.h"
#include "database/daos/reference_daos.h"
#include "database/daos/tax_document_daos.h"
#include "features/cash/domain/cash_session_actions.h"
#include "features/dte/domain/dte_services.h"
#include "features/pos/data/active_sale_local_datasource.h"
#include "features/pos/domain/sale_line_units.h"
#include "features/pos/presentation/providers/pos_notifier.h"
#include "features/printing/domain/print_services.h"
#include "features/sync/domain/sale_sync_services.h"
#include "platform/future.h"

#include <QtCore/QCoreApplication>

namespace morvia {

namespace {

std::optional<int> documentCode(SaleDocType docType, FacturaTipo facturaTipo) {
  switch (docType) {
    case SaleDocType::boletaAfecta: return 39;
    case SaleDocType::boletaManual: return std::nullopt;
    case SaleDocType::factura: return facturaTipoCode(facturaTipo);
  }
  return std::nullopt;
}

}  // namespace

QList<FacturaDetalle> PosNotifier::buildFacturaDetalle(const QList<CartItemEntity>& items) {
  QList<FacturaDetalle> out;
  out.reserve(items.size());
  for (const auto& item : items) {
    FacturaDetalle d;
    d.nombre = item.product ? item.product->name : (item.service ? item.service->name : QString());
    // A weighed quantity is a real; a unit quantity stays an integer in the signed document.
    if (item.weightQty) {
      d.cantidad = *item.weightQty;
    } else {
      d.cantidad = static_cast<qint64>(item.quantity);
    }
    d.precio = centsToPesos(item.unitPriceCents());
    const int64_t discount = centsToPesos(item.discountCents());
    if (discount >= 1) d.descuentoMonto = discount;
    d.unidadMedida = saleLineWeightUnit(item);
    if (item.product) d.codigo = item.product->sku;
    d.exento = item.product ? item.product->isTaxExempt : false;
    out.append(d);
  }
  return out;
}

Future<SubmitResult> PosNotifier::submit(const std::optional<CustomerEntity>& customer, SaleDocType docType,
                                          const QList<PaymentEntity>& payments, FacturaTipo facturaTipo) {
  return enqueue<SubmitResult>([this, customer, docType, payments, facturaTipo] {
    return runSubmit(customer, docType, payments, facturaTipo);
  });
}

Future<SubmitResult> PosNotifier::runSubmit(std::optional<CustomerEntity> customer, SaleDocType docType,
                                             QList<PaymentEntity> payments, FacturaTipo facturaTipo) {
  if (state().isEmpty() || !state().activeSaleId) return readyFuture(SubmitResult::refusal());
  const QString saleId = *state().activeSaleId;
  publish({.isSubmitting = true});

  // The cash session open now, the customer chosen at the checkout, and the promotions
  // and line discounts made final with that customer; for a factura, its document.
  struct Final {
    std::optional<QString> sessionId;
    Repriced cart;
    PromotionOutcome promotions;
    std::optional<FacturaEmissionInput> factura;
  };
  auto repriced = thenOnUi(deps_.cashSessions->currentSessionId(terminalId_), this,
                           [this, customer](const std::optional<QString>& sessionId) {
                             const auto currentId = state().customer ? std::optional(state().customer->id) : std::nullopt;
                             const auto chosenId = customer ? std::optional(customer->id) : std::nullopt;
                             if (currentId != chosenId) {
                               if (customer) publish({.customer = *customer});
                               else publish({.clearCustomer = true});
                             }
                             return thenOnUi(evaluatePromotions(state().items), this,
                                             [this, sessionId](const PromotionOutcome& outcome) {
                                               return Final{sessionId,
                                                            reprice(state().items, state().itemDriftIds, outcome, {}),
                                                            outcome, std::nullopt};
                                             });
                           });
  auto prepared = thenOnUi(repriced, this, [this, docType, customer, facturaTipo](Final final) -> Future<Final> {
    if (docType != SaleDocType::factura || !customer) return readyFuture(final);
    return thenOnUi(facturaInput(*customer, facturaTipo, final.cart.items), this,
                    [final](const FacturaEmissionInput& input) mutable {
                      final.factura = input;
                      return final;
                    });
  });

  // The closing rows with the final lines and totals, and the pending document: one
  // commit, so the sale is either still active with its cart or completed with its
  // customer, promotions, document type, payments and the document the outbox signs.
  auto closed = thenOnUi(prepared, this, [this, saleId, customer, docType, payments](const Final& final) {
    SaleClosing closing;
    closing.saleId = saleId;
    closing.cashSessionId = final.sessionId;
    closing.customerId = customer ? std::optional(customer->id) : std::nullopt;
    closing.docType = docType;
    closing.payments = payments;
    closing.promotions = final.promotions;
    closing.itemDriftIds = state().itemDriftIds;
    closing.lineUpdates = final.cart.writes;
    closing.items = final.cart.items;
    closing.taxRatePct = state().taxRatePct;
    closing.pendingBoleta = docType == SaleDocType::boletaAfecta;
    closing.syncWithDocument = closing.pendingBoleta;
    if (final.factura) closing.pendingInvoice = deps_.facturaEmission->pendingRow(*final.factura, saleId);
    return thenOnUi(deps_.sales->closeSale(closing), this, [factura = final.factura] { return factura; });
  });

  // From here the sale is completed: a document or printing problem is reported in the
  // result, never as a failure that would leave a completed sale in the cart.
  auto documented = thenOnUi(closed, this, [this, saleId, docType](const std::optional<FacturaEmissionInput>& factura) {
    return recoverOnUi(issueDocument(saleId, docType, factura), this, [](const Failure& f) {
      debugLine(QStringLiteral("PosNotifier: emisión del documento falló: "), f);
      return std::optional<QString>();
    });
  });
  // A boleta's closing left its sync to the boleta's commit. Whatever the emission did
  // (issued, refused, no folio, failed), the closing is durable before the ticket prints
  // or the cashier sees the sale completed: nothing more when the boleta's commit synced
  // it, one sync of the log otherwise. A failed sync fails the charge with the cart kept:
  // charging again repeats the closing.
  auto durable = thenOnUi(documented, this, [this](const std::optional<QString>& refusal) {
    return thenOnUi(deps_.database->syncLog(), this, [refusal] { return refusal; });
  });
  auto printed = thenOnUi(durable, this, [this, saleId, docType](const std::optional<QString>& refusal) {
    auto outcome = attempt([&] {
      return docType == SaleDocType::factura ? deps_.facturaPrint->printForSale(saleId)
                                             : deps_.boletaPrint->printForSale(saleId);
    });
    auto safe = recoverOnUi(outcome, this, [](const Failure& f) {
      debugLine(QStringLiteral("PosNotifier: impresión falló: "), f);
      return PrintOutcome::failed;
    });
    return thenOnUi(safe, this, [refusal](PrintOutcome printed) { return std::pair(printed, refusal); });
  });
  auto finished = thenOnUi(printed, this, [this, saleId, docType, facturaTipo, payments](
                                              const std::pair<PrintOutcome, std::optional<QString>>& step) {
    const PrintOutcome printOutcome = step.first;
    const std::optional<QString> refusal = step.second;
    afterSaleNetworkTasks(documentCode(docType, facturaTipo));
    const bool expected = docType != SaleDocType::boletaManual;
    // A document whose state cannot be read is neither issued nor pending: the cashier is
    // told that it is unknown (a refusal, when the signer gave one, is known all the same).
    QFuture<std::optional<DteOutcome>> issued =
        expected ? recoverOnUi(dteOutcome(saleId, docType).then(QtFuture::Launch::Sync,
                                                                [](const DteOutcome& d) { return std::optional(d); }),
                               this,
                               [](const Failure& f) {
                                 AppLogger::warn(QStringLiteral("PosNotifier"),
                                                 QStringLiteral("no se pudo leer el documento de la venta: ") +
                                                     f.message() + QLatin1Char(' ') + f.detail());
                                 return std::optional<DteOutcome>();
                               })
                 : readyFuture(std::optional(DteOutcome{}));
    return thenOnUi(issued, this, [this, saleId, expected, printOutcome, payments, refusal](const std::optional<DteOutcome>& dte) {
      PosState fresh;
      fresh.taxRatePct = state().taxRatePct;
      fresh.lastSaleId = saleId;
      setState(fresh);
      int64_t change = 0;
      for (const auto& p : payments) change += p.changeCents;
      const bool unknown = !dte && !refusal;
      const std::optional<QString> note =
          unknown ? std::optional(QStringLiteral("No se pudo leer si su documento tributario se emitió: revisa la "
                                                 "última venta antes de volver a emitirlo."))
                  : std::nullopt;
      const bool dteIssued = dte && dte->issued;
      return SubmitResult{true,  saleId, printOutcome, dteIssued, expected && !unknown, change, note,
                          dteIssued ? std::nullopt : refusal, dte ? dte->pendingReason : QString()};
    });
  });
  // Any failure before the closing commit (or of the sync that makes it durable) leaves
  // the sale active in the cart; the screen may charge again, so the flag must not stay set.
  return recoverOnUi(finished, this, [this](const Failure& failure) -> SubmitResult {
    publish({.isSubmitting = false});
    throw failure;
  });
}

Future<std::optional<QString>> PosNotifier::issueDocument(const QString& saleId, SaleDocType docType,
                                                           const std::optional<FacturaEmissionInput>& factura) {
  using Refusal = std::optional<QString>;
  if (docType == SaleDocType::boletaManual) return readyFuture(Refusal());
  if (docType == SaleDocType::factura && !factura) return readyFuture(Refusal());
  // A sale whose document was already issued (a repeated completion) never takes a
  // second folio.
  return thenOnUi(wasDteIssued(saleId, docType), this, [this, saleId, docType, factura](bool already) -> Future<Refusal> {
    if (already) return readyFuture(Refusal());
    if (docType == SaleDocType::boletaAfecta)
      return thenOnUi(deps_.boletaEmission->emitForSale(saleId), this, [](const BoletaEmissionResult& r) {
        return r.refused ? Refusal(r.message) : Refusal();
      });
    return thenOnUi(deps_.facturaEmission->emit(*factura, saleId, false), this, [](const FacturaEmissionResult& r) {
      return r.refused ? Refusal(r.message) : Refusal();
    });
  });
}

Future<std::optional<QString>> PosNotifier::retryDocument(const QString& saleId) {
  using Refusal = std::optional<QString>;
  return thenOnUi(deps_.database->manualInvoicesDao().getBySaleLocalId(saleId), this,
                  [this, saleId](const std::optional<db::ManualInvoicesLocalData>& invoice) -> Future<Refusal> {
                    if (invoice)
                      return thenOnUi(deps_.facturaEmission->retryForSale(saleId), this, [](const FacturaEmissionResult& r) {
                        return r.success ? Refusal() : Refusal(r.message);
                      });
                    return thenOnUi(deps_.boletaEmission->emitForSale(saleId), this, [](const BoletaEmissionResult& r) {
                      return r.issued ? Refusal() : Refusal(r.message);
                    });
                  });
}

Future<FacturaEmissionInput> PosNotifier::facturaInput(const CustomerEntity& customer, FacturaTipo facturaTipo,
                                                        const QList<CartItemEntity>& items) {
  FacturaEmissionInput input;
  input.comuna = customer.commune.value_or(QString());
  input.customer = customer;
  input.detalle = buildFacturaDetalle(items);
  for (qsizetype i = 0; i < input.detalle.size(); ++i) input.detalleProductIds.append(QString());
  input.direccion = customer.streetAddress.value_or(QString());
  input.fmaPago = 1;
  input.giro = customer.giro.value_or(QString());
  input.razonSocial = customer.name;
  input.rut = customer.rut;
  input.tipoDte = facturaTipoCode(facturaTipo);
  const QString cityCode = customer.cityCode.value_or(QString());
  if (cityCode.isEmpty()) return readyFuture(input);
  return thenOnUi(deps_.database->citiesDao().getAll(), this, [input, cityCode](const QList<db::City>& cities) mutable {
    for (const auto& city : cities)
      if (city.code == cityCode) {
        input.ciudad = city.name;
        break;
      }
    return input;
  });
}

Future<bool> PosNotifier::wasDteIssued(const QString& saleId, SaleDocType docType) {
  if (docType == SaleDocType::factura)
    return deps_.database->manualInvoicesDao().getBySaleLocalId(saleId).then(
        QtFuture::Launch::Sync, [](const std::optional<db::ManualInvoicesLocalData>& row) {
          return row && row->status == QLatin1String("issued") && row->folio.has_value();
        });
  return deps_.database->siiDteLocalDao().get(saleId).then(
      QtFuture::Launch::Sync, [](const std::optional<db::SiiDteLocalData>& row) {
        return row && row->status == QLatin1String("issued") && row->folio.has_value();
      });
}

Future<DteOutcome> PosNotifier::dteOutcome(const QString& saleId, SaleDocType docType) {
  if (docType == SaleDocType::factura)
    return deps_.database->manualInvoicesDao().getBySaleLocalId(saleId).then(
        QtFuture::Launch::Sync, [](const std::optional<db::ManualInvoicesLocalData>& row) {
          const bool issued = row && row->status == QLatin1String("issued") && row->folio.has_value();
          return DteOutcome{issued, issued || !row ? QString() : row->lastError.value_or(QString())};
        });
  return deps_.database->siiDteLocalDao().get(saleId).then(
      QtFuture::Launch::Sync, [](const std::optional<db::SiiDteLocalData>& row) {
        const bool issued = row && row->status == QLatin1String("issued") && row->folio.has_value();
        return DteOutcome{issued, issued || !row ? QString() : row->lastError.value_or(QString())};
      });
}

void PosNotifier::afterSaleNetworkTasks(std::optional<int> dteCode) {
  const bool online = deps_.isOnline ? deps_.isOnline() : true;
  auto sync = deps_.saleSync;
  auto folios = deps_.folios;
  QObject* owner = QCoreApplication::instance() ? static_cast<QObject*>(QCoreApplication::instance()) : this;
  auto tasks = thenOnUi(attempt([sync] { return sync->sync(); }), owner, [folios, online, dteCode]() -> Future<void> {
    if (!online || !dteCode) return readyFuture();
    return folios->maybeRecharge(*dteCode);
  });
  // The upload and the refill may outlive the selling screen.
  onUi(tasks, owner, [] {},
       [](const Failure& f) { debugLine(QStringLiteral("PosNotifier: tareas de red post-venta fallaron: "), f); });
}

}  // namespace morvia
