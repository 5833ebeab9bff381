// The catalogue's server clients against the project's test server on loopback: the
// requests they send, the answers they map, and the exception of every refusal.
#include "catalog_fixture.h"
#include "features/catalog/data/catalog_grpc_datasources.h"
#include "features/catalog/domain/catalog_exceptions.h"
#include "features/catalog/presentation/providers/catalog_providers.h"

#include <gtest/gtest.h>

#include <functional>

namespace morvia::test {
namespace {

// Reads the clients from the scope, so they use the test server's channel and the user that
// CatalogFixture signs in. The tests set an answer, make the call, then look at both the result
// and the request received.
class CatalogClientTest : public CatalogFixture {
 protected:
  ProductGrpcDatasource& products() { return *scope.read(productGrpcDatasourceProvider); }
  ServiceGrpcDatasource& services() { return *scope.read(serviceGrpcDatasourceProvider); }
  BrandGrpcDatasource& brands() { return *scope.read(brandGrpcDatasourceProvider); }
  CategoryGrpcDatasource& categories() { return *scope.read(categoryGrpcDatasourceProvider); }

  // A template because each method answers with its own message type. `method` is the bare name,
  // such as "ListProducts"; the service path is put in front.
  template <class Response>
  void replyProduct(const std::string& method, const Response& answer) {
    server.reply(kProductPath + method, answer);
  }
};

// Sends one product with its optional fields filled and one with almost nothing, so that each
// optional field is seen both present and absent.
TEST_F(CatalogClientTest, ServerProductBecomesTheEntity) {
  // productItem already sets a net price of 1000, the active flag and an update time of noon UTC
  // on 1 March 2026; the checks below rely on those values.
  product::ProductItem full = productItem("p1", "Pack desayuno");
  full.set_barcode("780123");
  full.set_brand("Colún");
  full.set_brand_id("b1");
  full.set_category_id("c2");
  *full.mutable_category() = categoryItem("c2", "Lácteos", "c1");
  full.mutable_category()->set_description("Leches y quesos");
  full.set_cost_cents(700);
  full.set_tax_rate_pct(19);
  full.set_is_pack(true);
  full.set_is_pinned(true);
  full.set_image_path("product_images/p1.png");
  full.set_scale_plu("0042");
  full.set_min_sale_qty(0.25);
  // The sale type "weight" replaces the builder's "unit" and makes the entity weighable.
  full.set_sale_type("weight");
  full.set_price_unit("kg");
  full.set_stock_unit("g");
  full.set_sale_unit("g");
  auto* a = full.add_pack_items();
  a->set_product_id("leche");
  a->set_quantity(2);
  auto* b = full.add_pack_items();
  b->set_product_id("queso");
  b->set_quantity(0.5);

  product::ProductItem bare;  // every text empty, every number 0
  bare.set_id("p2");
  // Not a time at all: the product must still arrive, only without an update time.
  bare.set_updated_at("ayer");

  product::ListProductsResponse answer;
  *answer.add_products() = full;
  *answer.add_products() = bare;
  // The page size is left out on purpose of this answer, so it reaches the client as 0.
  answer.set_total(2);
  replyProduct("ListProducts", answer);

  // Asks for 80 per page. The request must carry 80 while the listing reports 50, which shows that
  // the fallback is a fixed number and not the size asked for.
  const ProductListing listing = await(products().listProducts("desayuno", 80));
  ASSERT_EQ(listing.products.size(), 2);
  EXPECT_EQ(listing.pageSize, 50) << "an answer without page size reads as 50";
  EXPECT_EQ(listing.total, 2);
  const auto request = server.callsTo(kProductPath + "ListProducts").at(0).request<product::ListProductsRequest>();
  EXPECT_EQ(request.search(), "desayuno");
  // Pages count from 1, and a call without a date sends an empty updated_after.
  EXPECT_EQ(request.page(), 1);
  EXPECT_EQ(request.page_size(), 80);
  EXPECT_EQ(request.updated_after(), "");

  const ProductEntity& p = listing.products[0];
  EXPECT_EQ(p.barcode, "780123");
  EXPECT_EQ(p.brand, "Colún");
  EXPECT_EQ(p.brandId, "b1");
  EXPECT_EQ(p.costCents, 700);
  EXPECT_EQ(p.netPriceCents, 1000);
  EXPECT_EQ(p.minSaleQty, 0.25);
  EXPECT_EQ(p.saleUnit, "g");
  EXPECT_TRUE(p.isWeighable());
  // The components keep the order of the answer, and half quantities survive.
  EXPECT_EQ(p.packItems, (QList<PackComponentEntity>{{"leche", 2}, {"queso", 0.5}}));
  ASSERT_TRUE(p.category);
  EXPECT_EQ(p.category->parentId, "c1");
  EXPECT_EQ(p.category->description, "Leches y quesos");
  // QDateTime compares moments, so this holds in whatever time zone the test runs.
  EXPECT_EQ(p.updatedAt, QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC).toLocalTime());

