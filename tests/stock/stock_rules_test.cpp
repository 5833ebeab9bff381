// The rules the stock screens share: the level of a stock row, the code a new location
// gets, the order after a drag, and the exception and text of each refusal.
#include "core/grpc/grpc_error.h"
#include "features/stock/domain/pack_availability.h"
#include "features/stock/domain/stock_entities.h"
#include "features/stock/domain/stock_exception.h"
#include "features/stock/domain/store_locations.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

namespace morvia::test {
namespace {

// The level depends on two bounds: below the threshold is critical, and from there up to, but not
// including, 1.05 times the threshold is warning. With threshold 100 the warning band is 100 to
// 104, and 105 is already ok. With threshold 10 the bound is 10.5, so only 10 itself warns. With
// threshold 0 the band is empty: 0 is ok and -1 is critical.
TEST(StockLevelTest, CriticalBelowThresholdWarningBelowFivePercentMore) {
  struct Case {
    int64_t stock, threshold;
    StockLevel level;
  };
  const Case cases[] = {
      {0, 0, StockLevel::ok},        {-1, 0, StockLevel::critical},  {10, 10, StockLevel::warning},
      {11, 10, StockLevel::ok},      {9, 10, StockLevel::critical},  {20, 20, StockLevel::warning},
      {21, 20, StockLevel::ok},      {1, 1, StockLevel::warning},    {2, 1, StockLevel::ok},
      {4, 5, StockLevel::critical},  {5, 5, StockLevel::warning},    {6, 5, StockLevel::ok},
      {104, 100, StockLevel::warning}, {105, 100, StockLevel::ok},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stockLevelOf(c.stock, c.threshold), c.level) << "stock " << c.stock << " threshold " << c.threshold;
  }
}

// The last two parameters stand in a different order from the fields they fill: the unit factor
// comes before the stock and the no-record flag in the struct, but last here so that most rows can
// leave it out. One string fills both leading fields.
PackComponentStock part(const QString& name, double perPack, int64_t available, bool noRecord = false,
                        double stockUnitsPerQty = 1) {
  return PackComponentStock{name, name, {}, perPack, stockUnitsPerQty, available, noRecord};
}

TEST(PackAvailabilityTest, EachComponentAllowsTheWholePacksItsStockCovers) {
  struct Case {
    PackComponentStock component;
    int64_t packs;
  };
  // The factor turns a quantity in the price unit into stock units: 0.25 kg times 1000 is 250 g
  // per pack, so 3000 g gives 12 packs and 249 g gives none.
  const double kg = stockUnitsPerPriceUnit("kg", "g");
  // The expected count is the stock divided by the need per pack, rounded down: 7 / 2.5 is 2.8, so
  // 2 packs. A need of zero or less allows 0 packs instead of an unlimited or negative number, and
  // negative stock also gives 0.
  const Case cases[] = {
      {part("a", 2, 5), 2},       {part("b", 0.5, 3), 6},   {part("c", 2.5, 7), 2},
      {part("d", 0, 7), 0},       {part("e", -1, 7), 0},    {part("f", 2, -4), 0},
      {part("g", 1, 0, true), 0}, {part("h", 3, 3), 1},
      // Weighed components: the quantity per pack is in kilos or litres, the stock in
      // grams or millilitres.
      {part("kg", 0.25, 3000, false, kg), 12},
      {part("kg short", 0.25, 249, false, kg), 0},
      {part("l", 1.5, 4500, false, stockUnitsPerPriceUnit("l", "ml")), 3},
      {part("unit priced by unit", 2, 3000, false, stockUnitsPerPriceUnit("unit", "unit")), 1500},
  };
  for (const auto& c : cases) EXPECT_EQ(packsAllowedBy(c.component), c.packs) << c.component.name.toStdString();
  // EXPECT_EQ compares doubles exactly here, so the factor has to be the very double nearest to
  // 0.001, with no rounding tolerance.
  EXPECT_EQ(stockUnitsPerPriceUnit("g", "kg"), 0.001);
  EXPECT_EQ(stockUnitsPerPriceUnit("kg", "kg"), 1);
}

TEST(PackAvailabilityTest, ThePackIsLimitedByTheFirstScarcestComponent) {
  struct Case {
    const char* what;
    QList<PackComponentStock> components;
    int64_t packs;
    // An index into components, in list order; it is empty only for the pack with no components.
    std::optional<int> bottleneck;
    int neverStocked;
  };
  // The count is the smallest one any component allows, and the bottleneck is the first component
  // that allows it. In the tie, 3 / 1 and 6 / 2 both give 3, so index 0 is expected. In the last
  // row both parts allow 0: the first wins the bottleneck although it has a stock record, while
  // the second is still counted as never stocked.
  const Case cases[] = {
      {"no components", {}, 0, std::nullopt, 0},
      {"2 and 6", {part("a", 2, 5), part("b", 0.5, 3)}, 2, 0, 0},
      {"6 and 2", {part("b", 0.5, 3), part("a", 2, 5)}, 2, 1, 0},
      {"tie goes to the first", {part("a", 1, 3), part("b", 2, 6)}, 3, 0, 0},
      {"zero per pack", {part("a", 1, 3), part("b", 0, 6)}, 0, 1, 0},
      {"never stocked", {part("a", 1, 3), part("b", 1, 0, true), part("c", 1, 9)}, 0, 1, 1},
      {"earlier zero wins", {part("a", 1, 0), part("b", 1, 0, true)}, 0, 0, 1},
  };
  for (const auto& c : cases) {
    const PackAvailability availability{c.components};
    EXPECT_EQ(availability.packsPossible(), c.packs) << c.what;
    EXPECT_EQ(availability.bottleneck(), c.bottleneck) << c.what;
    EXPECT_EQ(availability.neverStocked().size(), c.neverStocked) << c.what;
  }
}

TEST(LocationCodeTest, DerivesFromTheNameAndAvoidsTakenCodes) {
  // Holds SAL and SA2 to SA9, so the next free suffix has two digits and the code grows to four
  // characters, SA10.
  QSet<QString> sa{"SAL"};
  for (int n = 2; n <= 9; ++n) sa.insert("SA" + QString::number(n));
  struct Case {
    QString name;
    QSet<QString> taken;
    QString code;
  };
  // Only plain letters and digits enter the code, in upper case. Accented letters are dropped, not
  // replaced by their base letter, so "Área fría" starts at the r and gives REA. Short results are
  // padded with X, as "ñu" leaves U and becomes UXX. A name with nothing usable falls back to UBI,
  // which takes a number like any other code when it is taken.
  const Case cases[] = {
      {"Sala de ventas", {}, "SAL"},
      {"Sala de ventas", {"SAL"}, "SA2"},
      {"Sala de ventas", sa, "SA10"},
      {"Exposición", {}, "EXP"},
      {"Área fría", {}, "REA"},
      {"A1", {}, "A1X"},
      {"ñu", {}, "UXX"},
      {"¡Ñ!", {}, "UBI"},
      {"", {}, "UBI"},
      {"  ", {"UBI"}, "UB2"},
  };
  for (const auto& c : cases) EXPECT_EQ(deriveLocationCode(c.name, c.taken), c.code) << c.name.toStdString();

  // With BOD and BO2 to BO99 all taken, the search ends and returns the plain code. The result is
  // therefore not guaranteed to be free, and a caller can't rely on it being unique.
  QSet<QString> all{"BOD"};
  for (int n = 2; n <= 99; ++n) all.insert("BO" + QString::number(n));
  EXPECT_EQ(deriveLocationCode("Bodega", all), "BOD");
}

TEST(MoveLocationTest, MovesByTheDragIndexes) {
  // Only the id is set, since the order is compared by id alone.
  const auto loc = [](const char* id) { return LocationEntity{.id = id}; };
  const QList<LocationEntity> abc{loc("a"), loc("b"), loc("c")};
  const auto ids = [](const QList<LocationEntity>& l) {
    QStringList out;
    for (const auto& e : l) out.append(e.id);
    return out.join("");
  };
  struct Case {
    qsizetype from, to;
    const char* order;
  };
  // The target is a gap in the list as it was before the item left it. For 0 to 3, removing a
  // leaves bc and gap 3 becomes position 2, giving bca; for 1 to 2 the item lands where it was. A
  // target beyond either end is clamped, as 99 and -5 show, but a source outside the list leaves
  // the order unchanged.
  const Case cases[] = {{0, 3, "bca"}, {2, 0, "cab"}, {1, 1, "abc"}, {1, 2, "abc"}, {0, 99, "bca"},
                        {2, -5, "cab"}, {-1, 0, "abc"}, {3, 0, "abc"}};
  for (const auto& c : cases) EXPECT_EQ(ids(moveLocation(abc, c.from, c.to)), c.order) << c.from << "->" << c.to;
  EXPECT_TRUE(sameLocationOrder(moveLocation(abc, 1, 2), abc));
  EXPECT_FALSE(sameLocationOrder(moveLocation(abc, 0, 3), abc));
}

TEST(StockErrorMapTest, EachStatusGivesItsTypeAndText) {
  // The exception is captured inside the catch block because std::current_exception() is null once
  // no exception is being handled.
  const auto thrown = [](int code, const QString& message) -> Failure {
    try {
      throwStockFailure(GrpcError(code, message, "/stock.StockService/ListStock"));
    } catch (...) {
      return Failure::from(std::current_exception());
    }
  };
  struct Case {
    int code;
    QString server;
    QString text;
    bool (*kind)(const Failure&);
  };
  // The codes are gRPC status numbers. For 5 and 14 the fixed text replaces what the server sent,
  // as "x" and "down" never show. For 6, 7 and 9 a server message is passed through, and an empty
  // one for 7 or 9 gives the fallback text, which carries the number for 7.
  const Case cases[] = {
      {4, "", "La solicitud tardó demasiado. Intenta de nuevo.", [](const Failure& f) { return !f.is<StockNotFoundException>() && f.callFailure() == CallFailure::Timeout; }},
      {5, "x", "El producto no tiene inventario en esta tienda.", [](const Failure& f) { return f.is<StockNotFoundException>(); }},
      {9, "", "La operación no se puede hacer en este estado.", [](const Failure& f) { return !f.is<StockNotFoundException>() && f.callFailure() == CallFailure::FailedPrecondition; }},
      {9, "Hay un conteo abierto", "Hay un conteo abierto", [](const Failure& f) { return !f.is<StockNotFoundException>() && f.callFailure() == CallFailure::FailedPrecondition; }},
      {14, "down", "No se pudo conectar con el servidor.", [](const Failure& f) { return !f.is<StockNotFoundException>() && f.callFailure() == CallFailure::Unavailable; }},
      {7, "", "Error desconocido (7)", [](const Failure& f) { return !f.is<StockNotFoundException>(); }},
      {7, "denegado", "denegado", [](const Failure& f) { return !f.is<StockNotFoundException>(); }},
      {6, "ya existe", "ya existe", [](const Failure& f) { return !f.is<StockNotFoundException>(); }},
  };
  for (const auto& c : cases) {
    const Failure f = thrown(c.code, c.server);
    EXPECT_EQ(f.message(), c.text) << c.code;
    EXPECT_TRUE(c.kind(f)) << c.code;
    // Must hold for code 5 too, so a StockNotFoundException also answers to the general type.
    EXPECT_TRUE(f.is<StockException>());
  }
}


// A transfer is known by its type, code or label, whatever its direction; its route is
// read from the notes with either arrow, and a route with a side missing is no route.
TEST(TransferMovementTest, KnownByItsTypeWithItsRouteFromTheNotes) {
  struct Case {
    QString code, label, notes;
    bool transfer;
    QString route;
  };
  // One sign is enough: TRANSFER_OUT has no label and matches by its code whatever the case, while
  // loc_move is known by its label Traslado. Spaces around the notes are trimmed and "->" is shown
  // as "→". "→ SAL" has no origin, so the general text is expected.
  const Case cases[] = {
      {"transfer", "Transferencia", "BOD → SAL", true, "BOD → SAL"},
      {"TRANSFER_OUT", "", " BOD->SAL ", true, "BOD → SAL"},
      {"loc_move", "Traslado", "Bodega -> Sala fría", true, "Bodega → Sala fría"},
      {"transfer", "", "", true, "Entre ubicaciones"},
      {"transfer", "", "→ SAL", true, "Entre ubicaciones"},
      {"merma", "Merma", "BOD → SAL", false, "Entre ubicaciones"},
      {"ingreso", "Ingreso", "", false, "Entre ubicaciones"},
  };
  for (const auto& c : cases) {
    StockMovementEntity m;
    m.typeCode = c.code;
    m.typeLabel = c.label;
    m.notes = c.notes;
    m.direction = -1;
    EXPECT_EQ(isTransferMovement(m), c.transfer) << c.code.toStdString();
    // The general text marks rows without a route. The merma row has a well-formed route in its
    // notes, yet no route may be returned because the movement is not a transfer.
    EXPECT_EQ(transferRouteOf(m).has_value(), c.transfer && c.route != "Entre ubicaciones") << c.code.toStdString();
    if (c.transfer) {
      EXPECT_EQ(transferRouteText(m), c.route) << c.code.toStdString();
    }
  }
}

}  // namespace
}  // namespace morvia::test
