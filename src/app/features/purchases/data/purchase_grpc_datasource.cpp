/*
 * Turns purchase operations into gRPC calls and their answers into domain entities. Outgoing
 * orders pass through linesOf and the date-to-text helpers, which write absent values as empty
 * text or 0; incoming messages pass through summaryOf, itemOf and detailOf, which turn several of
 * those back into absent ones. Each operation makes its own client and hands the call to
 * mappedCall with the PurchaseException translation and a mapper. The mappers capture nothing, so
 * they depend on the message alone and can run on another thread, as the list's does.
 */
#include "features/purchases/data/purchase_grpc_datasource.h"

#include "core/grpc/mapped_call.h"
#include "core/grpc/mapped_list.h"
#include "core/grpc/clients/purchase_service_client.h"
#include "core/grpc/requests/purchase_requests.h"
#include "core/session/api_clients.h"
#include "core/utils/server_time.h"
#include "core/utils/wire_text.h"
#include "features/purchases/domain/purchase_exception.h"
#include "platform/background_pool.h"

#include <QtCore/QRegularExpression>

namespace morvia {

namespace {

QString text(const std::string& s) { return cappedFromWire(s); }

// The wire's empty string stands for "no value", so notes, references and units that are empty
// become nullopt and not an empty QString.
std::optional<QString> optionalText(const std::string& s) {
  if (s.empty()) return std::nullopt;
  return text(s);
}

// An order date must read; its text is kept when it carries digits below the millisecond.
// A plain calendar date ("2026-03-09", ISO-8601 too, and what a server may keep for an
// expected delivery) is the start of that day here: refusing it failed the whole list.
PurchaseInstant instantOf(const std::string& wire, const char* field) {
  const QString raw = text(wire);
  QDateTime at = fromServerTime(raw);
  // The length test admits a bare date only. A longer text whose time cannot be read is refused
  // below and not silently cut to its day.
  if (!at.isValid() && raw.size() == 10) at = QDate::fromString(raw, Qt::ISODate).startOfDay();
  if (!at.isValid()) {
    // Thrown while an answer is being mapped. The first text is for the user; the second names the
    // field and quotes the raw value for diagnosis.
    throw Failure(QStringLiteral("La respuesta del servidor trae una fecha ilegible."), 0,
                  QStringLiteral("purchase %1 unreadable: '%2'").arg(QLatin1String(field), raw));
  }
  // Four or more fraction digits mean more than QDateTime holds: "10:00:00.123456Z" keeps its
  // text, "10:00:00.123Z" does not. The pattern is static so that it is built once, and C++ makes
  // that first build thread-safe, which matters because the list is mapped on the background pool.
  static const QRegularExpression fineFraction(QStringLiteral("[.,]\\d{4,}"));
  return PurchaseInstant{at, raw.contains(fineFraction) ? raw : QString()};
}

PurchaseSummaryEntity summaryOf(const purchase::PurchaseSummary& m) {
  PurchaseSummaryEntity s;
  s.id = text(m.id());
  s.storeId = text(m.store_id());
  s.storeName = text(m.store_name());
  s.supplierId = text(m.supplier_id());
  s.supplierName = text(m.supplier_name());
  s.purchaseNumber = text(m.purchase_number());
  s.status = text(m.status());
  s.totalCents = m.total_cents();
  s.itemCount = m.item_count();
  // The order date is required: an empty one throws in instantOf and no summary is produced.
  s.orderedAt = instantOf(m.ordered_at(), "ordered_at");
  // Checked for empty first, because instantOf would throw on an order that simply has no expected
  // date.
  if (!m.expected_at().empty()) s.expectedAt = instantOf(m.expected_at(), "expected_at");
  s.notes = optionalText(m.notes());
  s.reference = optionalText(m.reference());
  // Read more leniently than the order dates: an unreadable due date becomes none and does not
  // fail the answer.
  s.invoiceDueDate = parseInvoiceDate(text(m.invoice_due_date()));
  s.invoiceAmountCents = m.invoice_amount_cents();
  return s;
}

PurchaseItemEntity itemOf(const purchase::PurchaseLineItem& m) {
  PurchaseItemEntity i;
  i.productId = text(m.product_id());
  i.productName = text(m.product_name());
  i.productSku = text(m.product_sku());
  i.qtyOrdered = m.qty_ordered();
  i.qtyReceived = m.qty_received();
  i.weightUnit = optionalText(m.weight_unit());
  // A plain number on the wire cannot tell "not set" from 0, so a cost or suggested price of 0
  // becomes nullopt. linesOf writes nullopt back as 0, and the round trip changes nothing. The
  // list price stays a plain number because 0 has its own meaning there.
  if (m.cost_cents() != 0) i.costCents = m.cost_cents();
  if (m.suggested_price_cents() != 0) i.suggestedPriceCents = m.suggested_price_cents();
  i.listPriceCents = m.list_price_cents();
  return i;
}

PurchaseDetailEntity detailOf(const purchase::PurchaseDetail& m) {
  PurchaseDetailEntity d;
  d.summary = summaryOf(m.summary());
  for (const auto& item : m.items()) d.items.append(itemOf(item));
  return d;
}

// Builds the request lines in the order given. A missing received quantity and a received quantity
// of 0 both go out as 0, so the difference ends here.
std::vector<requests::PurchaseLineArgs> linesOf(const QList<PurchaseItemInput>& items) {
  std::vector<requests::PurchaseLineArgs> lines;
  lines.reserve(items.size());
  for (const PurchaseItemInput& i : items) {
    // Designated initialisers must keep the order in which PurchaseLineArgs declares its fields; a
    // line moved out of order does not compile.
    lines.push_back(requests::PurchaseLineArgs{.productId = i.productId,
                                               .qtyOrdered = i.qtyOrdered,
                                               .qtyReceived = i.qtyReceived.value_or(0),
                                               .suggestedPriceCents = i.suggestedPriceCents.value_or(0),
                                               .locationId = i.locationId.value_or(QString()),
                                               .weightUnit = i.weightUnit.value_or(QString()),
                                               .costCents = i.costCents.value_or(0),
                                               .listPriceCents = i.listPriceCents});
  }
  return lines;
}

// Shared by create, update and markInvoicePaid, which answer with a PurchaseResponse. getPurchase
// has a different answer type and so brings its own mapper.
PurchaseDetailEntity detailAnswer(const purchase::PurchaseResponse& answer) { return detailOf(answer.purchase()); }

}  // namespace

Future<PurchaseListResult> PurchaseGrpcDatasource::listPurchases(const QString& search, const QString& status,
                                                                  const QString& storeId) const {
  const auto request = requests::listPurchases({.storeId = storeId, .search = search, .status = status});
  // The rows are converted on the background pool, which keeps a long page off the calling thread.
  // What summaryOf calls must therefore stay free of widgets and of unguarded shared state.
  return mappedCall(clients_->make<PurchaseServiceClient>().listPurchases(request), rethrowAs<PurchaseException>(purchaseFailureTexts()),
                [](const purchase::ListPurchasesResponse& answer) {
                  PurchaseListResult result;
                  result.purchases = mappedList<PurchaseSummaryEntity>(answer.purchases(), summaryOf);
                  // The count is worked out from the server's total together with the number of
                  // rows mapped, so the rows must be mapped first.
                  result.total = listedCount(answer.total(), result.purchases.size());
                  return result;
                }, backgroundPool());
}

Future<PurchaseDetailEntity> PurchaseGrpcDatasource::getPurchase(const QString& id) const {
  purchase::GetPurchaseRequest request;
  request.set_id(id.toStdString());
  return mappedCall(clients_->make<PurchaseServiceClient>().getPurchase(request), rethrowAs<PurchaseException>(purchaseFailureTexts()),
                [](const purchase::PurchaseDetailResponse& answer) { return detailOf(answer.purchase()); });
}

Future<PurchaseDetailEntity> PurchaseGrpcDatasource::createPurchase(const NewPurchase& order) const {
  // No status is passed, and both dates go through purchaseInstantText, which gives an empty text
  // when there is no expected date.
  const auto request = requests::createPurchase({.storeId = order.storeId,
                                                 .supplierId = order.supplierId,
                                                 .createdBy = order.createdBy,
                                                 .orderedAt = purchaseInstantText(order.orderedAt),
                                                 .expectedAt = purchaseInstantText(order.expectedAt),
                                                 .notes = order.notes.value_or(QString()),
                                                 .items = linesOf(order.items),
                                                 .reference = order.reference.value_or(QString()),
                                                 .invoiceAmountCents = 0});
  return mappedCall(clients_->make<PurchaseServiceClient>().createPurchase(request), rethrowAs<PurchaseException>(purchaseFailureTexts()), detailAnswer);
}

Future<PurchaseDetailEntity> PurchaseGrpcDatasource::updatePurchase(const PurchaseUpdate& order) const {
  // Absent notes, reference and dates go out as empty texts, so the caller must fill in the fields
  // it means to keep, starting from the loaded order. Dates that were not edited go back in the
  // server's own text.
  const auto request = requests::updatePurchase({.id = order.id,
                                                 .storeId = order.storeId,
                                                 .supplierId = order.supplierId,
                                                 .status = order.status,
                                                 .orderedAt = purchaseInstantText(order.orderedAt),
                                                 .expectedAt = purchaseInstantText(order.expectedAt),
                                                 .notes = order.notes.value_or(QString()),
                                                 .items = linesOf(order.items),
                                                 .reference = order.reference.value_or(QString()),
                                                 .invoiceDueDate = invoiceDateText(order.invoiceDueDate),
                                                 .invoiceAmountCents = order.invoiceAmountCents});
  return mappedCall(clients_->make<PurchaseServiceClient>().updatePurchase(request), rethrowAs<PurchaseException>(purchaseFailureTexts()), detailAnswer);
}

Future<void> PurchaseGrpcDatasource::deletePurchase(const QString& id) const {
  purchase::DeletePurchaseRequest request;
  request.set_id(id.toStdString());
  // The answer carries nothing to map; the empty mapper makes the result a Future<void> that still
  // reports failures.
  return mappedCall(clients_->make<PurchaseServiceClient>().deletePurchase(request), rethrowAs<PurchaseException>(purchaseFailureTexts()),
                [](const purchase::DeletePurchaseResponse&) {});
}

Future<PurchaseDetailEntity> PurchaseGrpcDatasource::markInvoicePaid(const QString& id,
                                                                      const std::optional<QDate>& paidAt) const {
  purchase::MarkInvoicePaidRequest request;
  request.set_id(id.toStdString());
  // An invalid QDate also becomes the empty text, and so has the same effect as passing no date.
  request.set_paid_at(invoiceDateText(paidAt).toStdString());
  request.set_invoice_amount_cents(0);
  return mappedCall(clients_->make<PurchaseServiceClient>().markInvoicePaid(request), rethrowAs<PurchaseException>(purchaseFailureTexts()), detailAnswer);
}

}  // namespace morvia