  const ProductEntity& q = listing.products[1];
  // The four unit texts are the exception among the empty ones: they fall back to "unit", while
  // the other empty texts below become no value.
  EXPECT_EQ(q.saleType, "unit");
  EXPECT_EQ(q.priceUnit, "unit");
  EXPECT_EQ(q.stockUnit, "unit");
  EXPECT_EQ(q.saleUnit, "unit");
  EXPECT_FALSE(q.barcode);
  EXPECT_FALSE(q.brand);
  EXPECT_FALSE(q.categoryId);
  EXPECT_FALSE(q.category) << "no category message, no category";
  EXPECT_FALSE(q.minSaleQty) << "0 reads as absent";
  EXPECT_FALSE(q.imagePath);
  EXPECT_FALSE(q.scalePlu);
  EXPECT_FALSE(q.updatedAt) << "an unreadable time gives none";
  EXPECT_TRUE(q.packItems.isEmpty());
}

// Creates a product with its optional fields absent, then updates it as a pack, and reads both
// requests back from the server.
TEST_F(CatalogClientTest, WritesSendEveryFieldAndNeverATaxRate) {
  product::ProductResponse saved;
  *saved.mutable_product() = productItem("p9", "Queso");
  replyProduct("CreateProduct", saved);
  replyProduct("UpdateProduct", saved);

  ProductEntity bare;  // no barcode, brand, category, image, scale code or least quantity
  bare.sku = "Q1";
  bare.name = "Queso";
  bare.saleType = bare.priceUnit = bare.stockUnit = bare.saleUnit = "unit";
  // Set to 19 so that the 0 expected in both requests proves the client leaves the rate out; with
  // an entity rate of 0 the check would show nothing.
  bare.taxRatePct = 19;
  EXPECT_EQ(await(products().createProduct(bare)).id, "p9");
  const auto create = server.callsTo(kProductPath + "CreateProduct").at(0).request<product::CreateProductRequest>();
  EXPECT_EQ(create.sku(), "Q1");
  // Absent optionals are sent as empty texts, and the absent least quantity as 0, the same values
  // that the reading side turns back into no value.
  for (const auto& text : {create.barcode(), create.brand_id(), create.category_id(), create.image_path(),
                           create.scale_plu()})
    EXPECT_EQ(text, "");
  EXPECT_EQ(create.min_sale_qty(), 0);
  EXPECT_EQ(create.tax_rate_pct(), 0);
  EXPECT_EQ(create.sale_unit(), "unit");

  // A copy, so the sku, the units and the tax rate of 19 carry over and only the differences are
  // set here.
  ProductEntity pack = bare;
  pack.id = "p9";
  pack.active = false;
  pack.isPack = true;
  // "b" stands before "a" so that sorting the components on the way would show: the first one sent
  // must still be "b" with 3.
  pack.packItems = {{"b", 3}, {"a", 1}};
  pack.brandId = "b1";
  pack.minSaleQty = 1.5;
  pack.costCents = 450;
  ASSERT_FALSE(failureOf(products().updateProduct(pack)));
  const auto update = server.callsTo(kProductPath + "UpdateProduct").at(0).request<product::UpdateProductRequest>();
  EXPECT_EQ(update.id(), "p9");
  EXPECT_FALSE(update.active());
  EXPECT_TRUE(update.is_pack());
  ASSERT_EQ(update.pack_items_size(), 2);
  EXPECT_EQ(update.pack_items(0).product_id(), "b");
  EXPECT_EQ(update.pack_items(0).quantity(), 3);
  EXPECT_EQ(update.brand_id(), "b1");
  EXPECT_EQ(update.min_sale_qty(), 1.5);
  EXPECT_EQ(update.cost_cents(), 450);
  EXPECT_EQ(update.tax_rate_pct(), 0);
  EXPECT_EQ(server.callsTo(kProductPath + "UpdateProduct").at(0).header("x-session-token"), "tok")
      << "every call carries the session";
}

// One row of a refusal table: the status and text the server answers with, then the message and
// kind of failure the client must give.
struct Refusal {
  grpc::StatusCode status;
  std::string serverText;
  QString message;
  CallFailure kind;
};

// One exception per entity; the kind of refusal is the call's, and only a missing
// product has a type of its own (the lookups read it).
template <class Family, class Call>
void expectRefusals(GrpcTestServer& server, const std::string& path, const QList<Refusal>& table, Call call) {
  // `call` starts a new request for every row, so it must be a function and not a call already
  // under way.
  for (const Refusal& r : table) {
    // Every row fails at the same lines below, so the trace names the status and server text of
    // the row at fault.
    SCOPED_TRACE(std::to_string(r.status) + " \"" + r.serverText + "\"");
    server.fail(path, r.status, r.serverText);
    const auto failure = failureOf(call());
    // Leaves this helper only: the rows after it are skipped, but the calling test goes on.
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message(), r.message);
    // `template` is needed because the type of `failure` depends on Call; without it the `<` would
    // be read as less-than.
    EXPECT_TRUE(failure->template is<Family>());
    EXPECT_EQ(failure->callFailure(), r.kind);
    // Compares two booleans, so it checks both ways. A product call refused with NotFound must be
    // a ProductNotFoundException as well as a ProductException, while a missing category or any
    // other product refusal must not be one.
    EXPECT_EQ(failure->template is<ProductNotFoundException>(),
              (std::is_same_v<Family, ProductException> && r.kind == CallFailure::NotFound));
  }
}

