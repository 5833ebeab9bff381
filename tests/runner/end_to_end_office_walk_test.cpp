// The back office walked by a shop's manager in the real program, with a shop larger
// and stranger than the other walks': 3,000 services, 2,000 categories (some named with
// markup, one of 300 characters), a store whose name is a megabyte with line breaks and a
// right-to-left mark, a few hundred products, customers, suppliers and locations. The walk
// opens the pages and pickers that read those names and types into them, mouse and
// keyboard, at 1440x900 and 1024x700, light and dark, leaving a picture of each step in
// build-test/e2e-screenshots/<test>/ to be looked at.
//
// It is slow and made to be looked at, so it runs only when MORVIA_E2E_OFFICE_WALK is
// set. With MORVIA_E2E_OFFICE_HOLD=<folder> the program is left running on the shop after
// the walk: the folder gets "display" and "probe" (where to drive and ask it), a file
// "<name>.shot" put there is answered with a picture of that name (of the size the file
// names as "WIDTH HEIGHT", when it names one), and a file "stop" ends the run.

#include "end_to_end_fixture.h"

#include "proto/brand.pb.h"
#include "proto/category.pb.h"
#include "proto/pricelist.pb.h"
#include "proto/report.pb.h"
#include "proto/servicecatalog.pb.h"
#include "proto/stock.pb.h"
#include "proto/supplier.pb.h"

#include <QtCore/QDirIterator>

// A namespace of its own: the suite's files share translation units, and this walk's
// routes and words are named as other walks name theirs.
namespace morvia::test::office_walk {
namespace {

const char* const kServicesPull = "/servicecatalog.ServiceCatalogService/GetServicesSync";
const char* const kListCategories = "/category.CategoryService/ListCategories";
const char* const kBrandsPull = "/brand.BrandService/GetBrandsSync";
const char* const kCustomersPull = "/customer.CustomerService/GetCustomersSync";
const char* const kTerminalLeases = "/sii.SiiService/ListTerminalLeases";
const char* const kPriceLists = "/pricelist.PriceListService/ListPriceLists";
const char* const kPriceList = "/pricelist.PriceListService/GetPriceList";
const char* const kStockByProduct = "/stock.StockService/GetStockByProduct";
const char* const kTransfer = "/stock.StockService/TransferLocationStock";
const char* const kThreshold = "/stock.StockService/UpdateThreshold";
const char* const kStockCounts = "/stock.StockService/ListStockCounts";
const char* const kSalesSummary = "/report.ReportService/GetSalesSummary";
constexpr int kServices = 3000;
constexpr int kCategories = 2000;
constexpr int kProducts = 300;
constexpr int kPeople = 300;
constexpr int kLocationCount = 30;

// A megabyte of store name: line breaks, a mark that turns a line around if obeyed, and
// a plain part long enough to outgrow any card.
std::string megabyteStoreName() {
  std::string name = "Sucursal Centro\nSegunda l\u00EDnea \u202Eodagirt\u202C\n";
  while (name.size() < 1024 * 1024) name += "Avenida Libertador Bernardo O'Higgins ";
  return name;
}

const char* const kNouns[] = {"Yogur", "Leche", "Queso", "Pan", "Galletas", "Arroz", "Fideos", "Aceite", "Jugo", "Caf\u00E9"};

class OfficeWalkEndToEnd : public EndToEnd {
 protected:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("MORVIA_E2E_OFFICE_WALK"))
      GTEST_SKIP() << "the back office walk runs only with MORVIA_E2E_OFFICE_WALK set";
    EndToEnd::SetUp();
  }

