/*
 * Reports an issued document to the invoice service. createInvoice copies the report into one
 * request, with its lines and references as repeated items, and sends it through mappedCall. A
 * refused call comes back as an InvoiceException worded with the shared tax-authority texts, and
 * the answer's content is dropped.
 */
#include "features/dte/data/datasources/invoice_grpc_datasource.h"

#include "core/grpc/clients/invoice_service_client.h"
#include "core/grpc/mapped_call.h"
#include "features/dte/data/datasources/sii_exception.h"

namespace morvia {

namespace {

std::string stdText(const QString& text) { return text.toStdString(); }
// A missing optional text is sent as an empty string, so the server cannot tell the two apart.
std::string stdText(const std::optional<QString>& text) { return text ? text->toStdString() : std::string(); }

}  // namespace

Future<CreatedInvoice> InvoiceGrpcDatasource::createInvoice(const InvoiceReport& r) const {
  invoice::CreateInvoiceRequest request;
  request.set_device_id(stdText(r.deviceId));
  request.set_dte_code(static_cast<int>(r.dteCode));
  request.set_folio(static_cast<int>(r.folio));
  request.set_dte_xml(stdText(r.dteXml));
  request.set_issued_at("");
  request.set_sale_local_id(stdText(r.saleLocalId));
  request.set_rut(stdText(r.rut));
  request.set_razon_social(stdText(r.razonSocial));
  request.set_giro(stdText(r.giro));
  request.set_direccion(stdText(r.direccion));
  request.set_comuna(stdText(r.comuna));
  request.set_ciudad(stdText(r.ciudad));
  request.set_fma_pago(static_cast<int>(r.fmaPago));
  // Goes by index because productIds is a separate list matched to the lines by position.
  for (qsizetype i = 0; i < r.detalle.size(); ++i) {
    const FacturaDetalle& d = r.detalle[i];
    invoice::InvoiceDetalleItem* item = request.add_detalle();
    item->set_nombre(stdText(d.nombre));
    item->set_cantidad(d.cantidad.value());
    item->set_precio(d.precio.value());
    // A line without a percentage sends 0, as the amount below does.
    item->set_descuento_pct(d.descuentoPct ? d.descuentoPct->value() : 0.0);
    item->set_exento(d.exento);
    // The id list may be shorter than the lines: with three lines and one id, lines two and three
    // send an empty id.
    item->set_product_id(i < r.productIds.size() ? stdText(r.productIds[i]) : std::string());
    item->set_descuento_monto(d.descuentoMonto.value_or(0));
    item->set_unidad_medida(stdText(d.unidadMedida));
  }
  for (const FacturaReferencia& ref : r.referencias) {
    invoice::InvoiceReferenciaItem* item = request.add_referencias();
    item->set_tpo_doc_ref(stdText(ref.tpoDocRef));
    item->set_folio_ref(static_cast<int>(ref.folioRef));
    item->set_razon_ref(stdText(ref.razonRef));
    item->set_cod_ref(static_cast<int>(ref.codRef.value_or(0)));
    item->set_ind_global(ref.indGlobal);
    item->set_rut_otr(stdText(ref.rutOtr));
    item->set_fch_ref(stdText(ref.fchRef));
  }
  request.set_internal_code(r.internalCode);
  // Success itself is the result: any answer, whatever it holds, becomes an empty CreatedInvoice.
  return mappedCall(clients_->make<InvoiceServiceClient>().createInvoice(request), rethrowAs<InvoiceException>(siiCallTexts()), [](const invoice::CreateInvoiceResponse&) { return CreatedInvoice{}; });
}

}  // namespace morvia
