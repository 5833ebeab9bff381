// A pack's availability in the terminal's store: its component rows from the database
// file, each component's product (locally, else from the server) and its stock from the
// server, and the pack's stock tab over that result.
#include "core/providers/scope.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "features/stock/presentation/providers/pack_availability_provider.h"
#include "features/stock/presentation/widgets/pack_stock_tab.h"
#include "product_detail_fixture.h"
#include "screens/screen_capture.h"
#include "test_helpers.h"

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

namespace morvia::test {
namespace {

// Puts three products in the local database. Each test then adds the pack's rows with putPack and
// the server's stock with stockOf, and both must be in place before the availability is first
// read.
class PackAvailabilityTest : public ProductDetailFixture {
 protected:
  void SetUp() override {
    ProductDetailFixture::SetUp();
    auto flour = productRow("flour", "Harina");
    auto cheese = productRow("cheese", "Queso");
    // Sold by the kilogram but counted in grams, so the amount per pack has to be converted before
    // it is divided into the stock: 0.25 kg is 250 g, and 3,000 g make 12 packs, where the
    // unconverted figures would give 12,000.
    cheese.saleType = QStringLiteral("weight");
    cheese.priceUnit = QStringLiteral("kg");
    cheese.stockUnit = QStringLiteral("g");
    auto pack = productRow("pack", "Pack once");
    pack.isPack = true;
    putProducts({flour, cheese, pack});
  }

  // Reads the pack's availability and waits until loading ends. A failed load is recorded as a
  // test failure and gives a default state, so callers can go on to check the kind without
  // touching a value that is not there.
  PackAvailabilityState settled(const QString& packId) {
    auto notifier = scope.read(packAvailabilityProvider, packId);
    EXPECT_TRUE(waitUntil([&] { return !notifier->state().isLoading(); }));
    EXPECT_FALSE(notifier->state().hasError()) << notifier->state().error().message().toStdString();
    return notifier->state().hasValue() ? notifier->state().value() : PackAvailabilityState{};
  }