// These two texts are shared by the common table and the brand table, so a timeout and a lost
// connection read the same for every entity.
const QString kTimeout = QStringLiteral("La solicitud tardó demasiado. Intenta de nuevo.");
const QString kOffline = QStringLiteral("No se pudo conectar con el servidor.");

TEST_F(CatalogClientTest, ProductCategoryAndServiceRefusalsFollowTheCommonTable) {
  using K = CallFailure;
  // Only the not-found message differs between the three entities. For ALREADY_EXISTS and INTERNAL
  // the server's own text wins when there is one, as in "SKU repetido"; an empty text gives a
  // fixed message or "Error desconocido (13)", 13 being the status. The server's texts for
  // NOT_FOUND and UNAVAILABLE are not shown.
  auto common = [](const QString& notFound) {
    return QList<Refusal>{{grpc::DEADLINE_EXCEEDED, "", kTimeout, K::Timeout},
                          {grpc::NOT_FOUND, "no existe", notFound, K::NotFound},
                          {grpc::ALREADY_EXISTS, "", "Conflicto al guardar.", K::AlreadyExists},
                          {grpc::ALREADY_EXISTS, "SKU repetido", "SKU repetido", K::AlreadyExists},
                          {grpc::UNAVAILABLE, "caído", kOffline, K::Unavailable},
                          {grpc::INTERNAL, "falló", "falló", K::Other},
                          {grpc::INTERNAL, "", "Error desconocido (13)", K::Other}};
  };
  // One method stands for each client: a lookup, a deletion and a listing, with the same seven
  // rows each.
  expectRefusals<ProductException>(server, kProductPath + "GetProduct", common("Producto no encontrado."),
                                   [&] { return products().getProduct("p1"); });
  expectRefusals<CategoryException>(server, kCategoryPath + "DeleteCategory", common("Categoría no encontrada."),
                                    [&] { return categories().deleteCategory("c1"); });
  expectRefusals<ServiceException>(server, kServicePath + "ListServices", common("Servicio no encontrado."),
                                   [&] { return services().listServices("corte"); });
}

