/*
 * Supplies the sample data that pages are opened on: canned protobuf replies for the gRPC calls,
 * matching rows for the local database, and the list of locations to visit. The reply builders run
 * once into a table keyed by method path, and the handler set by `answerAuditCalls` looks each
 * call up there. One shared atomic `AuditData` steers both ends while pages are open: the handler
 * answers from the table only when it is `loaded`, and the channel gives nothing when it is
 * `failing`. The id "audit-1" ties it together, since `auditPageLocations` puts it in the routes
 * and many builders give it to their first row.
 */
#include "layout_audit_data.h"
#include "core/providers/preferences_provider.h"
#include "test_preferences.h"

#include "database/app_database.h"
#include "database/daos/brands_dao.h"
#include "database/daos/products_dao.h"
#include "database/daos/services_dao.h"
#include "database/database_providers.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "core/grpc/client_channel.h"
#include "core/router/route_table.h"
#include "grpc/grpc_test_server.h"
#include "proto/category.pb.h"
#include "proto/commitment.pb.h"
#include "proto/pricelist.pb.h"
#include "proto/promotion.pb.h"
#include "proto/servicecatalog.pb.h"
#include "proto/sii.pb.h"
#include "proto/purchase.pb.h"
#include "proto/stock.pb.h"
#include "proto/store.pb.h"
#include "proto/supplier.pb.h"
#include "proto/user.pb.h"
#include "test_helpers.h"

#include <QtCore/QRegularExpression>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <utility>

