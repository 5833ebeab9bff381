/*
 * Carries supplier operations over gRPC and maps the answers to SupplierEntity. Create and update
 * write their common fields through fill and read the saved supplier back through supplierAnswer,
 * while the list maps its rows with supplierOf on the background pool. Absent texts travel as
 * empty strings and come back as nullopt, so the two helpers, fill and supplierText, must stay
 * each other's inverse.
 */
#include "features/purchases/data/supplier_grpc_datasource.h"

#include "core/grpc/mapped_call.h"
#include "core/grpc/mapped_list.h"
#include "core/grpc/clients/supplier_service_client.h"
#include "core/grpc/requests/purchase_requests.h"
#include "core/session/api_clients.h"
#include "core/utils/wire_text.h"
#include "platform/background_pool.h"

namespace morvia {

namespace {

std::optional<QString> supplierText(const std::string& s) {
  if (s.empty()) return std::nullopt;
  return cappedFromWire(s);
}

// The values are matched by position, so they must follow the order of SupplierEntity's fields;
// two swapped texts would still compile. The id is not capped like the other texts, because update
// and delete send it back to name the supplier.
SupplierEntity supplierOf(const supplier::SupplierItem& m) {
  return SupplierEntity{QString::fromStdString(m.id()), cappedFromWire(m.name()), supplierText(m.tax_id()),
                        supplierText(m.contact()),      supplierText(m.email()),          supplierText(m.phone()),
                        supplierText(m.address()),      m.active()};
}

// A template because the create and update requests are separate generated types that share these
// setters but no base declaring them.
template <class Request>
void fill(Request& r, const SupplierFields& f) {
  const auto wire = [](const std::optional<QString>& v) { return v.value_or(QString()).toStdString(); };
  r.set_name(f.name.toStdString());
  r.set_tax_id(wire(f.taxId));
  r.set_contact(wire(f.contact));
  r.set_email(wire(f.email));
  r.set_phone(wire(f.phone));
  r.set_address(wire(f.address));
}

SupplierEntity supplierAnswer(const supplier::SupplierResponse& answer) { return supplierOf(answer.supplier()); }

}  // namespace

// Total is computed after the rows, from the server's figure and the number mapped.
Future<SupplierListResult> SupplierGrpcDatasource::listSuppliers(int pageSize, const QString& search) const {
  return mappedCall(clients_->make<SupplierServiceClient>().listSuppliers(
                    requests::listSuppliers({.search = search, .pageSize = pageSize})), rethrowAs<SupplierException>(supplierFailureTexts()),
                [](const supplier::ListSuppliersResponse& answer) {
                  SupplierListResult result;
                  result.suppliers = mappedList<SupplierEntity>(answer.suppliers(), supplierOf);
                  result.total = listedCount(answer.total(), result.suppliers.size());
                  return result;
                }, backgroundPool());
}

Future<SupplierEntity> SupplierGrpcDatasource::createSupplier(const SupplierFields& fields) const {
  supplier::CreateSupplierRequest request;
  fill(request, fields);
  return mappedCall(clients_->make<SupplierServiceClient>().createSupplier(request), rethrowAs<SupplierException>(supplierFailureTexts()), supplierAnswer);
}

Future<SupplierEntity> SupplierGrpcDatasource::updateSupplier(const QString& id, const SupplierFields& fields,
                                                               bool active) const {
  // The id and the active flag belong to updates alone, so they are set here and not in fill.
  // Absent fields are sent empty, not left out, so the caller must pass the full set.
  supplier::UpdateSupplierRequest request;
  request.set_id(id.toStdString());
  fill(request, fields);
  request.set_active(active);
  return mappedCall(clients_->make<SupplierServiceClient>().updateSupplier(request), rethrowAs<SupplierException>(supplierFailureTexts()), supplierAnswer);
}

Future<void> SupplierGrpcDatasource::deleteSupplier(const QString& id) const {
  supplier::DeleteSupplierRequest request;
  request.set_id(id.toStdString());
  return mappedCall(clients_->make<SupplierServiceClient>().deleteSupplier(request), rethrowAs<SupplierException>(supplierFailureTexts()),
                [](const supplier::DeleteSupplierResponse&) {});
}

}  // namespace morvia