  void serveShop() {
    const std::string storeName = megabyteStoreName();
    store::GetStoresByOrgResponse stores;
    for (const auto& [id, name] : {std::pair{std::string("s-1"), std::string("Casa Matriz")},
                                   std::pair{std::string("s-2"), storeName}}) {
      auto* item = stores.add_stores();
      item->set_id(id);
      item->set_name(name);
      item->set_address("Av. Providencia 1234, Providencia");
    }

    category::ListCategoriesResponse categories;
    for (int i = 0; i < kCategories; ++i) {
      auto* c = categories.add_categories();
      c->set_id("cat-" + std::to_string(i));
      c->set_org_id("org-1");
      std::string name = i == 0 ? "Yogures" : i % 100 == 7 ? "<b>Oferta</b>" : "Categor\u00EDa " + std::to_string(i);
      if (i == 500) name = "Muy larga " + std::string(290, 'm');
      c->set_name(name);
      c->set_slug("cat-" + std::to_string(i));
      c->set_path(name);
      c->set_sort_order(i);
      c->set_active(true);
    }

    servicecatalog::ListServicesResponse services;
    for (int i = 0; i < kServices; ++i) {
      auto* s = services.add_services();
      s->set_id("sv-" + std::to_string(i));
      s->set_org_id("org-1");
      s->set_name(i % 250 == 3 ? "<b>Oferta</b> servicio " + std::to_string(i) : "Servicio t\u00E9cnico " + std::to_string(i));
      s->set_description("Revisi\u00F3n y mantenci\u00F3n");
      s->set_unit_price_cents(int64_t(1000 + i) * 100);
      s->set_net_price_cents(int64_t(1000 + i) * 100 * 100 / 119);
      s->set_tax_rate_pct(19);
      s->set_category_id("cat-" + std::to_string(i % kCategories));
      *s->mutable_category() = categories.categories(i % kCategories);
      s->set_active(true);
      s->set_pricing_mode("fixed");
      s->set_updated_at("2026-12-15T10:00:00Z");
    }
    services.set_total(kServices);

    brand::ListBrandsResponse brands;
    for (int i = 0; i < 200; ++i) {
      auto* b = brands.add_brands();
      b->set_id("b-" + std::to_string(i));
      b->set_org_id("org-1");
      b->set_name(i == 3 ? "<i>Marca</i> cursiva" : "Marca " + std::to_string(i));
      b->set_active(true);
      b->set_updated_at("2026-12-15T10:00:00Z");
    }

    product::ListProductsResponse catalogue;
    stock::ListStockResponse levels;
    for (int i = 0; i < kProducts; ++i) {
      const std::string id = "p-" + std::to_string(i);
      auto* p = catalogue.add_products();
      p->set_id(id);
      p->set_org_id("org-1");
      p->set_sku("SKU-" + std::to_string(i));
      p->set_name(std::string(kNouns[i % 10]) + " " + std::to_string(i));
      p->set_barcode("78000" + std::to_string(10000000 + i));
      p->set_unit_price_cents(int64_t(890 + 10 * i) * 100);
      p->set_net_price_cents(int64_t(890 + 10 * i) * 100 * 100 / 119);
      p->set_cost_cents(int64_t(600 + 5 * i) * 100);
      p->set_tax_rate_pct(19);
      p->set_active(true);
      p->set_is_pinned(i < 24);
      p->set_category_id(i % 10 == 0 ? "cat-0" : "cat-" + std::to_string(i));
      *p->mutable_category() = categories.categories(i % 10 == 0 ? 0 : i);
      p->set_brand_id("b-" + std::to_string(i % 200));
      p->set_brand(brands.brands(i % 200).name());
      p->set_updated_at("2026-12-15T10:00:00Z");
      auto* level = levels.add_items();
      level->set_id("stk-" + std::to_string(i));
      level->set_store_id("s-1");
      level->set_store_name("Casa Matriz");
      level->set_product_id(id);
      level->set_product_name(p->name());
      level->set_product_sku(p->sku());
      level->set_stock(20 + i % 40);
      level->set_low_stock_threshold(10);
      for (const auto& [code, name, units] : {std::tuple{"BOD", "Bodega", 12}, std::tuple{"SAL", "Sala de ventas", 8}}) {
        auto* at = level->add_location_stocks();
        at->set_location_code(code);
        at->set_location_name(name);
        at->set_stock(units + i % 20);
      }
    }
    catalogue.set_total(catalogue.products_size());
    catalogue.set_page_size(catalogue.products_size());
    levels.set_total(kProducts);
    stock::StockItemResponse oneLevel;
    *oneLevel.mutable_item() = levels.items(0);
    stock::StockItemResponse moved = oneLevel;
    moved.mutable_item()->mutable_location_stocks(0)->set_stock(levels.items(0).location_stocks(0).stock() - 5);
    moved.mutable_item()->mutable_location_stocks(1)->set_stock(levels.items(0).location_stocks(1).stock() + 5);
    stock::StockItemResponse newThreshold = oneLevel;
    newThreshold.mutable_item()->set_low_stock_threshold(15);

    customer::ListCustomersResponse customers;
    supplier::ListSuppliersResponse suppliers;
    for (int i = 0; i < kPeople; ++i) {
      auto* c = customers.add_customers();
      c->set_id("c-" + std::to_string(i));
      c->set_org_id("org-1");
      c->set_client_type(i % 3 ? "person" : "company");
      c->set_rut("11111111-1");
      c->set_name(i == 1 ? "<b>Cliente</b> con marcas" : "Cliente " + std::to_string(i));
      c->set_active(true);
      c->set_updated_at("2026-12-15T10:00:00Z");
      auto* s = suppliers.add_suppliers();
      s->set_id("sup-" + std::to_string(i));
      s->set_org_id("org-1");
      s->set_name("Proveedor " + std::to_string(i));
      s->set_tax_id("76543210-3");
      s->set_active(true);
    }
    customers.set_total(kPeople);
    suppliers.set_total(kPeople);

    stock::ListLocationsResponse locations;
    for (int i = 0; i < kLocationCount; ++i) {
      auto* l = locations.add_locations();
      l->set_id("loc-" + std::to_string(i));
      l->set_store_id(i % 2 ? "s-2" : "s-1");
      l->set_store_name(i % 2 ? storeName : "Casa Matriz");
      l->set_name(i == 0 ? "Bodega" : i == 1 ? "Sala de ventas" : "Pasillo " + std::to_string(i));
      l->set_code(i == 0 ? "BOD" : i == 1 ? "SAL" : "P" + std::to_string(i));
      l->set_type("storage");
      l->set_active(true);
      l->set_sort_order(i);
    }
    stock::ListStockCountsResponse noCounts;

    sii::ListTerminalLeasesResponse terminals;
    for (const auto& [id, name, storeId, active, consumed] :
         {std::tuple{"dev-1", "Caja 1", "s-1", true, 10}, std::tuple{"dev-2", "Caja 2 de la sucursal", "s-2", true, 100},
          std::tuple{"dev-3", "Caja 3 antigua", "s-2", false, 4}}) {
      auto* t = terminals.add_terminals();
      t->set_device_id(id);
      t->set_name(name);
      t->set_os("linux");
      t->set_store_id(storeId);
      t->set_store_name(std::string(storeId) == "s-1" ? "Casa Matriz" : storeName);
      t->set_active(active);
      t->set_created_at("2026-12-01T10:00:00Z");
      auto* block = t->add_blocks();
      block->set_lease_id(std::string("lease-") + id);
      block->set_dte_code(39);
      block->set_lease_start(1);
      block->set_lease_end(100);
      block->set_consumed_count(consumed);
      block->set_next_folio(consumed + 1);
      block->set_issued_at("2026-12-01T10:00:00Z");
    }

    pricelist::ListPriceListsResponse lists;
    pricelist::PriceListResponse north;
    for (const auto& [id, name] : {std::pair{"pl-1", "Lista Norte"}, std::pair{"pl-2", "Mayorista"}}) {
      auto* l = lists.add_price_lists();
      l->set_id(id);
      l->set_org_id("org-1");
      l->set_name(name);
      l->set_active(true);
      l->add_store_ids("s-1");
      l->set_entry_count(2);
      l->set_updated_at("2026-12-15T10:00:00Z");
      l->set_prices_include_tax(true);
      for (int i = 0; i < 2; ++i) {
        auto* e = l->add_entries();
        e->set_product_id("p-" + std::to_string(i));
        e->set_unit_price_cents(int64_t(850 + 10 * i) * 100);
        e->set_net_price_cents(int64_t(850 + 10 * i) * 100 * 100 / 119);
        e->set_active(true);
      }
      if (north.price_list().id().empty()) *north.mutable_price_list() = *l;
    }

    report::SalesSummaryResponse summary;
    summary.mutable_current()->set_total_cents(123456700);
    summary.mutable_current()->set_net_cents(103745100);
    summary.mutable_current()->set_sale_count(321);
    summary.mutable_current()->set_margin_cents(32000000);
    summary.mutable_current()->set_margin_base_cents(80000000);
    summary.set_granularity("day");

    extraRoutes = route(kStores, 0, {}, &stores) + route(kListCategories, 0, {}, &categories) +
                  route(kServicesPull, 0, {}, &services) + route(kBrandsPull, 0, {}, &brands) +
                  route(kProductsPull, 0, {}, &catalogue) + route(kListStock, 0, {}, &levels) +
                  route(kStockByProduct, 0, {}, &oneLevel) + route(kTransfer, 0, {}, &moved) +
                  route(kThreshold, 0, {}, &newThreshold) + route(kCustomersPull, 0, {}, &customers) +
                  route(kListCustomers, 0, {}, &customers) + route(kListSuppliers, 0, {}, &suppliers) +
                  route(kLocations, 0, {}, &locations) + route(kStockCounts, 0, {}, &noCounts) +
                  route(kTerminalLeases, 0, {}, &terminals) + route(kPriceLists, 0, {}, &lists) +
                  route(kPriceList, 0, {}, &north) + route(kSalesSummary, 0, {}, &summary);
    writeRoutes(routes(true));
  }

