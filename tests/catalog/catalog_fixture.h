#pragma once
// The catalogue as the back office runs it: a real database file and preference file,
// a session signed into organisation "o1", and the project's gRPC test server on
// loopback as the main channel.
#include "core/providers/scope.h"
#include "database/tables/schema.h"
#include "features/catalog/domain/catalog_records.h"
#include "grpc/grpc_test_server.h"
#include "proto/brand.pb.h"
#include "proto/category.pb.h"
#include "proto/product.pb.h"
#include "proto/servicecatalog.pb.h"
#include "terminal/terminal_scope_fixture.h"

#include <QtCore/QStringList>

#include <optional>

namespace morvia::test {

inline const std::string kProductPath = "/product.ProductService/";
inline const std::string kBrandPath = "/brand.BrandService/";
inline const std::string kCategoryPath = "/category.CategoryService/";
inline const std::string kServicePath = "/servicecatalog.ServiceCatalogService/";

// A local products row of organisation "o1", active, unit, with the given extras.
db::ProductsCompanion productRow(const QString& id, const QString& name, qint64 priceCents = 1000);
db::BrandsCompanion brandRow(const QString& id, const QString& name, const QString& org = QStringLiteral("o1"),
                             bool active = true);
db::ServicesCompanion serviceRow(const QString& id, const QString& name, const QString& org = QStringLiteral("o1"));

// A server product with the fields every test needs; the rest at their defaults.
product::ProductItem productItem(const std::string& id, const std::string& name);
category::CategoryItem categoryItem(const std::string& id, const std::string& name, const std::string& parentId = {},
                                    int sortOrder = 0);

QStringList idsOf(const QList<ProductEntity>& products);
QStringList namesOf(const QList<CategoryNode>& nodes);

class CatalogFixture : public TerminalScopeFixture {
 protected:
  void SetUp() override;

  void putProducts(const QList<db::ProductsCompanion>& rows);
  void putPack(const QString& packId, const QList<std::pair<QString, double>>& components);
  void putBrands(const QList<db::BrandsCompanion>& rows);
  void putServices(const QList<db::ServicesCompanion>& rows);

  GrpcTestServer server;
};

}  // namespace morvia::test
