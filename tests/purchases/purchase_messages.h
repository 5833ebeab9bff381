/*
 * Builds the protobuf messages that the tests register as answers on the loopback server. The
 * order detail is the base: the update and create answer wraps it, and list tests take its
 * summary. Each function returns a new message by value, so a test can overwrite single fields
 * without affecting another.
 */
#pragma once
// Server answers the purchase tests start from.
#include "proto/purchase.pb.h"
#include "proto/supplier.pb.h"

#include <string>

namespace morvia::test {

// An order of two lines: a plain one with cost, price and list price, and a weighed one
// with nothing recorded.
inline purchase::PurchaseDetail purchaseDetail(const std::string& status = "pending") {
  purchase::PurchaseDetail d;
  auto* s = d.mutable_summary();
  s->set_id("po-1");
  s->set_org_id("org-1");
  s->set_store_id("st-1");
  s->set_store_name("Centro");
  s->set_supplier_id("sup-1");
  s->set_supplier_name("Distribuidora Sur");
  s->set_purchase_number("OC-0007");
  s->set_status(status);
  s->set_subtotal_cents(100000);
  s->set_total_cents(119000);
  s->set_item_count(2);
  // Microseconds are more than QDateTime can hold, so tests can tell whether the text was sent
  // back intact.
  s->set_ordered_at("2026-03-01T12:30:00.123456Z");
  s->set_expected_at("2026-03-08T15:00:00Z");
  s->set_notes("");
  s->set_reference("F-551");
  s->set_invoice_due_date("2026-03-05");
  s->set_invoice_amount_cents(119000);
  s->set_invoice_paid_at("2026-03-04");
  auto* a = d.add_items();
  a->set_id("line-1");
  a->set_product_id("p-1");
  a->set_product_name("Harina 1 kg");
  a->set_product_sku("HAR-1");
  a->set_qty_ordered(10);
  a->set_qty_received(4);
  // 850.50 in cents: a cost cut to whole units would come back as 85000.
  a->set_cost_cents(85050);
  a->set_suggested_price_cents(129000);
  a->set_list_price_cents(119000);
  a->set_notes("frágil");
  // Received quantity, cost and prices stay at their protobuf default of 0.
  auto* b = d.add_items();
  b->set_product_id("p-2");
  b->set_product_name("Queso");
  b->set_product_sku("QUE");
  b->set_qty_ordered(2.5);
  b->set_weight_unit("kg");
  return d;
}

inline purchase::PurchaseResponse purchaseResponse(const std::string& status = "pending") {
  purchase::PurchaseResponse r;
  *r.mutable_purchase() = purchaseDetail(status);
  return r;
}

inline supplier::SupplierItem supplierItem(const std::string& id, const std::string& name, bool active = true) {
  supplier::SupplierItem s;
  s.set_id(id);
  s.set_org_id("org-1");
  s.set_name(name);
  s.set_active(active);
  return s;
}

}  // namespace morvia::test
