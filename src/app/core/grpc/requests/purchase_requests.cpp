/*
 * Copies plain argument structs into the messages for listing, creating and updating purchases and
 * for listing suppliers. An order line, whether built alone or inside a create or an update, goes
 * through one helper, so a field added there reaches all three. Texts become UTF-8, a null QString
 * becomes an empty text, and quantities and cents pass unchanged. Nothing is kept between calls.
 */
#include "core/grpc/requests/purchase_requests.h"

namespace morvia::requests {

namespace {

// Writes into a message the caller owns, so the same code fills a standalone line or one already
// inside a request.
void fillPurchaseLine(purchase::PurchaseLineItemInput& r, const PurchaseLineArgs& a) {
  r.set_product_id(a.productId.toStdString());
  r.set_qty_ordered(a.qtyOrdered);
  r.set_qty_received(a.qtyReceived);
  r.set_suggested_price_cents(a.suggestedPriceCents);
  r.set_notes(std::string());
  r.set_location_id(a.locationId.toStdString());
  r.set_weight_unit(a.weightUnit.toStdString());
  r.set_cost_cents(a.costCents);
  r.set_list_price_cents(a.listPriceCents);
}

}  // namespace

purchase::ListPurchasesRequest listPurchases(const ListPurchasesArgs& args) {
  purchase::ListPurchasesRequest r;
  r.set_store_id(args.storeId.toStdString());
  r.set_search(args.search.toStdString());
  r.set_status(args.status.toStdString());
  r.set_page(1);
  r.set_page_size(50);
  return r;
}

purchase::PurchaseLineItemInput purchaseLine(const PurchaseLineArgs& args) {
  purchase::PurchaseLineItemInput r;
  fillPurchaseLine(r, args);
  return r;
}

purchase::CreatePurchaseRequest createPurchase(const CreatePurchaseArgs& args) {
  purchase::CreatePurchaseRequest r;
  r.set_store_id(args.storeId.toStdString());
  r.set_supplier_id(args.supplierId.toStdString());
  r.set_created_by(args.createdBy.toStdString());
  r.set_ordered_at(args.orderedAt.toStdString());
  r.set_expected_at(args.expectedAt.toStdString());
  r.set_notes(args.notes.toStdString());
  // add_items() appends an empty line owned by the request and returns it to be filled in place,
  // so the order is kept and an empty list adds no lines.
  for (const PurchaseLineArgs& line : args.items) fillPurchaseLine(*r.add_items(), line);
  r.set_reference(args.reference.toStdString());
  r.set_invoice_due_date(std::string());
  r.set_invoice_amount_cents(args.invoiceAmountCents);
  r.set_invoice_paid_at(std::string());
  return r;
}

purchase::UpdatePurchaseRequest updatePurchase(const UpdatePurchaseArgs& args) {
  purchase::UpdatePurchaseRequest r;
  r.set_id(args.id.toStdString());
  r.set_store_id(args.storeId.toStdString());
  r.set_supplier_id(args.supplierId.toStdString());
  r.set_status(args.status.toStdString());
  r.set_ordered_at(args.orderedAt.toStdString());
  r.set_expected_at(args.expectedAt.toStdString());
  r.set_notes(args.notes.toStdString());
  for (const PurchaseLineArgs& line : args.items) fillPurchaseLine(*r.add_items(), line);
  r.set_reference(args.reference.toStdString());
  // Unlike on create, the due date is the caller's; left unset, it goes as an empty text.
  r.set_invoice_due_date(args.invoiceDueDate.toStdString());
  r.set_invoice_amount_cents(args.invoiceAmountCents);
  r.set_invoice_paid_at(std::string());
  return r;
}

supplier::ListSuppliersRequest listSuppliers(const ListSuppliersArgs& args) {
  supplier::ListSuppliersRequest r;
  r.set_search(args.search.toStdString());
  r.set_page(1);
  r.set_page_size(args.pageSize);
  return r;
}

}  // namespace morvia::requests