  // Clicks what shows `text` (inside `ancestor` when given); false when nothing shows it.
  bool clickText(const QString& text, const QString& ancestor = {}) {
    const QRect at = widgetShowing(text, ancestor);
    EXPECT_TRUE(at.isValid()) << "nothing shows \"" << text.toStdString() << "\"";
    if (!at.isValid()) return false;
    click(at.center());
    return true;
  }

  // The program held for a person to drive (see the file's head).
  void holdWhenAsked() {
    const QString hold = qEnvironmentVariable("MORVIA_E2E_OFFICE_HOLD");
    if (hold.isEmpty()) return;
    QDir().mkpath(hold);
    const auto put = [&](const char* name, const QString& text) {
      QFile out(QDir(hold).filePath(QString::fromLatin1(name)));
      if (out.open(QIODevice::WriteOnly)) out.write(text.toUtf8() + '\n');
    };
    put("display", display);
    put("probe", probePath());
    put("calls", callsPath);
    put("shots", shots);
    while (!QFile::exists(QDir(hold).filePath(QStringLiteral("stop"))) && app.state() == QProcess::Running) {
      for (const QString& request : QDir(hold).entryList({QStringLiteral("*.shot")}, QDir::Files)) {
        QFile file(QDir(hold).filePath(request));
        // The file may name the window's size when it was changed from outside.
        if (file.open(QIODevice::ReadOnly)) {
          const QList<QByteArray> wh = file.readAll().trimmed().split(' ');
          if (wh.size() == 2 && wh[0].toInt() > 0 && wh[1].toInt() > 0) size = QSize(wh[0].toInt(), wh[1].toInt());
          file.close();
        }
        file.remove();
        shot(request.chopped(5), 1500);
      }
      QThread::msleep(100);
    }
  }
};

