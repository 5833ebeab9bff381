// The reception's entries and rules: what the typed texts mean, what is sent, what the
// confirmation says, and the lines the editor sends back.
#include "core/utils/checked_money.h"
#include "features/purchases/domain/reception_rules.h"

#include <gtest/gtest.h>

namespace morvia::test {
namespace {

PurchaseItemEntity line(const QString& id, double ordered, double received = 0, std::optional<qint64> cost = {},
                        std::optional<qint64> price = {}) {
  return PurchaseItemEntity{id, "Producto " + id, "SKU-" + id, ordered, received, std::nullopt, cost, price, 0};
}

ReceptionListPrice netList() { return ReceptionListPrice{"Mayorista", false, 19, 119000, 100000}; }

TEST(ReceptionHelpers, TextsAndSeeds) {
  EXPECT_EQ(purchaseQtyText(2.0), "2");
  EXPECT_EQ(purchaseQtyText(2.5), "2,5");
  EXPECT_EQ(purchasePriceSeed(0, 250000), "2.500");
  EXPECT_EQ(purchasePriceSeed(0, std::nullopt), "");
  EXPECT_EQ(purchasePriceSeed(50, std::nullopt), "");
  EXPECT_EQ(purchasePriceSeed(123456, 999900), "1.234") << "the catalogue's value wins";
  // A line of units reads whole counts, "." grouping thousands; a weighed line reads the
  // decimal comma or dot. What cannot be read is nothing: never 0, never the digits
  // without their separator ("1,5" units read as 15).
  const struct {
    const char* text;
    bool weighed;
    std::optional<double> qty;
  } qtys[] = {{"", false, 0},          {" 3 ", false, 3},         {"1.000", false, 1000},
              {"1,5", false, {}},      {"1.5", false, {}},        {"abc", false, {}},
              {"-2", false, {}},       {"", true, 0},             {"1,5", true, 1.5},
              {"1.250", true, 1.25},   {"1.234,5", true, 1234.5}, {"0,125", true, 0.125},
              {"1,2,3", true, {}},     {"abc", true, {}},         {"0,1234", true, {}}};
  for (const auto& q : qtys) EXPECT_EQ(readPurchaseQty(q.text, q.weighed), q.qty) << q.text << " " << q.weighed;
  EXPECT_EQ(netList().grossCentsOf(100000), 119000);
  // A net price at the fifteen-digit limit has a gross past it: none, never a wrapped figure.
  EXPECT_EQ(netList().grossCentsOf(kMaxPesos * 100), std::nullopt);
  EXPECT_TRUE(purchaseMovedStock("partial"));
  EXPECT_TRUE(purchaseMovedStock("received"));
  for (const char* s : {"draft", "pending", "cancelled"}) EXPECT_FALSE(purchaseMovedStock(s)) << s;
}

TEST(ReceptionEntry, StartsFromTheOrderOrWhatWasReceived) {
  const auto first = ReceptionEntry::forFirstReception(line("a", 10, 0, 50000, 90000), 0, 0);
  EXPECT_EQ(first.qtyText, "10");
  EXPECT_EQ(first.alreadyReceived, 0);
  EXPECT_EQ(first.costText, "500") << "the line's cost when the catalogue has none";
  EXPECT_EQ(first.salePriceText, "900");
  auto weighedLine = line("a", 10, 4.5);
  weighedLine.weightUnit = "kg";
  const auto again = ReceptionEntry::fromEntity(weighedLine, 70000, 120000);
  EXPECT_EQ(again.qtyText, "4,5");
  EXPECT_EQ(again.alreadyReceived, 4.5);
  EXPECT_EQ(again.costText, "700");
  EXPECT_TRUE(again.listTarget);
}

// The quantity field holds the total received, this reception included: the line under
// it turns that total into what arrives now and what stays pending, so typing the pending
// quantity into it reads as the correction it would be.
TEST(ReceptionEntry, TheTotalReceivedReadsAsWhatArrivesNowAndWhatIsPending) {
  struct Case {
    double ordered, already;
    QString typed;
    std::optional<QString> unit;
    QString expected;
  };
  const Case cases[] = {
      {24, 12, "12", {}, "Sin cambios · Pendiente: 12"},
      {24, 12, "24", {}, "Llega ahora: 12"},
      {24, 12, "20", {}, "Llega ahora: 8 · Pendiente: 4"},
      {24, 12, "10", {}, "Se descuentan: 2 · Pendiente: 14"},
      {24, 12, "", {}, "Se descuentan: 12 · Pendiente: 24"},
      {24, 0, "30", {}, "Llega ahora: 30"},
      {2.5, 0, "1,5", QString("kg"), "Llega ahora: 1,5 kg · Pendiente: 1 kg"},
  };
  for (const auto& c : cases) {
    auto item = line("a", c.ordered, c.already);
    item.weightUnit = c.unit;
    auto entry = ReceptionEntry::fromEntity(item);
    entry.qtyText = c.typed;
    EXPECT_EQ(entry.receivedNowText(), c.expected) << c.ordered << " " << c.already << " " << c.typed.toStdString();
  }
}

TEST(ReceptionEntry, PricesCostsAndMargins) {
  auto e = ReceptionEntry::forFirstReception(line("a", 10), 50000, 100000);
  e.costText = "1.000";
  e.salePriceText = "1.000";
  EXPECT_TRUE(e.sellsBelowCost()) << "sale equal to cost";
  EXPECT_EQ(e.marginPct(), std::nullopt);
  e.salePriceText = "1.250";
  EXPECT_FALSE(e.sellsBelowCost());
  EXPECT_DOUBLE_EQ(*e.marginPct(), 20.0);
  EXPECT_TRUE(e.costChanged());
  EXPECT_TRUE(e.salePriceChanged());
  e.costText = "0";
  EXPECT_EQ(e.costCents(), std::nullopt);
  EXPECT_FALSE(e.costChanged());

  // The list as target with an empty list field: the list's gross price, nothing of its own sent.
  e.attachListPrice(netList());
  EXPECT_EQ(e.listPriceText, "1.000");
  e.listPriceText = "";
  EXPECT_EQ(e.salePriceCents(), 119000);
  EXPECT_EQ(e.wireSuggestedPriceCents(), std::nullopt);
  EXPECT_EQ(e.wireListPriceCents(), 0);
  EXPECT_FALSE(e.salePriceChanged()) << "the general price is not the target";
  e.listPriceText = "1.100";
  EXPECT_TRUE(e.listPriceChanged());
  EXPECT_EQ(e.wireListPriceCents(), 110000);
  EXPECT_EQ(e.wireSuggestedPriceCents(), 130900);
  e.listTarget = false;
  EXPECT_EQ(e.wireListPriceCents(), 0);
  EXPECT_EQ(e.wireSuggestedPriceCents(), 125000);
}

// Catalogue amounts with cents: each field shows the figure the catalogue shows, an
// untouched row (or the same figures typed again) is no change and sends the stored
// cents, a new figure is sent as typed, and a text that is not an amount is named and
// stops the confirmation instead of counting as no change.
TEST(ReceptionEntry, SeedsFromStoredCentsAndGivesThemBackUntouched) {
  struct Case {
    const char* label;
    const char* cost;  // nullptr: as seeded
    const char* price;
    const char* list;
    bool changed;
    std::optional<qint64> sentCost;
    std::optional<qint64> sentPrice;
    qint64 sentList;
    const char* problem;
  };
  const Case cases[] = {
      {"untouched", nullptr, nullptr, nullptr, false, 33350, 45050, 0, nullptr},
      {"the same figures typed", "333", "450", nullptr, false, 33350, 45050, 0, nullptr},
      {"new figures", "340", "460", nullptr, true, 34000, 46000, 0, nullptr},
      {"a refused cost", "-1", nullptr, nullptr, false, std::nullopt, 45050, 0, "Costo: El monto va sin signo"},
      {"a refused price", nullptr, "1,5", nullptr, false, 33350, std::nullopt, 0, "Precio: Solo pesos enteros, sin decimales"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto e = ReceptionEntry::forFirstReception(line("a", 2, 0, 30000, 40000), 33350, 45050);
    EXPECT_EQ(e.costText, "333");
    EXPECT_EQ(e.salePriceText, "450");
    if (c.cost) e.costText = c.cost;
    if (c.price) e.salePriceText = c.price;
    EXPECT_EQ(e.costChanged() || e.salePriceChanged(), c.changed);
    EXPECT_EQ(e.amountProblem().value_or(QString()), QString::fromUtf8(c.problem ? c.problem : ""));
    const auto sent = receptionItems({line("a", 2, 0, 30000, 40000)}, {e}, "loc-1");
    EXPECT_EQ(sent[0].costCents, c.sentCost ? c.sentCost : std::optional<qint64>(30000));
    EXPECT_EQ(sent[0].suggestedPriceCents, c.sentPrice ? c.sentPrice : std::optional<qint64>(40000));
    if (c.problem) {
      EXPECT_EQ(receptionBlocker(QString("loc"), {e}), "Producto a · " + QString::fromUtf8(c.problem));
    } else {
      EXPECT_EQ(receptionBlocker(QString("loc"), {e}), std::nullopt);
    }
  }

  // A list price with cents: shown cut, kept untouched, a typed one sent as typed.
  auto listed = ReceptionEntry::forFirstReception(line("b", 1), 0, 0);
  listed.attachListPrice(ReceptionListPrice{"Mayorista", true, 19, 45050, 37857});
  EXPECT_EQ(listed.listPriceText, "450");
  EXPECT_FALSE(listed.listPriceChanged());
  EXPECT_EQ(listed.wireListPriceCents(), 45050);
  listed.listPriceText = "450";
  EXPECT_FALSE(listed.listPriceChanged());
  listed.listPriceText = "455";
  EXPECT_TRUE(listed.listPriceChanged());
  EXPECT_EQ(listed.wireListPriceCents(), 45500);
  listed.listPriceText = "-5";
  EXPECT_EQ(listed.amountProblem(), "Precio: El monto va sin signo");
}

TEST(ReceptionRules, SuggestedAmountRoundsEachLine) {
  auto weighedLine = line("a", 1);
  weighedLine.weightUnit = "kg";
  auto a = ReceptionEntry::forFirstReception(weighedLine, 0, 0);
  a.costText = "333";
  a.qtyText = "0,125";
  auto b = ReceptionEntry::fromEntity(line("b", 5, 2), 10000, 0);
  b.qtyText = "1";  // lowered: not counted
  auto c = ReceptionEntry::forFirstReception(line("c", 3), 0, 0);  // no cost
  EXPECT_EQ(suggestedInvoiceCents({a, b, c}), 4163);
}

TEST(ReceptionRules, BlockersComeBeforeTheConfirmation) {
  auto partial = ReceptionEntry::fromEntity(line("a", 10, 4), 0, 0);
  partial.costText = "999";  // a price or cost edit alone is no change
  EXPECT_EQ(receptionBlocker(std::nullopt, {partial}), "Selecciona la ubicación de destino.");
  EXPECT_EQ(receptionBlocker(QString("loc"), {partial}), "No hay cambios que registrar.");
  partial.qtyText = "3";
  EXPECT_EQ(receptionBlocker(QString("loc"), {partial}), std::nullopt) << "a downward correction counts";
  // A quantity that cannot be read stops the reception with its words, even beside a
  // line that changed: it is never sent as 0, as 15, or as what was received before.
  for (const char* typed : {"1,5", "1.5", "2,"}) {
    auto units = ReceptionEntry::fromEntity(line("b", 10, 4), 0, 0);
    units.qtyText = typed;
    EXPECT_EQ(units.qtyReceived(), 4) << typed;
    EXPECT_EQ(receptionBlocker(QString("loc"), {partial, units}),
              "Producto b · Total recibido: Escribe un número entero, sin decimales.")
        << typed;
  }
  auto weighed = line("c", 2.5);
  weighed.weightUnit = "kg";
  auto kilos = ReceptionEntry::forFirstReception(weighed, 0, 0);
  kilos.qtyText = "1,2,5";
  EXPECT_EQ(receptionBlocker(QString("loc"), {kilos}),
            "Producto c · Total recibido: Escribe la cantidad con hasta tres decimales, como 1,5.");
  kilos.qtyText = "1,5";
  EXPECT_EQ(receptionBlocker(QString("loc"), {kilos}), std::nullopt);
  EXPECT_EQ(kilos.qtyReceived(), 1.5);
}

TEST(ReceptionRules, ConfirmationOfAPartialReceptionWithAnInvoice) {
  auto full = ReceptionEntry::forFirstReception(line("a", 10), 50000, 100000);
  full.costText = "600";      // cost change
  full.salePriceText = "550";  // below cost, general price change
  auto weighedLine = line("b", 8, 5);
  weighedLine.weightUnit = "kg";
  auto shortLine = ReceptionEntry::fromEntity(weighedLine, 0, 0);
  shortLine.qtyText = "4,5";  // lowered by 0.5
  auto listed = ReceptionEntry::forFirstReception(line("c", 2), 0, 0);
  listed.attachListPrice(netList());
  listed.listPriceText = "1.200";
  listed.qtyText = "1";

  const auto summary = summarizeReception({full, shortLine, listed}, QString("Bodega"), QDate(2026, 3, 5), 11900000);
  QStringList texts;
  for (const auto& l : confirmationLines(summary)) texts << l.text;
  EXPECT_EQ(texts, (QStringList{
                       "Ingresa 2 productos a «Bodega».",
                       "Actualiza en el catálogo el precio de venta de 1 producto.",
                       "Actualiza el precio de 1 producto en la lista \"Mayorista\". El precio general no cambia.",
                       "Actualiza en el catálogo el costo de 1 producto.",
                       "1 producto queda con costo igual o mayor a su precio de venta: se vendería a pérdida.",
                       "Corrige a la baja 1 producto: salen 0,500 unidades del inventario. Si ya se vendieron, el stock "
                       "puede quedar en negativo hasta el próximo conteo.",
                       "Registra un compromiso de pago de $119.000 para el 5 de marzo.",
                       "Faltan cantidades en 2 productos. La orden queda parcial y podrás registrar el resto después.",
                       "El stock ingresado no se puede deshacer desde aquí.",
                   }));

  auto closing = ReceptionEntry::forFirstReception(line("a", 1), 0, 0);
  closing.qtyText = "2";
  const auto whole = summarizeReception({closing}, std::nullopt, QDate(2026, 3, 5), 0);
  const auto lines = confirmationLines(whole);
  EXPECT_EQ(lines.first().text, "Ingresa 1 producto.");
  EXPECT_EQ(lines[1].text, "Registra un compromiso de pago para el 5 de marzo, sin monto declarado.");
  EXPECT_EQ(lines.last().text, "La orden queda cerrada y no se puede editar.");
}

TEST(ReceptionRules, ItemsSentByTheReceptionAndByTheEditor) {
  auto first = line("a", 10, 0, 85050, 129999);
  first.listPriceCents = 5;
  auto weighed = line("b", 2.5);
  weighed.weightUnit = "kg";
  auto e = ReceptionEntry::forFirstReception(first, 0, 0);
  e.qtyText = "7";
  e.costText = "";
  const auto sent = receptionItems({first, weighed}, {e}, "loc-1");
  ASSERT_EQ(sent.size(), 2);
  EXPECT_EQ(sent[0].qtyReceived, 7);
  EXPECT_EQ(sent[0].costCents, 85050) << "nothing typed: the stored cost";
  EXPECT_EQ(sent[0].suggestedPriceCents, 129999) << "the untouched price as stored, not cut to 129900";
  EXPECT_EQ(sent[0].listPriceCents, 0);
  EXPECT_EQ(sent[0].locationId, "loc-1");
  EXPECT_EQ(sent[1].qtyReceived, 0) << "no entry: the line's own";
  EXPECT_EQ(sent[1].weightUnit, "kg");

  // The editor never rounds costs or prices it does not let the user change.
  PurchaseItemInput kept = PurchaseItemInput::fromItem(line("a", 10, 4, 85050, 129999));
  kept.costCents.reset();
  kept.qtyOrdered = 12;
  PurchaseItemInput added{"n", "Nuevo", "N", 3};
  const QList<PurchaseItemEntity> loaded{line("a", 10, 4, 85050, 129999)};
  const auto partial = editorItems({kept, added}, loaded, true);
  EXPECT_EQ(partial[0].qtyOrdered, 12);
  EXPECT_EQ(partial[0].qtyReceived, 4);
  EXPECT_EQ(partial[0].costCents, 85050);
  EXPECT_EQ(partial[0].suggestedPriceCents, 129999);
  EXPECT_EQ(partial[1].qtyReceived, 0);
  EXPECT_EQ(editorItems({kept}, loaded, false)[0].qtyReceived, std::nullopt) << "sent as 0 before stock moved";
}

}  // namespace
}  // namespace morvia::test