namespace morvia::test {
namespace {

// The longest names a shop really types: the audit must show them whole or cut them on
// purpose.
const std::string kLongStore = "Almacén y Botillería Centro Histórico de Valparaíso";
const std::string kLongAddress = "Avenida Libertador Bernardo O'Higgins 1449, local 12, segundo piso";
const std::string kLongSupplier = "Distribuidora de Abarrotes y Productos del Mar San Francisco Limitada";
const std::string kLongProduct = "Queso mantecoso laminado del sur, envase familiar económico de 1 kg";
const std::string kLongPerson = "María José de los Ángeles Fernández-Valenzuela";

// "audit-1" is the store that the stock, purchase, terminal and user replies point at, and several
// of them repeat its name from `kLongStore`. A new name belongs in that constant, or the same
// store would read differently from page to page.
std::string auditStores() {
  store::GetStoresByOrgResponse r;
  const std::pair<std::string, std::string> rows[] = {{"audit-1", kLongStore},
                                                      {"store-2", "Sucursal Viña del Mar Poniente"}};
  for (const auto& [id, name] : rows) {
    auto* s = r.add_stores();
    s->set_id(id);
    s->set_name(name);
    s->set_address(kLongAddress);
    s->set_commune("Valparaíso");
    s->set_city("Valparaíso");
  }
  return r.SerializeAsString();
}

std::string auditLocations() {
  stock::ListLocationsResponse r;
  const char* const rows[][3] = {{"Bodega principal del segundo piso", "BOD", "warehouse"},
                                 {"Exposición", "EXP", "display"},
                                 {"Cámara de frío", "CAM", "cold"},
                                 {"Vitrina de la entrada", "VIT", "floor"}};
  // The counter gives both the id and the sort order, so the first row is "loc-0" with order 0 and
  // the last "loc-3" with order 3. `auditStockCounts` names "loc-0" as the main store room by
  // hand, so that row has to stay first.
  int order = 0;
  for (const auto& row : rows) {
    auto* l = r.add_locations();
    l->set_id("loc-" + std::to_string(order));
    l->set_store_id("audit-1");
    l->set_store_name(kLongStore);
    l->set_name(row[0]);
    l->set_code(row[1]);
    l->set_type(row[2]);
    l->set_active(true);
    // The increment comes last on purpose: the id above has already used the same value.
    l->set_sort_order(order++);
  }
  return r.SerializeAsString();
}

std::string auditMovementTypes() {
  stock::ListMovementTypesResponse r;
  const char* const rows[][2] = {{"purchase", "Compra a proveedor"},  {"sale", "Venta"},
                                 {"adjust_in", "Ajuste de entrada"},  {"adjust_out", "Ajuste de salida"},
                                 {"loss", "Merma por vencimiento"},   {"theft", "Pérdida o robo"},
                                 {"transfer_in", "Traspaso recibido"}, {"transfer_out", "Traspaso enviado"},
                                 {"return", "Devolución de cliente"}, {"count", "Conteo de inventario"},
                                 {"gift", "Regalo o degustación"},    {"internal", "Consumo interno"}};
  int n = 0;
  for (const auto& row : rows) {
    auto* t = r.add_types();
    t->set_code(row[0]);
    t->set_label(row[1]);
    t->set_direction(n++ % 2 == 0 ? 1 : -1);
  }
  return r.SerializeAsString();
}

std::string auditStock() {
  stock::ListStockResponse r;
  for (int i = 0; i < 3; ++i) {
    auto* s = r.add_items();
    // Item and product of the first row both take "audit-1", the id of the cheese that
    // `putAuditRows` stores locally, so a page opened with that id finds the product on both
    // sides.
    s->set_id(i == 0 ? "audit-1" : "stock-" + std::to_string(i));
    s->set_store_id("audit-1");
    s->set_store_name(kLongStore);
    s->set_product_id(i == 0 ? "audit-1" : "p-" + std::to_string(i));
    s->set_product_name(i == 0 ? kLongProduct : "Pan amasado");
    s->set_product_sku("7801234567890");
    // Against the threshold of 10 below, the first two items are well stocked with 1250 and the
    // third has 0, so the list holds a product that has run out beside ones that have not.
    s->set_stock(i == 2 ? 0 : 1250);
    s->set_low_stock_threshold(10);
    auto* at = s->add_location_stocks();
    at->set_location_code("BOD");
    at->set_location_name("Bodega principal del segundo piso");
    at->set_stock(1250);
  }
  // Written by hand, as the loop's count is: both change together, or the total would promise rows
  // that the reply does not hold.
  r.set_total(3);
  return r.SerializeAsString();
}

// The counters over the list and the strip of locations: every level has products.
std::string auditStockStats() {
  stock::StockStatsResponse r;
  // The total is the sum of the three states below: 998000 + 1500 + 511 = 1000011. The figures are
  // this large so that counters of six and seven digits have to fit; keep the sum right when
  // changing one.
  r.set_total(1000011);
  r.set_in_stock(998000);
  r.set_low_stock(1500);
  r.set_out_of_stock(511);
  const char* const rows[][2] = {{"BOD", "Bodega principal del segundo piso"}, {"EXP", "Exposición"}, {"CAM", "Cámara de frío"}};
  for (const auto& row : rows) {
    auto* l = r.add_locations();
    l->set_location_code(row[0]);
    l->set_location_name(row[1]);
    l->set_product_count(12500);
    l->set_total_stock(1250000);
  }
  return r.SerializeAsString();
}

// One count in each status, so each status chip is painted.
std::string auditStockCounts() {
  stock::ListStockCountsResponse r;
  const char* const statuses[] = {"open", "applied", "cancelled"};
  int n = 0;
  for (const char* status : statuses) {
    auto* c = r.add_counts();
    c->set_id(n == 0 ? "audit-1" : "count-" + std::to_string(n));
    c->set_store_id("audit-1");
    c->set_store_name(kLongStore);
    c->set_status(status);
    // Only the second count, the applied one, is limited to some locations. That is why the branch
    // below gives a location to that count alone.
    c->set_scope_all_locations(n != 1);
    c->set_notes("Conteo de cierre de mes, con la cámara de frío vaciada el día anterior");
    c->set_created_by_name(kLongPerson);
    c->set_created_at("2026-03-01T12:30:00Z");
    // Who applied the count and when is filled in for the "applied" status only, which is the
    // second in the array. Reordering the statuses without changing this index would put the
    // applied details on a count that is open or cancelled.
    if (n == 1) {
      c->set_applied_by_name(kLongPerson);
      c->set_applied_at("2026-03-01T18:00:00Z");
      auto* l = c->add_locations();
      l->set_id("loc-0");
      l->set_store_id("audit-1");
      l->set_name("Bodega principal del segundo piso");
      l->set_code("BOD");
      l->set_type("warehouse");
      l->set_active(true);
    }
    // One line for the open count and 1250 for the other two, so texts that carry the number are
    // seen with both one and many.
    c->set_line_count(n == 0 ? 1 : 1250);
    c->set_product_count(n == 0 ? 1 : 1250);
    ++n;
  }
  // After the loop `n` has counted the statuses, so the total follows the array when a status is
  // added.
  r.set_total(n);
  return r.SerializeAsString();
}

// A terminal in service with folios and one given up with folios left unused.
std::string auditTerminals() {
  sii::ListTerminalLeasesResponse r;
  for (int i = 0; i < 2; ++i) {
    auto* t = r.add_terminals();
    t->set_device_id("dev-" + std::to_string(i));
    t->set_name(i == 0 ? "Caja principal junto a la entrada" : "Caja 2");
    t->set_os("Linux");
    t->set_store_id("audit-1");
    t->set_store_name(kLongStore);
    t->set_active(i == 0);
    t->set_created_at("2026-01-10T09:00:00Z");
    // Each terminal gets one block per document code, and the lease id carries both parts, as in
    // "lease-0-39" and "lease-1-33", so the four blocks have distinct ids.
    for (int code : {39, 33}) {
      auto* b = t->add_blocks();
      b->set_lease_id("lease-" + std::to_string(i) + "-" + std::to_string(code));
      b->set_dte_code(code);
      b->set_lease_start(1000001);
      b->set_lease_end(1001000);
      b->set_consumed_count(i == 0 ? 250 : 10);
      // The next folio is the start of the block plus what was consumed: 1000001 + 250 = 1000251
      // for the terminal in service and 1000001 + 10 = 1000011 for the other. Change the consumed
      // count and this one together.
      b->set_next_folio(i == 0 ? 1000251 : 1000011);
    }
  }
  return r.SerializeAsString();
}

std::string auditMovements() {
  stock::ListMovementsResponse r;
  for (int i = 0; i < 3; ++i) {
    auto* m = r.add_movements();
    m->set_id("mov-" + std::to_string(i));
    m->set_store_id("audit-1");
    m->set_store_name(kLongStore);
    m->set_product_id("audit-1");
    m->set_product_name(kLongProduct);
    m->set_product_sku("7801234567890");
    m->set_type_code("loss");
    m->set_type_label("Merma por vencimiento");
    m->set_direction(-1);
    m->set_quantity(12);
    // The figures of a movement agree with each other: 1262 before, 12 units with direction -1,
    // 1250 after. The 1250 is also what `auditStock` reports for this product.
    m->set_stock_before(1262);
    m->set_stock_after(1250);
    m->set_notes("Se vencieron en la cámara de frío durante el fin de semana largo");
    m->set_created_at("2026-03-01T12:30:00Z");
  }
  r.set_total(3);
  return r.SerializeAsString();
}

// Three levels: the path a catalogue card shows in full.
std::string auditCategories() {
  category::ListCategoriesResponse r;
  const char* const rows[][3] = {{"cat-1", "", "Lácteos, huevos y refrigerados"},
                                 {"cat-2", "cat-1", "Quesos y mantequillas"},
                                 {"cat-3", "cat-2", "Quesos laminados y rallados"},
                                 {"cat-4", "", "Bebidas, jugos y aguas"},
                                 {"cat-5", "", "Panadería"}};
  int order = 0;
  // The second column is the parent: "cat-3" hangs under "cat-2" and that under "cat-1", while the
  // rows with an empty parent are roots. The products in `putAuditRows` refer to "cat-3" and
  // "cat-2", so these ids must keep their meaning.
  for (const auto& row : rows) {
    auto* c = r.add_categories();
    c->set_id(row[0]);
    c->set_org_id("org-1");
    c->set_parent_id(row[1]);
    c->set_name(row[2]);
    c->set_slug(row[0]);
    c->set_path(row[2]);
    c->set_description("Todo lo que se guarda en frío y se vende por unidad o por peso");
    c->set_sort_order(order++);
    c->set_active(true);
  }
  return r.SerializeAsString();
}

std::string auditUsers() {
  user::ListUsersResponse r;
  const std::tuple<std::string, std::string, std::string> rows[] = {
      {"audit-1", kLongPerson, "Vendedor"}, {"user-2", "Juan Pérez", "Administrador de la sucursal"}, {"user-3", "Ana", "Cajero"}};
  for (const auto& [id, name, role] : rows) {
    auto* u = r.add_users();
    u->set_id(id);
    u->set_name(name);
    u->set_email("maria.jose.fernandez.valenzuela@almacencentro.cl");
    u->set_role_id("role-" + role);
    u->set_role_name(role);
    // The third user is inactive, so the list has both states to paint; the rows also run from a
    // very long name to one of three letters.
    u->set_active(id != "user-3");
    u->add_store_ids("audit-1");
  }
  return r.SerializeAsString();
}

std::string auditRoles() {
  user::ListRolesResponse r;
  for (const char* name : {"Vendedor", "Cajero", "Administrador de la sucursal", "Bodeguero y reponedor"}) {
    auto* role = r.add_roles();
    // `name` is a plain `const char*`, and comparing it with a literal would compare addresses.
    // Wrapping one side in `std::string` compares the text, and gives both results of the
    // conditional the same type.
    role->set_id(name == std::string("Vendedor") ? std::string("audit-1") : std::string("role-") + name);
    role->set_name(name);
    // The first role's description runs over several lines, as a shop owner writes one:
    // its box in the role editor grows with it.
    role->set_description(name == std::string("Vendedor")
                              ? "Puede vender, abrir y cerrar la caja, y consultar el stock de todas las sucursales. "
                                "Atiende el mesón en los turnos de la mañana y de la tarde, recibe los pedidos de los "
                                "clientes frecuentes y avisa al encargado cuando falta mercadería en la sala de ventas "
                                "o en la bodega."
                              : "Puede vender, abrir y cerrar la caja, y consultar el stock de todas las sucursales");
    role->set_active(true);
    for (const char* module : {"pos", "catalog", "stock", "reports"}) {
      auto* p = role->add_permissions();
      p->set_module(module);
      p->set_operation("read");
    }
  }
  return r.SerializeAsString();
}

// The first supplier is the one that the purchases and payables name by id and by `kLongSupplier`,
// so following an order to its supplier arrives at a row that exists here.
std::string auditSuppliers() {
  supplier::ListSuppliersResponse r;
  const std::pair<std::string, std::string> rows[] = {{"audit-1", kLongSupplier}, {"sup-2", "Panificadora Sur"}};
  for (const auto& [id, name] : rows) {
    auto* s = r.add_suppliers();
    s->set_id(id);
    s->set_org_id("org-1");
    s->set_name(name);
    s->set_tax_id("76.543.210-3");
    s->set_contact(kLongPerson);
    s->set_email("ventas@distribuidorasanfrancisco.cl");
    s->set_phone("+56 9 8765 4321");
    s->set_address(kLongAddress);
    s->set_active(true);
  }
  r.set_total(2);
  return r.SerializeAsString();
}

// Fills the summary for both the list and the detail reply, so the order with `n` 0 reads the same
// in `auditPurchases` and `auditPurchase`. The caller owns the message; this only writes into it.
void fillAuditPurchase(purchase::PurchaseSummary* p, int n, const char* status) {
  p->set_id(n == 0 ? "audit-1" : "pur-" + std::to_string(n));
  p->set_org_id("org-1");
  p->set_store_id("audit-1");
  p->set_store_name(kLongStore);
  p->set_supplier_id("audit-1");
  p->set_supplier_name(kLongSupplier);
  // The number ends in 120 plus `n`, after the two zeros. `auditPayables` builds the same numbers
  // from its own index, so "audit-1" and "pur-1" carry one number in both replies.
  p->set_purchase_number("OC-2026-00" + std::to_string(120 + n));
  p->set_status(status);
  p->set_subtotal_cents(1234567800);
  p->set_tax_cents(234567800);
  // Subtotal and tax add up to the total, 1234567800 + 234567800 = 1469135600, and the invoice
  // amount below repeats the total. The payables use this amount too.
  p->set_total_cents(1469135600);
  p->set_ordered_at("2026-03-01T12:00:00Z");
  p->set_expected_at("2026-03-09");
  p->set_item_count(14);
  p->set_reference("Factura 998877");
  p->set_invoice_due_date("2026-04-01");
  p->set_invoice_amount_cents(1469135600);
}

// The first order, still to receive, with a line by the unit and one by weight: its page
// offers "Recibir" and the editor.
std::string auditPurchase() {
  purchase::PurchaseDetailResponse r;
  // Index 0 and "pending" are also what the first row of `auditPurchases` gets. Another status
  // here would make the order change state between the list and its page.
  fillAuditPurchase(r.mutable_purchase()->mutable_summary(), 0, "pending");
  const std::tuple<const char*, std::string, double, const char*> lines[] = {
      {"audit-1", kLongProduct, 24, ""}, {"p-weighed", "Jamón de pierna acaramelado artesanal, al corte", 12.5, "kg"}};
  for (const auto& [id, name, qty, unit] : lines) {
    auto* line = r.mutable_purchase()->add_items();
    line->set_id(std::string("line-") + id);
    line->set_product_id(id);
    line->set_product_name(name);
    line->set_product_sku(std::string("SKU-") + id);
    // The quantity is a double because the weighed line orders 12.5 kg, while the other orders 24
    // units. The empty weight unit is what tells the line sold by the unit from the one sold by
    // weight.
    line->set_qty_ordered(qty);
    line->set_weight_unit(unit);
    line->set_cost_cents(1234500);
    line->set_suggested_price_cents(1890000);
  }
  return r.SerializeAsString();
}

std::string auditPurchases() {
  purchase::ListPurchasesResponse r;
  const char* const statuses[] = {"pending", "partial", "received", "cancelled"};
  int n = 0;
  for (const char* status : statuses) {
    fillAuditPurchase(r.add_purchases(), n, status);
    ++n;
  }
  // `n` has counted the statuses by now, four in all, so the total needs no change when one is
  // added.
  r.set_total(n);
  return r.SerializeAsString();
}

std::string auditPayables() {
  commitment::ListPayablesResponse r;
  for (int i = 0; i < 2; ++i) {
    auto* p = r.add_payables();
    p->set_purchase_id(i == 0 ? "audit-1" : "pur-1");
    p->set_purchase_number("OC-2026-0012" + std::to_string(i));
    p->set_supplier_id("audit-1");
    p->set_supplier_name(kLongSupplier);
    p->set_reference("Factura 998877");
    p->set_due_date(i == 0 ? "2026-02-20" : "2026-03-20");
    p->set_amount_cents(1469135600);
    // The flag is set by hand and not worked out from the due date, so the two have to agree: the
    // first payable falls due before the clock's day, the second after it.
    p->set_overdue(i == 0);
  }
  r.set_total(2);
  // Twice the single amount: 2 x 1469135600 = 2938271200. This is more than a signed 32-bit
  // integer can hold, so code that carries the total has to keep it in 64 bits.
  r.set_total_cents(2938271200);
  return r.SerializeAsString();
}

std::string auditCommitments() {
  commitment::ListCommitmentsResponse r;
  const char* const categories[] = {"Arriendo", "Servicios básicos", "Créditos"};
  int n = 0;
  for (const char* category : categories) {
    auto* c = r.add_commitments();
    c->set_id(n == 0 ? "audit-1" : "com-" + std::to_string(n));
    c->set_org_id("org-1");
    c->set_title("Arriendo del local de la sucursal Centro Histórico de Valparaíso");
    c->set_notes("Transferir al corredor antes del día cinco; pedir la boleta de honorarios");
    c->set_due_date("2026-03-05");
    c->set_amount_cents(185000000);
    c->set_category(category);
    c->set_notify_days_before(3);
    c->set_recurrence_kind("monthly");
    // Day 5 is also the day of the due date and of the occurrence added last. With notice 3 days
    // ahead, 5 - 3 = 2, the notice falls on the clock's own day.
    c->set_recurrence_day(5);
    c->set_active(true);
    if (n == 0) {
      // Today's occurrence of the first one is paid: its editor shows the paid note.
      auto* today = c->add_occurrences();
      today->set_occurrence_date("2026-03-02");
      today->set_status("done");
      today->set_resolved_at("2026-03-02T09:00:00Z");
    }
    auto* o = c->add_occurrences();
    o->set_occurrence_date("2026-03-05");
    // The third commitment has this occurrence done and the first two have it pending. Occurrences
    // say "done" where the calendar entries of `auditCalendar` say "paid"; the two words are not
    // interchangeable.
    o->set_status(n == 2 ? "done" : "pending");
    ++n;
  }
  r.set_total(n);
  return r.SerializeAsString();
}

// Today (the clock's 2 March) the calendar lists a paid commitment first and one still
// to pay; the month shows them again on the 5th.
std::string auditCalendar() {
  commitment::ListCalendarEntriesResponse r;
  const std::tuple<const char*, const char*, const char*> rows[] = {{"audit-1", "2026-03-02", "paid"},
                                                                   {"com-1", "2026-03-02", "pending"},
                                                                   {"audit-1", "2026-03-05", "pending"}};
  for (const auto& [id, date, status] : rows) {
    auto* e = r.add_entries();
    e->set_kind("commitment");
    e->set_date(date);
    e->set_occurrence_date(date);
    e->set_title("Arriendo del local de la sucursal Centro Histórico de Valparaíso");
    e->set_subtitle("Arriendo");
    e->set_amount_cents(185000000);
    e->set_status(status);
    // Points back to the commitment by its id in `auditCommitments`, "audit-1" or "com-1".
    // "audit-1" comes twice, on two dates, so the source id alone does not identify an entry.
    e->set_source_id(id);
  }
  return r.SerializeAsString();
}

// A service priced by the hour with a long name and description, and a plain one.
std::string auditServices() {
  servicecatalog::ListServicesResponse r;
  for (int i = 0; i < 2; ++i) {
    auto* s = r.add_services();
    s->set_id(i == 0 ? "audit-1" : "svc-2");
    s->set_org_id("org-1");
    s->set_name(i == 0 ? "Instalación y mantención de balanzas electrónicas en terreno" : "Despacho a domicilio");
    s->set_description("Incluye la calibración, el sello de la balanza y el traslado dentro de la comuna");
    s->set_unit_price_cents(4500000);
    // The net price fits the gross one at 19 %: 4500000 / 1.19 is about 3781512.6, kept here as
    // the round hundred 3781500.
    s->set_net_price_cents(3781500);
    s->set_tax_rate_pct(19.0);
    s->set_active(true);
    s->set_pricing_mode(i == 0 ? "hourly" : "fixed");
    // Only the service priced by the hour has a minimum duration; the fixed one leaves it at 0.
    s->set_min_duration_hours(i == 0 ? 2.0 : 0.0);
    s->set_updated_at("2026-02-01T08:00:00Z");
  }
  r.set_total(2);
  return r.SerializeAsString();
}

std::string auditPromotions() {
  promotion::ListPromotionsResponse r;
  for (int i = 0; i < 2; ++i) {
    auto* p = r.add_promotions();
    p->set_id(i == 0 ? "audit-1" : "promo-2");
    p->set_org_id("org-1");
    p->set_name("Lleve tres quesos mantecosos laminados y pague dos durante todo marzo");
    p->set_description("Válida en todas las sucursales, excepto en la venta por mayor");
    p->set_priority(1);
    p->set_valid_from("2026-03-01");
    p->set_valid_to("2026-03-31");
    // The second promotion has the same text and dates but is switched off, so the two rows differ
    // in their state alone.
    p->set_active(i == 0);
  }
  return r.SerializeAsString();
}

// A price list of the sample store with its own prices for the cheese and the ham (one
// of them below the general price), as its list and as the editor opens it.
pricelist::PriceListItem auditPriceList() {
  pricelist::PriceListItem l;
  l.set_id("audit-1");
  l.set_org_id("org-1");
  l.set_name("Mayorista de la sucursal Centro Histórico de Valparaíso");
  l.set_active(true);
  l.add_store_ids("audit-1");
  // The count is a field of its own and not derived from the entries, so it has to match the two
  // added below. `auditPriceLists` relies on it after dropping the entries.
  l.set_entry_count(2);
  l.set_updated_at("2026-02-01T08:00:00Z");
  // Each net price is the gross one without 19 %: 1190000 / 1.19 = 1000000, and 1590000 / 1.19 =
  // 1336134 once the fraction is cut. The cheese is the one below the general price of 1299000
  // that `auditProduct` sets; the ham is above it.
  for (const auto& [id, gross, net] : {std::tuple{"audit-1", 1190000, 1000000}, std::tuple{"p-weighed", 1590000, 1336134}}) {
    auto* e = l.add_entries();
    e->set_product_id(id);
    e->set_unit_price_cents(gross);
    e->set_net_price_cents(net);
    e->set_active(true);
  }
  return l;
}

std::string auditPriceLists() {
  pricelist::ListPriceListsResponse r;
  *r.add_price_lists() = auditPriceList();
  // The list reply carries no entries, only their count, so a page that needs the prices has to
  // ask for the detail, which `auditPriceListDetail` answers with the same price list in full.
  r.mutable_price_lists(0)->clear_entries();
  return r.SerializeAsString();
}

std::string auditPriceListDetail() {
  pricelist::PriceListResponse r;
  *r.mutable_price_list() = auditPriceList();
  return r.SerializeAsString();
}

// The keys are full gRPC paths, "/package.Service/Method", and are matched exactly. A misspelt or
// absent key raises no error: the call gets the empty answer and its page looks as if there were
// no data. Services and promotions hand the same bytes to their list and their sync method, so the
// messages of both must read the same field numbers.
const std::map<std::string, std::string>& auditReplies() {
  // A static local is built at the first call, once, even if several threads arrive together. The
  // replies are therefore fixed for the whole run and do not depend on what a request asks for.
  static const std::map<std::string, std::string> replies{
      {"/store.StoreService/GetStoresByOrg", auditStores()},
      {"/stock.StockService/ListLocations", auditLocations()},
      {"/stock.StockService/ListMovementTypes", auditMovementTypes()},
      {"/stock.StockService/ListStock", auditStock()},
      {"/stock.StockService/ListMovements", auditMovements()},
      {"/stock.StockService/GetStockStats", auditStockStats()},
      {"/stock.StockService/ListStockCounts", auditStockCounts()},
      {"/sii.SiiService/ListTerminalLeases", auditTerminals()},
      {"/category.CategoryService/ListCategories", auditCategories()},
      {"/user.UserService/ListUsers", auditUsers()},
      {"/user.UserService/ListRoles", auditRoles()},
      {"/supplier.SupplierService/ListSuppliers", auditSuppliers()},
      {"/purchase.PurchaseService/ListPurchases", auditPurchases()},
      {"/purchase.PurchaseService/GetPurchase", auditPurchase()},
      {"/commitment.CommitmentService/ListPayables", auditPayables()},
      {"/commitment.CommitmentService/ListCommitments", auditCommitments()},
      {"/commitment.CommitmentService/ListCalendarEntries", auditCalendar()},
      {"/servicecatalog.ServiceCatalogService/ListServices", auditServices()},
      {"/servicecatalog.ServiceCatalogService/GetServicesSync", auditServices()},
      {"/pricelist.PriceListService/ListPriceLists", auditPriceLists()},
      {"/pricelist.PriceListService/GetPriceList", auditPriceListDetail()},
      {"/promotion.PromotionService/ListPromotions", auditPromotions()},
      {"/promotion.PromotionService/GetPromotionsSync", auditPromotions()},
  };
  return replies;
}

// A fixed moment instead of the current time, so the stored rows are the same in each run. No time
// zone is given, which Qt takes as local time.
const QDateTime kAuditStored(QDate(2026, 2, 1), QTime(8, 0));

// Gives the fields that the sample products share and leaves the rest of the companion at its
// defaults; the caller adds category, brand or units afterwards. The designated initialisers must
// stay in the order in which the struct declares its members.
db::ProductsCompanion auditProduct(const QString& id, const QString& name) {
  return db::ProductsCompanion{.id = id,
                               .orgId = QStringLiteral("org-1"),
                               .sku = QStringLiteral("SKU-") + id,
                               .name = name,
                               .unitPriceCents = qint64(1299000),
                               .active = true,
                               .createdAt = kAuditStored,
                               .updatedAt = kAuditStored};
}

// Hands out the server's channel, or nothing while the data is failing.
class AuditChannel final : public ClientChannel {
 public:
  // Keeps a reference to the mode and a bare pointer to the counter, so both must outlive the
  // channel. `made` may be null when nobody counts.
  AuditChannel(std::shared_ptr<ClientChannel> server, const std::atomic<AuditData>& data, std::atomic<qint64>* made)
      : server_(std::move(server)), data_(data), made_(made) {}
  std::shared_ptr<grpc::Channel> channelForCall() override {
    // The mode is read at each call, so a switch to `failing` reaches pages that are already open.
    // It returns before the counter, which therefore counts only the times a channel was asked for
    // and the server's was passed on.
    if (data_.load() == AuditData::failing) return nullptr;
    if (made_) ++*made_;
    return server_->channelForCall();
  }
  void shutdown() override { server_->shutdown(); }