TEST_F(CatalogClientTest, BrandRefusalsNameTheDuplicateAndKnowNoNotFound) {
  using K = CallFailure;
  // A duplicate brand gets its own message even though the server sent a text. NOT_FOUND has no
  // fixed message here: it shows the server's text, or "Error desconocido (5)" when that is empty,
  // yet its kind stays NotFound.
  expectRefusals<BrandException>(server, kBrandPath + "CreateBrand",
                                 {{grpc::ALREADY_EXISTS, "duplicate", "Ya existe una marca con ese nombre.", K::AlreadyExists},
                                  {grpc::NOT_FOUND, "", "Error desconocido (5)", K::NotFound},
                                  {grpc::NOT_FOUND, "sin org", "sin org", K::NotFound},
                                  {grpc::UNAVAILABLE, "", kOffline, K::Unavailable},
                                  {grpc::DEADLINE_EXCEEDED, "", kTimeout, K::Timeout}},
                                 [&] { return brands().createBrand("Colún", std::nullopt); });
}

// Covers listing, creating and updating, with a root category and a child in each direction.
TEST_F(CatalogClientTest, CategoryRequestsAndAnswers) {
  category::ListCategoriesResponse list;
  *list.add_categories() = categoryItem("c1", "Bebidas");
  *list.add_categories() = categoryItem("c2", "Jugos", "c1", 3);
  server.reply(kCategoryPath + "ListCategories", list);
  category::CategoryResponse one;
  *one.mutable_category() = categoryItem("c3", "Aguas", "");
  server.reply(kCategoryPath + "CreateCategory", one);
  server.reply(kCategoryPath + "UpdateCategory", one);

  const auto listed = await(categories().listCategories());
  ASSERT_EQ(listed.size(), 2);
  EXPECT_FALSE(listed[0].parentId) << "an empty parent is a root";
  EXPECT_FALSE(listed[0].description);
  EXPECT_EQ(listed[1].parentId, "c1");
  EXPECT_EQ(listed[1].sortOrder, 3);
  // Listing sends "*" as the parent. It must not be empty, since an empty parent is what a root
  // category carries.
  EXPECT_EQ(server.callsTo(kCategoryPath + "ListCategories").at(0).request<category::ListCategoriesRequest>().parent_id(),
            "*");

  // Parent and description are not given, so the request must carry both as empty texts.
  const CategoryFields root{.name = "Aguas", .slug = "aguas", .sortOrder = 2, .active = false};
  // The id comes from the server's answer; the fields sent hold none.
  EXPECT_EQ(await(categories().createCategory(root)).id, "c3");
  const auto create = server.callsTo(kCategoryPath + "CreateCategory").at(0).request<category::CreateCategoryRequest>();
  EXPECT_EQ(create.parent_id(), "");
  EXPECT_EQ(create.description(), "");
  EXPECT_EQ(create.slug(), "aguas");
  EXPECT_EQ(create.sort_order(), 2);

  // The id is passed beside the fields. Unlike the creation above, this one has a parent and a
  // description, so both must now reach the server.
  ASSERT_FALSE(failureOf(categories().updateCategory(
      "c3", {.name = "Aguas", .slug = "aguas", .parentId = "c1", .description = "Sin gas", .active = false})));
  const auto update = server.callsTo(kCategoryPath + "UpdateCategory").at(0).request<category::UpdateCategoryRequest>();
  EXPECT_EQ(update.id(), "c3");
  EXPECT_EQ(update.parent_id(), "c1");
  EXPECT_EQ(update.description(), "Sin gas");
  EXPECT_FALSE(update.active());
}

