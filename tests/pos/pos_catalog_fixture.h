// A real database file with a small catalogue, a price list and completed sales, and a
// session signed into an organisation, for the counter's lookups and search window.
#pragma once
#include "core/session/session_provider.h"
#include "database/dao/db_fixture.h"
#include "domain/catalog_entities.h"
#include "test_preferences.h"

#include <QtCore/QStringList>

#include <memory>
#include <optional>

namespace morvia::test {

struct CatalogProduct {
  QString id;
  QString name = QString();
  qint64 priceCents = 100000;
  QString org = QStringLiteral("o1");
  bool active = true;
  bool pinned = false;
  std::optional<QString> barcode = std::nullopt;
  std::optional<QString> sku = std::nullopt;
  std::optional<QString> scalePlu = std::nullopt;
  std::optional<QString> categoryId = std::nullopt;
  std::optional<QString> categoryName = std::nullopt;
  std::optional<QString> categoryPath = std::nullopt;
};

struct CatalogService {
  QString id;
  QString name;
  qint64 priceCents = 50000;
  QString pricingMode = QStringLiteral("fixed");
  QString org = QStringLiteral("o1");
  bool active = true;
};

class PosCatalogTest : public db::test::DbTest {
 protected:
  void SetUp() override;

  void signInto(const QString& org);
  void signOut() { session->clear(); }
  void putProducts(std::initializer_list<CatalogProduct> rows);
  void putProducts(const QList<CatalogProduct>& rows);
  void putServices(std::initializer_list<CatalogService> rows);
  void putServices(const QList<CatalogService>& rows);
  // An active entry of the terminal's price list ("product" or "service").
  void putListPrice(const QString& kind, const QString& itemId, qint64 grossCents, qint64 netCents = 0,
                    bool active = true, const QString& org = QStringLiteral("o1"));
  // A completed sale of store `store` selling `qty` units of each product, in order.
  void completedSale(const QString& saleId, const QString& store, const QList<std::pair<QString, qint64>>& lines);

  TestPreferences preferences;
  std::shared_ptr<db::AppDatabase> database;
  std::shared_ptr<SessionNotifier> session;
};

QStringList idsOf(const QList<ProductEntity>& items);

}  // namespace morvia::test