 private:
  std::shared_ptr<ClientChannel> server_;
  const std::atomic<AuditData>& data_;
  std::atomic<qint64>* made_;
};

}  // namespace

// Sets a handler that reads `data` through a reference at each call, so the atomic has to live for
// as long as the server can still deliver calls. Every mode but `loaded`, and every path that is
// not in the table, leaves `answer` empty.
void answerAuditCalls(GrpcTestServer& server, const std::atomic<AuditData>& data) {
  server.handleOthers([&data](const std::shared_ptr<ServerCall>& call) {
    std::string answer;
    if (data.load() == AuditData::loaded) {
      const auto& replies = auditReplies();
      const auto it = replies.find(call->received().path);
      // Copies the bytes, because the table is shared by all later calls; the move below then
      // empties only this copy.
      if (it != replies.end()) answer = it->second;
    }
    // Empty bytes read as an empty message of any type: no rows, no fields.
    call->writeBytes(std::move(answer));
    // Finishing comes after the write: a unary caller expects its one message before the status.
    call->finish();
  });
}

std::shared_ptr<ClientChannel> auditChannel(const GrpcTestServer& server, const std::atomic<AuditData>& data,
                                            std::atomic<qint64>* made) {
  return std::make_shared<AuditChannel>(server.channel(), data, made);
}

// Stores the local counterpart of the replies, for pages that read the database. It returns void
// because the fatal gtest assertions need that; a failed one leaves only this function, and the
// caller goes on unless it checks.
void putAuditRows(Scope& scope) {
  db::AppDatabase& database = *scope.read(db::appDatabaseProvider);
  QList<db::ProductsCompanion> products;
  auto cheese = auditProduct(QStringLiteral("audit-1"), QString::fromStdString(kLongProduct));
  cheese.categoryId = QStringLiteral("cat-3");
  cheese.categoryName = QStringLiteral("Quesos laminados y rallados");
  // The names of "cat-1", "cat-2" and "cat-3" from `auditCategories`, joined with " / ". The path
  // is typed out and not computed, so renaming a category there means changing it here too.
  cheese.categoryPath = QStringLiteral("Lácteos, huevos y refrigerados / Quesos y mantequillas / Quesos laminados y rallados");
  cheese.brandId = QStringLiteral("brand-1");
  products << cheese;
  auto weighed = auditProduct(QStringLiteral("p-weighed"), QStringLiteral("Jamón de pierna acaramelado artesanal, al corte"));
  weighed.saleType = QStringLiteral("weight");
  // Price and stock are kept in kg while the sale unit is g, so a page showing this product has to
  // handle two units. Its id is the one used by the weighed line of `auditPurchase` and by the
  // second entry of the price list.
  weighed.priceUnit = QStringLiteral("kg");
  weighed.stockUnit = QStringLiteral("kg");
  weighed.saleUnit = QStringLiteral("g");
  weighed.minSaleQty = 100.0;
  weighed.categoryId = QStringLiteral("cat-2");
  weighed.categoryPath = QStringLiteral("Lácteos, huevos y refrigerados / Quesos y mantequillas");
  products << weighed;
  // Has no category, brand or sale units of its own, so the pages also meet a product with nothing
  // but the common fields.
  products << auditProduct(QStringLiteral("p-3"), QStringLiteral("Pan amasado"));
  const auto failure = failureOf(database.productsDao().upsertAll(products));
  ASSERT_FALSE(failure) << failure->detail().toStdString();
  ASSERT_FALSE(failureOf(database.brandsDao().upsertAll({db::BrandsCompanion{
      .id = QStringLiteral("brand-1"), .orgId = QStringLiteral("org-1"),
      .name = QStringLiteral("Lácteos del Valle Central y la Costa"), .active = true, .updatedAt = kAuditStored}})));
  // Same id, name and price as the first service of `auditServices`, so the local row and the
  // server's reply describe one service.
  ASSERT_FALSE(failureOf(database.servicesDao().upsertAll({db::ServicesCompanion{
      .id = QStringLiteral("audit-1"), .orgId = QStringLiteral("org-1"),
      .name = QStringLiteral("Instalación y mantención de balanzas electrónicas en terreno"),
      .unitPriceCents = qint64(4500000), .active = true, .createdAt = kAuditStored, .updatedAt = kAuditStored}})));
}

void enrolAuditTerminal(Scope& scope) {
  // The enrolment is kept in the terminal's preferences, which the shell's scope does not bind.
  scope.overrideValue<platform::PreferencesService>(preferencesServiceProvider, std::make_shared<TestPreferences>());
  DeviceInfoEntity record;
  // "dev-0" is the active terminal in `auditTerminals`, with the same name and store, so the
  // enrolled terminal also appears in the server's list.
  record.id = QStringLiteral("dev-0");
  record.storeId = QStringLiteral("audit-1");
  record.storeName = QString::fromStdString(kLongStore);
  record.storeAddress = QString::fromStdString(kLongAddress);
  record.name = QStringLiteral("Caja principal junto a la entrada");
  record.certFingerprint = QStringLiteral("fp");
  record.createdAt = QStringLiteral("2026-01-10T09:00:00Z");
  // The save comes after the override above, because the record goes into the preferences bound
  // there.
  const auto failure = failureOf(scope.read(deviceInfoProvider)->save(record));
  ASSERT_FALSE(failure) << failure->detail().toStdString();
}

void removeAuditRows(Scope& scope) {
  db::AppDatabase& database = *scope.read(db::appDatabaseProvider);
  // Empties the three tables that `putAuditRows` fills, whole and without a filter, so rows that a
  // test added itself go as well. The names passed to `write` are those of the tables deleted
  // from; a fourth table would have to be added in both places.
  const auto failure = failureOf(database.write({QStringLiteral("products"), QStringLiteral("brands"), QStringLiteral("services")},
                                                [](db::SqliteConnection& c) {
                                                  c.exec(QStringLiteral("DELETE FROM products"));
                                                  c.exec(QStringLiteral("DELETE FROM brands"));
                                                  c.exec(QStringLiteral("DELETE FROM services"));
                                                }));
  ASSERT_FALSE(failure) << failure->detail().toStdString();
}

// Turns the route table into locations that can be opened, so a route added there is visited
// without a change here, as long as the sample data has an "audit-1" for it.
QStringList auditPageLocations() {
  QStringList out;
  for (const RouteDef& route : appRoutes()) {
    // A copy, since the replacement works in place and the route table must keep its patterns. A
    // pattern such as "/x/:id/edit" becomes "/x/audit-1/edit".
    QString location = route.pattern;
    // Every parameter, whatever its name, takes the sample rows' id.
    location.replace(QRegularExpression(QStringLiteral(":[A-Za-z]+")), QStringLiteral("audit-1"));
    // Whole locations are compared, so exactly these two are left out and a longer path that
    // begins with one of them would stay in.
    if (location == QLatin1String("/login") || location == QLatin1String("/device-setup")) continue;
    out << location;
  }
  return out;
}

}  // namespace morvia::test