  static QString labelText(QWidget* root, const char* name) {
    auto* label = root->findChild<QLabel*>(name);
    // A missing label reads as "(none)", which keeps it apart from a label that is there with an
    // empty text.
    return label ? label->text() : QStringLiteral("(none)");
  }
};

TEST_F(PackAvailabilityTest, WeighedComponentsCountInTheirStockUnit) {
  // 0.25 kg of cheese per pack with 3,000 g in stock is 12 packs; 2 flour per pack with 30
  // in stock is 15: the cheese limits the pack to 12. (The rows come in the database's
  // order: cheese, then flour.)
  putPack("pack", {{"flour", 2}, {"cheese", 0.25}});
  stockOf(stockItem("flour", 30, 0));
  stockOf(stockItem("cheese", 3000, 0));
  const auto state = settled("pack");
  ASSERT_EQ(state.kind, PackAvailabilityState::Kind::loaded);
  const auto& a = state.availability;
  ASSERT_EQ(a.components.size(), 2);
  EXPECT_EQ(a.components[0].name, "Queso");
  EXPECT_EQ(a.components[0].sku, "SKU-cheese");
  EXPECT_EQ(a.packsPossible(), 12);
  // The bottleneck is a position in the list of components, here 0 for the cheese, and not a
  // number of packs.
  EXPECT_EQ(a.bottleneck(), 0);

  // A null callback stands for no way to open a component's product; the next test passes a real
  // one.
  auto* tab = new PackStockTab(scope, "pack", nullptr);
  windows.host(tab, 660, 700);
  EXPECT_EQ(labelText(tab, "PackSummaryTitle"), "Alcanza para 12 packs");
  EXPECT_EQ(labelText(tab, "PackSummaryLine"), "Lo limita \"Queso\".");
  const auto rows = tab->findChildren<QWidget*>("PackComponentRow");
  ASSERT_EQ(rows.size(), 2);
  EXPECT_TRUE(rows[0]->property("limits").toBool());
  EXPECT_FALSE(rows[1]->property("limits").toBool());
  EXPECT_EQ(labelText(rows[0], "ComponentSub"), "0,25 por pack  ·  SKU-cheese");
  EXPECT_EQ(labelText(rows[1], "ComponentPacks"), "para 15 packs");
  // The picture is for looking at; nothing compares it.
  grabWithOverlays(tab->window()).save(QDir::temp().filePath("morvia_pack_stock_tab.png"));
}

TEST_F(PackAvailabilityTest, AComponentNeverStockedOrUnknownIsNamedAndOpensItsProduct) {
  // "gone" is neither local nor known to the server; "flour" has no stock row here.
  server.fail(kProductPath + "GetProduct", grpc::StatusCode::NOT_FOUND, "no existe");
  putPack("pack", {{"cheese", 0.5}, {"flour", 1}, {"gone", 1}});
  stockOf(stockItem("cheese", 5000, 0));
  stockOf(stockItem("gone", 9, 0));
  const auto state = settled("pack");
  ASSERT_EQ(state.kind, PackAvailabilityState::Kind::loaded);
  EXPECT_EQ(state.availability.components[2].name, "Producto no disponible");
  EXPECT_TRUE(state.availability.components[2].sku.isEmpty());
  // Only the flour counts as never stocked. "gone" is unknown as a product but does have a stock
  // row, with 9 units.
  EXPECT_EQ(state.availability.neverStocked().size(), 1);
  // The cheese would allow 5,000 / 500 = 10 packs and "gone" 9, yet the flour, at position 1, is
  // the limit: a component without a stock row comes before any figure.
  EXPECT_EQ(state.availability.bottleneck(), 1);

  QString opened;
  auto* tab = new PackStockTab(scope, "pack", [&](const QString& id) { opened = id; });
  windows.host(tab, 660, 700);
  EXPECT_EQ(labelText(tab, "PackSummaryTitle"), "Sin stock registrado");
  EXPECT_EQ(labelText(tab, "PackSummaryLine"), "\"Harina\" nunca tuvo movimiento de stock en esta tienda.");
  const auto rows = tab->findChildren<QWidget*>("PackComponentRow");
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(labelText(rows[1], "ComponentStock"), "Sin registrar");
  EXPECT_EQ(labelText(rows[1], "ComponentPacks"), "sin movimiento");
  // The row hands its component's product id to the callback given to the tab.
  QTest::mouseClick(rows[1], Qt::LeftButton);
  EXPECT_EQ(opened, "flour");
}

TEST_F(PackAvailabilityTest, OutcomesOtherThanFigures) {
  struct Case {
    const char* what;
    QList<std::pair<QString, double>> components;
    std::function<void(GrpcTestServer&)> serve;
    QString title;
    QString text;
  };
  // An empty text in a case means that the wording is left open and only has to be present. The
  // refusal comes last because it stays set on the server once made.
  const Case cases[] = {
      {"no rows", {}, [](GrpcTestServer&) {}, "Pack sin productos",
       "Agrega productos al pack en la pestaña Datos para poder calcular su disponibilidad."},
      {"a stock refusal", {{"flour", 1}},
       [](GrpcTestServer& s) { s.fail(kStockPath + "GetStockByProduct", grpc::StatusCode::UNAVAILABLE, ""); },
       "No se pudo calcular", ""},
  };
  for (const auto& c : cases) {
    putPack("pack", c.components);
    c.serve(server);
    // Every case uses the same pack id, so the result kept from the case before has to be dropped
    // after the rows and the server have changed and before the tab is built, or the tab could
    // show the old outcome.
    scope.invalidate(packAvailabilityProvider, QStringLiteral("pack"));
    auto* tab = new PackStockTab(scope, "pack", nullptr);
    windows.host(tab, 660, 500);
    ASSERT_TRUE(waitUntil([&] { return tab->findChild<QLabel*>("PlaceholderTitle") != nullptr; })) << c.what;
    EXPECT_EQ(labelText(tab, "PlaceholderTitle"), c.title) << c.what;
    if (!c.text.isEmpty()) EXPECT_EQ(labelText(tab, "PlaceholderText"), c.text) << c.what;
    else EXPECT_FALSE(labelText(tab, "PlaceholderText").isEmpty()) << c.what;
    // Removes this case's tab before the next one is hosted.
    windows.clear();
  }
}

TEST_F(PackAvailabilityTest, ATerminalWithoutStoreAsksNothing) {
  // Forgetting the device takes the store away with it. The pack still gets a component, so there
  // is a stock that would be asked for if the missing store did not stop the reading first.
  ASSERT_FALSE(failureOf(scope.read(deviceInfoProvider)->clear()));
  putPack("pack", {{"flour", 1}});
  EXPECT_EQ(settled("pack").kind, PackAvailabilityState::Kind::noStore);
  EXPECT_TRUE(server.callsTo(kStockPath + "GetStockByProduct").empty());
}

}  // namespace
}  // namespace morvia::test