TEST_F(OfficeWalkEndToEnd, AManagerWalksTheBackOfficeWithALargeAndStrangeShop) {
  startServer();
  serveShop();
  QImage home;
  openHome(home);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(waitUntil([&] { return databaseCount("SELECT COUNT(*) FROM services") >= kServices; }, 60000))
      << "the services were not pulled; calls:\n" << calledPaths();

  for (const auto& [width, height, dark] : {std::tuple{1440, 900, false}, std::tuple{1024, 700, true}}) {
    const QString tag = QStringLiteral("%1x%2-%3").arg(width).arg(height).arg(dark ? u"dark" : u"light");
    const auto step = [&](const QString& name) { return shotChanged(name + QLatin1Char('-') + tag); };
    // A row of the module's menu: in its column at 1440, in the drawer (☰) at 1024.
    const auto goTo = [&](const QString& row) {
      if (size.width() < 1100) {
        click(kNarrowMenuButton);
        shot(QStringLiteral("drawer-") + tag, 1500);
      }
      click(menuRow(row));
    };
    // Each round starts and ends on the home.
    resize(width, height);
    theme(dark);
    shot(QStringLiteral("home-") + tag);

    // Servicios: the list, scrolled, one opened.
    click(productsCard());
    step(QStringLiteral("catalogue"));
    goTo(QStringLiteral("Servicios"));
    const QImage services = step(QStringLiteral("services"));
    wheelDownOver(QPoint(width / 2, height / 2), 30);
    shotChanged(QStringLiteral("services-scrolled-") + tag, services);
    click(QPoint(width / 2, 197));  // the search under the note
    type(QStringLiteral("1000"));  // xdotool types no accented letters on this display
    step(QStringLiteral("services-searched"));
    click(QPoint(width / 2, 290));  // the first row found
    step(QStringLiteral("service-opened"));
    key(QStringLiteral("Escape"));
    step(QStringLiteral("service-closed"));

    // The product form's category picker: typed into, picked with Return.
    goTo(QStringLiteral("Catálogo"));
    step(QStringLiteral("catalogue-again"));
    if (clickText(QStringLiteral("Nuevo producto"))) {
      step(QStringLiteral("product-form"));
      const QRect label = widgetShowing(QStringLiteral("Categoría"));
      EXPECT_TRUE(label.isValid());
      click(QPoint(label.center().x(), label.bottom() + 24));
      step(QStringLiteral("category-picker"));
      type(QStringLiteral("muy"));
      shot(QStringLiteral("category-picker-typed-") + tag, 1500);
      key(QStringLiteral("Return"));
      step(QStringLiteral("category-picked"));
      EXPECT_FALSE(widgetShowing(QStringLiteral("Seleccionar categoría"), {}, 1500).isValid())
          << "Return did not pick the category found";
      key(QStringLiteral("Escape"));
      step(QStringLiteral("product-form-left"));
      if (widgetShowing(QStringLiteral("Descartar"), {}, 1500).isValid()) {
        clickText(QStringLiteral("Descartar"));
        step(QStringLiteral("product-form-discarded"));
      }
    }

    // Terminales with the megabyte store name; Reportes' margin; Tab through Proveedores.
    goTo(QStringLiteral("Inicio"));
    click(homeCard(QStringLiteral("Configuración")));
    step(QStringLiteral("settings"));
    goTo(QStringLiteral("Terminales"));
    step(QStringLiteral("terminals"));
    goTo(QStringLiteral("Inicio"));
    click(homeCard(QStringLiteral("Productos")));
    step(QStringLiteral("catalogue-for-prices"));
    goTo(QStringLiteral("Precios"));
    step(QStringLiteral("price-lists"));
    goTo(QStringLiteral("Inicio"));
    click(homeCard(QStringLiteral("Ventas")));
    step(QStringLiteral("reports"));
    goTo(QStringLiteral("Inicio"));
    click(homeCard(QStringLiteral("Compras")));
    step(QStringLiteral("orders"));
    goTo(QStringLiteral("Proveedores"));
    step(QStringLiteral("suppliers"));
    click(QPoint(width / 2, 133));  // the search field under the page bar
    for (int i = 0; i < 3; ++i) key(QStringLiteral("Tab"));
    shot(QStringLiteral("suppliers-tab-3-") + tag, 1500);
    key(QStringLiteral("Return"));
    step(QStringLiteral("supplier-opened-by-return"));
    key(QStringLiteral("Escape"));
    step(QStringLiteral("supplier-closed"));
    goTo(QStringLiteral("Inicio"));
    step(QStringLiteral("home-again"));
  }
  holdWhenAsked();
}

}  // namespace
}  // namespace morvia::test::office_walk
