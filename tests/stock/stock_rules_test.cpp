// The rules the stock screens share: the level of a stock row, the code a new location
// gets, the order after a drag, and the exception and text of each refusal.
#include "core/grpc/grpc_error.h"
#include "features/stock/domain/stock_exception.h"
#include "features/stock/domain/store_locations.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

namespace morvia::test {
namespace {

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

TEST(LocationCodeTest, DerivesFromTheNameAndAvoidsTakenCodes) {
  QSet<QString> sa{"SAL"};
  for (int n = 2; n <= 9; ++n) sa.insert("SA" + QString::number(n));
  struct Case {
    QString name;
    QSet<QString> taken;
    QString code;
  };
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

  QSet<QString> all{"BOD"};
  for (int n = 2; n <= 99; ++n) all.insert("BO" + QString::number(n));
  EXPECT_EQ(deriveLocationCode("Bodega", all), "BOD");
}

TEST(MoveLocationTest, MovesByTheDragIndexes) {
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
  const Case cases[] = {{0, 3, "bca"}, {2, 0, "cab"}, {1, 1, "abc"}, {1, 2, "abc"}, {0, 99, "bca"},
                        {2, -5, "cab"}, {-1, 0, "abc"}, {3, 0, "abc"}};
  for (const auto& c : cases) EXPECT_EQ(ids(moveLocation(abc, c.from, c.to)), c.order) << c.from << "->" << c.to;
  EXPECT_TRUE(sameLocationOrder(moveLocation(abc, 1, 2), abc));
  EXPECT_FALSE(sameLocationOrder(moveLocation(abc, 0, 3), abc));
}

TEST(StockErrorMapTest, EachStatusGivesItsTypeAndText) {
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
  const Case cases[] = {
      {4, "", "La solicitud tardó demasiado. Intenta de nuevo.", [](const Failure& f) { return f.is<StockTimeoutException>(); }},
      {5, "x", "El producto no tiene inventario en esta tienda.", [](const Failure& f) { return f.is<StockNotFoundException>(); }},
      {9, "", "La operación no se puede hacer en este estado.", [](const Failure& f) { return f.is<StockCountBlockedException>(); }},
      {9, "Hay un conteo abierto", "Hay un conteo abierto", [](const Failure& f) { return f.is<StockCountBlockedException>(); }},
      {14, "down", "No se pudo conectar con el servidor.", [](const Failure& f) { return f.is<StockUnavailableException>(); }},
      {7, "", "Error desconocido (7)", [](const Failure& f) { return f.is<UnknownStockException>(); }},
      {7, "denegado", "denegado", [](const Failure& f) { return f.is<UnknownStockException>(); }},
      {6, "ya existe", "ya existe", [](const Failure& f) { return f.is<UnknownStockException>(); }},
  };
  for (const auto& c : cases) {
    const Failure f = thrown(c.code, c.server);
    EXPECT_EQ(f.message(), c.text) << c.code;
    EXPECT_TRUE(c.kind(f)) << c.code;
    EXPECT_TRUE(f.is<StockException>());
  }
}

}  // namespace
}  // namespace morvia::test