// The first service leaves nearly everything unset to show the fallbacks; the second is hourly and
// has a category.
TEST_F(CatalogClientTest, ServiceRequestsAndAnswers) {
  servicecatalog::ListServicesResponse answer;
  auto* s = answer.add_services();
  s->set_id("s1");
  s->set_name("Corte");
  // A negative minimum counts as none, so the entity must have no value here and not -1.
  s->set_min_duration_hours(-1);
  auto* t = answer.add_services();
  t->set_id("s2");
  t->set_pricing_mode("hourly");
  t->set_min_duration_hours(2);
  t->set_category_id("c1");
  *t->mutable_category() = categoryItem("c1", "Peluquería");
  server.reply(kServicePath + "ListServices", answer);
  servicecatalog::ServiceResponse saved;
  saved.mutable_service()->set_id("s3");
  server.reply(kServicePath + "CreateService", saved);

  // No page size is given, so the client asks for 80, as checked below, while the answer without
  // one reads as 50. The two defaults are separate.
  const ServiceListing listing = await(services().listServices("cor"));
  EXPECT_EQ(listing.pageSize, 50);
  ASSERT_EQ(listing.services.size(), 2);
  // An empty pricing mode reads as "fixed".
  EXPECT_EQ(listing.services[0].pricingMode, "fixed");
  EXPECT_FALSE(listing.services[0].minDurationHours);
  EXPECT_FALSE(listing.services[0].categoryId);
  EXPECT_FALSE(listing.services[0].description);
  EXPECT_TRUE(listing.services[1].isHourly());
  EXPECT_EQ(listing.services[1].minDurationHours, 2);
  EXPECT_EQ(listing.services[1].category->name, "Peluquería");
  const auto list = server.callsTo(kServicePath + "ListServices").at(0).request<servicecatalog::ListServicesRequest>();
  EXPECT_EQ(list.page(), 1);
  EXPECT_EQ(list.page_size(), 80);

  // 5000 with 19% tax included is 5000 / 1.19 = 4201.68, rounded to 4202 net. No tax rate is
  // given, yet the request carries 19, whereas product writes send 0.
  ASSERT_FALSE(failureOf(services().createService({.name = "Lavado", .unitPriceCents = 5000, .netPriceCents = 4202})));
  const auto create = server.callsTo(kServicePath + "CreateService").at(0).request<servicecatalog::CreateServiceRequest>();
  EXPECT_EQ(create.description(), "");
  EXPECT_EQ(create.category_id(), "");
  // No minimum duration is sent as 0.
  EXPECT_EQ(create.min_duration_hours(), 0);
  EXPECT_EQ(create.tax_rate_pct(), 19.0);
  EXPECT_EQ(create.pricing_mode(), "fixed");
}

TEST_F(CatalogClientTest, BrandsPullInAnswerOrder) {
  // "Zuko" with id b2 comes before "Andina" with id b1, so sorting by name or by id would change
  // the order and fail the checks below.
  brand::ListBrandsResponse answer;
  auto* z = answer.add_brands();
  z->set_id("b2");
  z->set_name("Zuko");
  z->set_updated_at("2026-01-02T03:04:05Z");
  auto* a = answer.add_brands();
  a->set_id("b1");
  a->set_name("Andina");
  a->set_image_path("brand_images/a.png");
  server.reply(kBrandPath + "GetBrandsSync", answer);
  // The time is handed over as text and must reach the request unchanged.
  const auto pulled = await(brands().getBrandsSync("2026-01-01T00:00:00Z"));
  ASSERT_EQ(pulled.size(), 2);
  EXPECT_EQ(pulled[0].name, "Zuko");
  EXPECT_FALSE(pulled[0].imagePath);
  EXPECT_TRUE(pulled[0].updatedAt);
  EXPECT_EQ(pulled[1].imagePath, "brand_images/a.png");
  EXPECT_EQ(server.callsTo(kBrandPath + "GetBrandsSync").at(0).request<brand::GetBrandsSyncRequest>().last_updated_at(),
            "2026-01-01T00:00:00Z");
}

}  // namespace
}  // namespace morvia::test
