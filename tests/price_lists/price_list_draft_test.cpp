// The draft of an edited price list: what counts as changed, removed and dirty, and
// the texts the editor derives from it.
#include "features/price_lists/domain/price_list_draft.h"
#include "features/price_lists/domain/price_list_texts.h"
#include "price_items.h"

#include <gtest/gtest.h>

namespace morvia {
namespace {

using namespace price_items;

PriceListEntity savedList() {
  PriceListEntity list;
  list.id = "L1";
  list.name = "Aeropuerto";
  list.includeTax = true;
  list.storeIds = {"st1", "st2"};
  list.entryCount = 3;
  list.entries = {{kCoffee, 199000, 167200}, {kTea, 99990, 84000}, {kWash, 99, 50}};
  return list;
}

using Prices = QList<std::pair<PriceItemRef, int64_t>>;

TEST(PriceListDraft, SavedAndCurrentPrices) {
  const auto d = PriceListDraft::fromEntity(savedList());
  EXPECT_EQ(d.savedPesos(kTea), 999);   // 99,990 cents, truncated
  EXPECT_EQ(d.savedPesos(kWash), 0);    // 99 cents
  EXPECT_EQ(d.savedPesos(kBread), std::nullopt);
  EXPECT_EQ(d.withIncludeTax(false).savedPesos(kCoffee), 1672);  // the net amount
  EXPECT_EQ(d.setPrice(kCoffee, 2100).currentPesos(kCoffee), 2100);
  EXPECT_EQ(d.remove({kCoffee}).currentPesos(kCoffee), std::nullopt);
  EXPECT_FALSE(d.isDirty());
  EXPECT_FALSE(d.headerChanged());
  // In cents: a saved price as stored, a typed one in whole pesos.
  EXPECT_EQ(d.currentCents(kTea), 99990);
  EXPECT_EQ(d.withIncludeTax(false).currentCents(kTea), 84000);
  EXPECT_EQ(d.setPrice(kTea, 1000).currentCents(kTea), 100000);
  EXPECT_EQ(d.remove({kTea}).currentCents(kTea), std::nullopt);
  EXPECT_EQ(d.currentCents(kBread), std::nullopt);
  // The seeded figure committed again is no change: nothing of the stored cents is sent.
  EXPECT_TRUE(d.setPrice(kTea, 999).changedPrices().isEmpty());
}

// Edits, removals and a list's repeated entries found by index: each item's price stays
// its own through a bulk change, a removal between edits and an item priced again.
TEST(PriceListDraft, EditsAndRemovalsOfManyItemsKeepEachItemsPrice) {
  auto list = savedList();
  list.entries.append({kCoffee, 500000, 420000});  // a repeated entry: the first counts
  const auto base = PriceListDraft::fromEntity(list);
  EXPECT_EQ(base.saved().size(), 3);
  EXPECT_EQ(base.savedPesos(kCoffee), 1990);

  Prices bulk;
  for (int i = 0; i < 300; ++i) bulk.append({PriceItemRef::product(QStringLiteral("x%1").arg(i)), 1000 + i});
  bulk.append({kTea, 1200});
  auto d = base.setPrices(bulk);
  // Items removed in the middle of the edits: the edits after them keep their prices.
  d = d.remove({PriceItemRef::product("x10"), kTea, PriceItemRef::product("x150")});
  EXPECT_EQ(d.editOf(PriceItemRef::product("x10")), std::nullopt);
  EXPECT_EQ(d.editOf(PriceItemRef::product("x11")), 1011);
  EXPECT_EQ(d.editOf(PriceItemRef::product("x299")), 1299);
  EXPECT_TRUE(d.isRemoved(kTea));
  EXPECT_FALSE(d.isRemoved(PriceItemRef::product("x150"))) << "never saved: only its edit goes";
  // A removed item priced again is an edit, no longer a removal.
  d = d.setPrice(kTea, 1300).setPrice(PriceItemRef::product("x11"), 2000);
  EXPECT_FALSE(d.isRemoved(kTea));
  EXPECT_EQ(d.currentPesos(kTea), 1300);
  EXPECT_EQ(d.editOf(PriceItemRef::product("x11")), 2000);
  EXPECT_EQ(d.edits().size(), 299);
  EXPECT_TRUE(d.effectiveRemoves().isEmpty());
  EXPECT_EQ(d.changedPrices().size(), 299);
  EXPECT_EQ(d.ownRefs().size(), 3 + 298);
  EXPECT_EQ(d.ownCount(), 3 + 298);
  EXPECT_EQ(d.remove({kCoffee}).ownCount(), 2 + 298);
  EXPECT_EQ(base, PriceListDraft::fromEntity(list)) << "every change gave a new draft";
}

TEST(PriceListDraft, ChangeTrackingTable) {
  const auto base = PriceListDraft::fromEntity(savedList());
  struct Case {
    const char* what;
    PriceListDraft draft;
    Prices changed;
    QList<PriceItemRef> removes;
    bool header;
    bool dirty;
  };
  const Case cases[] = {
      {"a price of 0 changes nothing", base.setPrice(kBread, 0), {}, {}, false, false},
      {"a new item", base.setPrice(kBread, 500), {{kBread, 500}}, {}, false, true},
      {"an edit back to the saved price", base.setPrice(kCoffee, 2500).setPrice(kCoffee, 1990), {}, {}, false, false},
      {"an edit of a saved price", base.setPrice(kCoffee, 2500), {{kCoffee, 2500}}, {}, false, true},
      {"removing an item only added", base.setPrice(kBread, 500).remove({kBread}), {}, {}, false, false},
      {"removing a saved item", base.remove({kTea}), {}, {kTea}, false, true},
      {"pricing a removed item again", base.remove({kTea}).setPrice(kTea, 1200), {{kTea, 1200}}, {}, false, true},
      {"a bulk of prices skips those below 1", base.setPrices({{kBread, 0}, {kTea, 1500}}), {{kTea, 1500}}, {}, false, true},
      {"a renamed list", base.withName("Mayorista"), {}, {}, true, true},
      {"a name with blanks around it", base.withName("  Aeropuerto "), {}, {}, false, false},
      {"the same stores in another order", base.withStores({"st2", "st1"}), {}, {}, false, false},
      {"a store less", base.withStores({"st1"}), {}, {}, true, true},
      {"net prices", base.withIncludeTax(false), {}, {}, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.draft.changedPrices(), c.changed);
    EXPECT_EQ(c.draft.effectiveRemoves(), c.removes);
    EXPECT_EQ(c.draft.headerChanged(), c.header);
    EXPECT_EQ(c.draft.isDirty(), c.dirty);
    EXPECT_EQ(c.draft.itemsChanged(), !c.changed.isEmpty() || !c.removes.isEmpty());
  }
}

TEST(PriceListDraft, TaxSwitchOnlyWithoutEdits) {
  const auto base = PriceListDraft::fromEntity(savedList());
  const auto edited = base.setPrice(kCoffee, 1990);  // equal to the saved price, still an edit
  EXPECT_FALSE(edited.canToggleIncludeTax());
  EXPECT_EQ(edited.withIncludeTax(false), edited);
  EXPECT_TRUE(base.withIncludeTax(false).canToggleIncludeTax());
  EXPECT_FALSE(base.withIncludeTax(false).includeTax());
}

TEST(PriceListDraft, NewListDirtiness) {
  const PriceListDraft empty;
  EXPECT_TRUE(empty.headerChanged());
  EXPECT_FALSE(empty.isDirty());
  EXPECT_FALSE(empty.withName("   ").isDirty());
  EXPECT_TRUE(empty.withStores({"st1"}).isDirty());
  EXPECT_TRUE(empty.withName("Mayorista").isDirty());
}

TEST(PriceListDraft, OwnRefsKeepSavedOrderThenNewEdits) {
  const auto d = PriceListDraft::fromEntity(savedList()).setPrice(kBread, 700).setPrice(kCoffee, 2000).remove({kTea});
  EXPECT_EQ(d.ownRefs(), (QList<PriceItemRef>{kCoffee, kWash, kBread}));
  PriceListEditorState state{d, {}};
  state.rows.insert(kBread, PriceRowItem{kBread, "Pan", "", 0, 0, 19, ""});
  state.rows.insert(kCoffee, PriceRowItem{kCoffee, "Café", "", 0, 0, 19, ""});
  QStringList names;
  for (const auto& row : state.ownRows()) names << row.name;
  EXPECT_EQ(names, (QStringList{"Café", "Pan"}));  // the wash has no row
}

TEST(PriceListDraft, ServerHeaderEndsTheHeaderChange) {
  const auto d = PriceListDraft().withName(" Mayorista ").withStores({"st1"}).setPrice(kBread, 700);
  const auto created = d.withServerHeader("L9", "Mayorista", true, {"st1"});
  EXPECT_EQ(created.id(), QString("L9"));
  EXPECT_FALSE(created.headerChanged());
  EXPECT_TRUE(created.itemsChanged());
  EXPECT_EQ(created.changedPrices(), (Prices{{kBread, 700}}));
}


QList<StoreEntity> stores() {
  return {StoreEntity{"st1", "Centro", "", "", "", "L1"}, StoreEntity{"st2", "Norte", "", "", "", ""},
          StoreEntity{"st3", "Sur", "", "", "", "L2"}};
}

TEST(PriceListTexts, SaveConfirmationLines) {
  auto d = PriceListDraft::fromEntity(savedList())
               .setPrice(kCoffee, 2500)
               .setPrice(kBread, 500)
               .remove({kTea})
               .withStores({"st1", "st3", "gone"});
  const auto lines = saveConfirmationLines(d, stores(), {{"L2", "Mayorista"}});
  const QList<ConfirmLine> expected{
      {"Cambian 2 precios"},
      {"1 producto vuelve al precio general"},
      {"Se aplica en Centro, Sur, Sucursal"},
      {"Sur deja de usar \"Mayorista\"", true},
      {"Norte vuelve al precio general", true},
      {"Las cajas de esas sucursales cobran el precio nuevo al sincronizar"},
  };
  EXPECT_EQ(lines, expected);

  // A new list: every store with a list moves, "otra lista" without names; no tax line.
  const auto fresh = PriceListDraft().withName("Nueva").withStores({"st1"}).withIncludeTax(false);
  const QList<ConfirmLine> freshLines{
      {"Se aplica en Centro"},
      {"Centro deja de usar \"otra lista\"", true},
      {"Las cajas de esas sucursales cobran el precio nuevo al sincronizar"},
  };
  EXPECT_EQ(saveConfirmationLines(fresh, stores(), {}), freshLines);

  // Without stores, a dropped unknown store, one change, a tax change.
  auto other = PriceListDraft::fromEntity(savedList()).withStores({}).withIncludeTax(false);
  other = other.setPrice(kBread, 10);
  const auto otherLines = saveConfirmationLines(other, {}, {});
  EXPECT_EQ(otherLines[0], (ConfirmLine{"Cambia 1 precio"}));
  EXPECT_EQ(otherLines[1], (ConfirmLine{"No se aplica en ninguna sucursal todavía", true}));
  EXPECT_EQ(otherLines[2], (ConfirmLine{"Una sucursal vuelve al precio general", true}));
  EXPECT_EQ(otherLines[4].text, QString("Cambia cómo se teclean los precios; los guardados no cambian"));
}

TEST(PriceListTexts, OverviewAndSummaryLines) {
  PriceListEntity a = savedList();
  a.storeIds = {"st1", "gone"};
  EXPECT_EQ(listStoresLine(a, stores()), QString("Centro, Sucursal eliminada"));
  a.storeIds = {};
  EXPECT_EQ(listStoresLine(a, stores()), std::nullopt);
  EXPECT_EQ(ownPricesLine(1, true), "1 precio propio");
  EXPECT_EQ(ownPricesLine(0, false), "0 precios propios · en neto");

  PriceListEntity l1 = savedList();
  l1.storeIds = {"st1", "gone"};
  EXPECT_EQ(generalPriceStoresLine({l1}, stores()), "Norte, Sur");
  EXPECT_EQ(generalPriceStoresLine({l1}, {}), "Todas las sucursales");
  l1.storeIds = {};
  EXPECT_EQ(generalPriceStoresLine({l1}, stores()), "Todas las sucursales");
  l1.storeIds = {"st1", "st2", "st3"};
  EXPECT_EQ(generalPriceStoresLine({l1}, stores()), "Ninguna sucursal: todas usan una lista");

  const auto d = PriceListDraft::fromEntity(savedList());
  EXPECT_EQ(editorSummary(d).plain, "3 precios propios · 2 sucursales · con IVA");
  EXPECT_EQ(editorSummary(d).pending, "");
  EXPECT_EQ(editorSummary(d.setPrice(kBread, 9)).pending, " · 1 cambio sin guardar");
  EXPECT_EQ(editorSummary(d.withStores({"st1"})).pending, " · cambios sin guardar");
  EXPECT_EQ(editorSummary(d.withStores({"st1"})).plain, "3 precios propios · 1 sucursal · con IVA");
}

TEST(PriceListTexts, ItemViews) {
  const QList<ItemListPriceEntity> prices{{"L1", "Aeropuerto", {"st1", "gone"}, 119000}};
  // Sur uses L2, which does not price this item: it charges the general price.
  EXPECT_EQ(generalTileSubtitle(stores(), prices), "Norte, Sur");
  EXPECT_EQ(generalTileSubtitle({}, prices), "Ninguna sucursal lo cobra: todas tienen precio propio");
  EXPECT_EQ(listTileSubtitle(prices[0], stores()), "Centro, Sucursal");
  EXPECT_EQ(listTileSubtitle({"L3", "X", {}, 0}, stores()), "Sin sucursales: no se aplica");
  // A shop of many stores: a few names and the rest counted, however many there are.
  QList<StoreEntity> manyStores;
  for (int i = 0; i < 100000; ++i)
    manyStores.append(StoreEntity{.id = QString::number(i), .name = QStringLiteral("Local %1").arg(i)});
  EXPECT_EQ(generalTileSubtitle(manyStores, {}), "Local 0, Local 1, Local 2 y 99.997 más");
  EXPECT_EQ(listTileDiff(prices[0], 119000), "=");
  EXPECT_EQ(listTileDiff(prices[0], 0), "");
  // Taken on the cents: equal amounts read "=", a list price cut below a general price
  // with cents reads below it.
  EXPECT_EQ(listTileDiff({"L3", "X", {}, 45050}, 45050), "=");
  EXPECT_EQ(listTileDiff({"L3", "X", {}, 45000}, 45050), "\u22120,1%");
  EXPECT_EQ(listPricesNoteText({}), "");
  EXPECT_EQ(listPricesNoteText(prices),
            "Precio general. Con precio propio: Aeropuerto $1.190. Esa lista no cambia con este precio.");
  EXPECT_EQ(listPricesNoteText({prices[0], {"L2", "Mayorista", {}, 100000}}),
            "Precio general. Con precio propio: Aeropuerto $1.190 · Mayorista $1.000. Esas listas no cambian con este "
            "precio.");
  // Past five lists the note names five and counts the rest.
  QList<ItemListPriceEntity> many;
  for (int i = 1; i <= 1002; ++i) many.append({QString::number(i), QStringLiteral("L%1").arg(i), {}, 100});
  EXPECT_EQ(listPricesNoteText(many),
            "Precio general. Con precio propio: L1 $1 · L2 $1 · L3 $1 · L4 $1 · L5 $1 y 997 listas más. Esas listas no "
            "cambian con este precio.");
}

}  // namespace
}  // namespace morvia
