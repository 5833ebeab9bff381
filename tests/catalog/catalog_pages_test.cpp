// The catalogue's screens as real widgets over a real database file: searching as the
// user types, chips, sort, the grid's columns, paging near the end of the scroll, the
// empty views and the refresh after a products pull; screenshots for a look by eye.
#include "catalog_fixture.h"
#include "core/permissions/module_catalog.h"
#include "core/router/app_router.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/widgets/clp_price_field.h"
#include "core/widgets/discard_guard.h"
#include "core/widgets/app_shell/module_shell.h"
#include "core/widgets/list_state_view.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/paged_rows.h"
#include "core/widgets/server_text.h"
#include "core/widgets/plain_text.h"
#include "core/widgets/price_notes.h"
#include "core/widgets/product_image.h"
#include "core/widgets/search_sheets.h"
#include "core/widgets/search_text_field.h"
#include "core/widgets/snack_bar.h"
#include "core/router/router_provider.h"
#include "core/router/view/page_registry.h"
#include "features/catalog/catalog_registration.h"
#include "features/catalog/data/cached_product_images.h"
#include "features/catalog/data/image_disk_cache.h"
#include "features/catalog/data/media_storage.h"
#include "features/catalog/presentation/widgets/product_image_area.h"
#include "features/price_lists/presentation/widgets/item_prices_tab.h"
#include "loopback_http_server.h"
#include "proto/pricelist.pb.h"
#include "features/catalog/presentation/pages/catalog_page.h"
#include "features/catalog/presentation/pages/catalog_view.h"
#include "features/catalog/presentation/pages/categories_page.h"
#include "features/catalog/presentation/pages/product_form_page.h"
#include "features/catalog/presentation/pages/services_page.h"
#include "core/widgets/picker_fields.h"
#include "features/catalog/presentation/widgets/brand_sheets.h"
#include "features/catalog/presentation/widgets/category_picker.h"
#include "features/catalog/presentation/providers/catalog_notifier.h"
#include "features/catalog/presentation/providers/catalog_providers.h"
#include "features/catalog/presentation/providers/product_lookups.h"
#include "features/catalog/presentation/providers/service_notifiers.h"
#include "features/catalog/presentation/providers/products_replica_version.h"
#include "features/catalog/presentation/widgets/product_cards.h"
#include "screens/screen_capture.h"
#include "screens/test_windows.h"
#include "test_helpers.h"

#include <QtCore/QPointer>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QInputMethodEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

#include <algorithm>

namespace morvia::test {
namespace {

db::ProductsCompanion inCategory(db::ProductsCompanion row, const QString& id, const QString& path) {
  row.categoryId = id;
  row.categoryName = path.section(QStringLiteral(" / "), -1);
  row.categoryPath = path;
  return row;
}

// A pack's rows of each kind: two of a unit product with a cost (both steps on), a
// quarter kilo of a weighed one (a field), and one that cannot be read (one unit: "Menos"
// is off).
QList<PackRow> eachKindOfPackRow() {
  ProductEntity coffee;
  coffee.id = "p1";
  coffee.name = "Café de grano";
  coffee.sku = "CAF-1";
  coffee.unitPriceCents = 450000;
  coffee.costCents = 200000;
  ProductEntity cheese = coffee;
  cheese.id = "p2";
  cheese.name = "Queso";
  cheese.sku = "QS";
  cheese.saleType = "weight";
  cheese.priceUnit = "kg";
  return {PackRow{coffee, 2, true}, PackRow{cheese, 0.25, true}, PackRow::unavailable("p9", 1)};
}

class CatalogPagesTest : public CatalogFixture {
 protected:
  void SetUp() override {
    CatalogFixture::SetUp();
    applyAppTheme(AppTheme::light());
    router = std::make_unique<AppRouter>(
        [] {
          RedirectInputs in;
          in.signedIn = true;
          in.enrolled = true;
          in.permissionRedirect = [](const QString&, const QString&) { return std::optional<QString>(); };
          return in;
        },
        appRoutes(), QStringLiteral("/catalog"));
  }
  void TearDown() override {
    for (auto* o : ModalOverlay::openOverlays()) o->dismiss();
    flushEvents();
    windows.clear();
    flushEvents();
    CatalogFixture::TearDown();
    applyAppTheme(AppTheme::light());
  }

  CatalogPage* openPage(int width = 1280, int height = 800) {
    auto* page = new CatalogPage(scope, *router);
    windows.host(page, width, height);
    EXPECT_TRUE(waitUntil([&] { return std::holds_alternative<CatalogLoaded>(notifier()->state()); }));
    flushEvents();
    return page;
  }
  std::shared_ptr<CatalogNotifier> notifier() { return scope.read(catalogNotifierProvider); }

  // Types into the search field as a user does and waits for the list of that text.
  void type(CatalogPage* page, const QString& text) {
    page->searchField()->setFocus();
    QTest::keyClicks(page->searchField(), text);
    waitForSearch(page->searchField()->text());
  }
  void waitForSearch(const QString& text) {
    EXPECT_TRUE(waitUntil([&] {
      const auto* l = std::get_if<CatalogLoaded>(&notifier()->state());
      return l && l->search == text;
    }));
    flushEvents();
  }

  QStringList shownNames(CatalogPage* page) {
    QStringList names;
    QWidget* holder = page->viewMode() == CatalogViewMode::grid ? static_cast<QWidget*>(page->grid()) : page->list();
    QList<QWidget*> cards;
    // Tiles of earlier results wait hidden to be shown again.
    for (auto* c : holder->findChildren<TappableCard*>())
      if (c->isVisibleTo(holder)) cards << c;
    std::sort(cards.begin(), cards.end(), [](QWidget* a, QWidget* b) {
      return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    for (auto* c : cards) {
      if (auto* tile = qobject_cast<ProductGridCard*>(c)) names << tile->text(ProductGridCard::Part::name).whole;
      else names << c->findChild<QLabel*>(QStringLiteral("ProductName"))->toolTip();
    }
    return names;
  }
  QStringList chipLabels(CatalogPage* page) {
    QStringList labels;
    for (auto* b : page->findChildren<QPushButton*>(QStringLiteral("CategoryChip")))
      if (!b->property("categoryId").isNull()) labels << b->text() + (b->isChecked() ? QStringLiteral("*") : QString());
    return labels;
  }
  QPushButton* chip(CatalogPage* page, const QString& id) {
    for (auto* b : page->findChildren<QPushButton*>(QStringLiteral("CategoryChip")))
      if (b->property("categoryId").toString() == id) return b;
    return nullptr;
  }

  void replyCategories(const QList<category::CategoryItem>& items) {
    category::ListCategoriesResponse answer;
    for (const auto& item : items) *answer.add_categories() = item;
    server.reply(kCategoryPath + "ListCategories", answer);
  }
  template <class T>
  T* overlayContent(const char* name) {
    for (auto* o : ModalOverlay::openOverlays())
      if (o->objectName() == QLatin1String(name)) return qobject_cast<T*>(o->content());
    return nullptr;
  }
  QWidget* categoryRow(QWidget* in, const char* rowName, const QString& id) {
    for (auto* r : in->findChildren<QWidget*>(QString::fromLatin1(rowName)))
      if (r->property("categoryId").toString() == id && r->parentWidget()) return r;
    return nullptr;
  }

  // The catalogue's "Nuevo producto" dialog, from the catalogue page.
  ProductFormPage* openNewProductDialog() {
    openPage()->openNewProduct();
    return overlayContent<ProductFormPage>("ProductFormDialog");
  }

  // The form's picture over a media server on loopback: the image cache in a temporary
  // folder, and a file picker that gives `pickedFile` (none: cancelled) or fails.
  struct PictureServices {
    LoopbackHttpServer http;
    QTemporaryDir dir;
    QString file;
    std::optional<QString> pickedFile;
    bool pickerFails = false;
    int picks = 0;
  };
  void usePictureServices(PictureServices& pictures) {
    scope.overrideValue(mediaStorageServiceProvider,
                        std::make_shared<MediaStorageService>(pictures.http.baseUrl(), clock));
    pictures.file = pictures.dir.filePath("queso.png");
    QImage(8, 8, QImage::Format_RGB32).save(pictures.file);
    QFile f(pictures.file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    pictures.http.set("/image/product_images/queso.png", {200, f.readAll()});
    scope.overrideValue(productImageCacheManagerProvider,
                        std::make_shared<ImageDiskCache>(ImageCacheSettings{}, pictures.dir.path(), clock));
    scope.overrideFactory(productImageSourceProvider, Provider<ProductImageSource>::Factory([](Scope& s) {
                            return std::shared_ptr<ProductImageSource>(s.read(catalogProductImagesProvider));
                          }));
    scope.overrideValue(imageFilePickerProvider,
                        std::make_shared<ImageFilePicker>([&pictures](QWidget*) -> std::optional<QString> {
                          ++pictures.picks;
                          if (pictures.pickerFails) throw std::runtime_error("sin pantalla");
                          return pictures.pickedFile;
                        }));
  }

  // Presses Tab (Shift+Tab going back) from where the keyboard is in the window until it
  // is back there; gives the widgets it stopped at, in order.
  static QList<QWidget*> tabRound(QWidget* window, bool back = false) {
    QList<QWidget*> stops;
    QWidget* start = window->focusWidget();
    for (int i = 0; i < 200 && window->focusWidget(); ++i) {
      QTest::keyClick(window->focusWidget(), Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
      if (window->focusWidget() == start) break;
      stops << window->focusWidget();
    }
    return stops;
  }
  static QString namesOf(const QList<QWidget*>& widgets) {
    QStringList names;
    for (auto* w : widgets)
      names << (w ? (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName())
                  : QStringLiteral("-"));
    return names.join(QStringLiteral(", "));
  }

  // From the name, Tab stops at the pack's rows' controls one row after the other right
  // before "Agregar producto", after the identity fields and before the form's button; and
  // Shift+Tab stops at the same places backwards.
  void expectPackInReadingOrder(ProductFormPage* form) {
    QWidget* window = form->window();
    form->nameField()->setFocus();
    const QList<QWidget*> forward = tabRound(window);
    QList<QWidget*> rowsThenAdd;
    for (int i = 0; i < form->packRows().size(); ++i)
      for (auto* c : form->packSection()->rowControls(i))
        if (c->isEnabled()) rowsThenAdd << c;
    rowsThenAdd << form->packSection()->addButton();
    const int first = static_cast<int>(forward.indexOf(rowsThenAdd.first()));
    EXPECT_EQ(forward.mid(first, rowsThenAdd.size()), rowsThenAdd)
        << "Tab went " << namesOf(forward).toStdString() << "\nthe rows then " << namesOf(rowsThenAdd).toStdString();
    EXPECT_GT(first, forward.indexOf(form->barcodeField())) << namesOf(forward).toStdString();
    EXPECT_LT(forward.indexOf(form->packSection()->addButton()), forward.indexOf(form->submitButton()))
        << namesOf(forward).toStdString();
    EXPECT_EQ(forward.last(), form->submitButton()) << "after the button the name again, with no unseen stop between: "
                                                    << namesOf(forward).toStdString();
    form->nameField()->setFocus();
    QList<QWidget*> backward = tabRound(window, true);
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(backward, forward) << "Shift+Tab went " << namesOf(backward).toStdString();
  }

  std::unique_ptr<AppRouter> router;
  TestWindows windows;
};

TEST(CatalogViewRules, GridColumnsFollowTheWidth) {
  const QList<std::pair<int, int>> cases{{599, 3}, {600, 5}, {1023, 5}, {1024, 7}};
  for (const auto& [width, columns] : cases) {
    const auto g = catalogGridGeometry(width);
    EXPECT_EQ(g.columns, columns) << width;
    EXPECT_DOUBLE_EQ(g.tileWidth, double(width - 32 - (columns - 1) * 8) / columns) << width;
    EXPECT_DOUBLE_EQ(g.tileHeight, g.tileWidth + 146) << width;
  }
  const auto at600 = catalogGridGeometry(600);
  EXPECT_DOUBLE_EQ(at600.tileWidth, 107.2);
  EXPECT_DOUBLE_EQ(at600.tileHeight, 253.2);
}

// Whole-pixel tiles left the row a pixel or more short of the width (at 600: 5 x 107 +
// 4 x 8 + 32 = 599). The row now ends 16 from the right edge at every width, its gaps
// stay 8, no tile is more than a pixel wider than another, and rows stack the same way.
TEST(CatalogViewRules, GridRowsFillTheWidthExactly) {
  for (int width : {320, 599, 600, 601, 777, 1023, 1024, 1033, 1440}) {
    SCOPED_TRACE(width);
    const auto g = catalogGridGeometry(width);
    const int last = g.columns - 1;
    EXPECT_EQ(g.tileRect(0).left(), 16);
    EXPECT_EQ(g.tileRect(last).x() + g.tileRect(last).width(), width - 16);
    int narrowest = width, widest = 0;
    for (int c = 0; c < g.columns; ++c) {
      const QRect r = g.tileRect(c);
      narrowest = std::min(narrowest, r.width());
      widest = std::max(widest, r.width());
      EXPECT_LT(std::abs(r.width() - g.tileWidth), 1.0) << c;
      if (c > 0) {
        EXPECT_EQ(r.x() - (g.tileRect(c - 1).x() + g.tileRect(c - 1).width()), 8) << c;
      }
      const QRect below = g.tileRect(c + g.columns);
      EXPECT_EQ(below.x(), r.x());
      EXPECT_EQ(below.width(), r.width());
      EXPECT_EQ(below.y() - (r.y() + r.height()), 8) << "rows are 8 apart";
    }
    EXPECT_LE(widest - narrowest, 1);
    // Ten rows: 8 above, 8 below, and the rows' exact height between.
    EXPECT_EQ(g.heightFor(10), 16 + std::lround(10 * g.tileHeight + 9 * 8));
    EXPECT_EQ(g.tileRect(10 * g.columns - 1).y() + g.tileRect(10 * g.columns - 1).height(), g.heightFor(10) - 8);
  }
  const auto g = catalogGridGeometry(600);
  QList<int> widths;
  for (int c = 0; c < 5; ++c) widths << g.tileRect(c).width();
  EXPECT_EQ(widths, (QList<int>{107, 107, 108, 107, 107})) << "the remainder spread, not heaped at the end";
  EXPECT_EQ(g.tileRect(0).height(), 253);
}

TEST(CatalogViewRules, NameSortIsLowerCaseByCodeAndPriceSortsBothWays) {
  auto product = [](const QString& name, qint64 price) {
    ProductEntity p;
    p.name = name;
    p.unitPriceCents = price;
    return p;
  };
  const QList<ProductEntity> loaded{product("zapallo", 300), product("Ébano", 100), product("Bebida", 200),
                                    product("agua", 400)};
  auto names = [](const QList<ProductEntity>& l) {
    QStringList n;
    for (const auto& p : l) n << p.name;
    return n;
  };
  EXPECT_EQ(names(catalogShown(loaded, std::nullopt, CatalogSort::nameAsc)),
            (QStringList{"agua", "Bebida", "zapallo", "Ébano"}));
  EXPECT_EQ(names(catalogShown(loaded, std::nullopt, CatalogSort::priceAsc)),
            (QStringList{"Ébano", "Bebida", "zapallo", "agua"}));
  EXPECT_EQ(names(catalogShown(loaded, std::nullopt, CatalogSort::priceDesc)),
            (QStringList{"agua", "zapallo", "Bebida", "Ébano"}));
}

// Products of equal name or price (the same item in several sizes) come out in the
// order they were loaded, at every display: a new page then adds tiles after those shown.
// Forty of them, so that the sort is past the lengths an insertion sort handles.
TEST(CatalogViewRules, EqualNamesAndPricesKeepTheLoadedOrder) {
  QList<ProductEntity> loaded;
  for (int i = 0; i < 40; ++i) {
    ProductEntity p;
    p.id = QStringLiteral("p%1").arg(i, 2, 10, QChar('0'));
    p.name = i % 2 ? QStringLiteral("Leche Entera") : QStringLiteral("leche entera");
    p.unitPriceCents = 990;
    loaded << p;
  }
  QStringList loadedIds;
  for (const auto& p : loaded) loadedIds << p.id;
  for (const auto sort : {CatalogSort::nameAsc, CatalogSort::priceAsc, CatalogSort::priceDesc}) {
    QStringList ids;
    for (const auto& p : catalogShown(loaded, std::nullopt, sort)) ids << p.id;
    EXPECT_EQ(ids, loadedIds) << catalogSortLabel(sort).toStdString();
  }
}

TEST(CatalogViewRules, TheResultsLineCountsInSpanish) {
  const QList<ProductEntity> one(1), fifty(50);
  const struct {
    const QList<ProductEntity>& loaded;
    int total;
    const char* line;
  } cases[] = {{one, 1, "1 producto"}, {fifty, 50, "50 productos"}, {fifty, 51, "50 de 51 productos cargados"}};
  for (const auto& c : cases)
    EXPECT_EQ(catalogResultsLine(c.loaded, c.total, std::nullopt, int(c.loaded.size())), QString::fromUtf8(c.line));
}

TEST_F(CatalogPagesTest, SearchChipsAndSortWorkTogether) {
  putProducts({inCategory(productRow("a", "Jugo naranja", 900), "c-j", "Bebidas / Jugos"),
               inCategory(productRow("b", "Jugo manzana", 800), "c-j", "Bebidas / Jugos"),
               inCategory(productRow("c", "Jugo piña", 1200), "c-j", "Bebidas / Jugos"),
               inCategory(productRow("d", "Pan molde", 1500), "c-p", "Panadería"), productRow("e", "Bolsa", 100)});
  auto* page = openPage();
  EXPECT_EQ(page->resultsLine()->text(), "5 productos");
  EXPECT_EQ(chipLabels(page), (QStringList{"Jugos · 3", "Panadería · 1"}));
  EXPECT_EQ(shownNames(page), (QStringList{"Bolsa", "Jugo manzana", "Jugo naranja", "Jugo piña", "Pan molde"}));

  QTest::mouseClick(chip(page, "c-j"), Qt::LeftButton);
  flushEvents();
  EXPECT_EQ(chipLabels(page), (QStringList{"Jugos · 3*", "Panadería · 1"}));
  EXPECT_EQ(page->resultsLine()->text(), "3 en Jugos");
  page->setSort(CatalogSort::priceDesc);
  EXPECT_EQ(shownNames(page), (QStringList{"Jugo piña", "Jugo naranja", "Jugo manzana"}));

  // A search whose results hold none of the chosen category keeps the choice.
  type(page, "pan");
  EXPECT_EQ(page->body()->shown(), ListStateView::Shown::empty);
  EXPECT_EQ(page->messageText()->text(), "Sin productos en esta categoría.");
  EXPECT_EQ(page->selectedCategory(), QString("c-j"));
  QTest::mouseClick(page->messageButton(), Qt::LeftButton);
  flushEvents();
  EXPECT_EQ(shownNames(page), QStringList{"Pan molde"});

  // No match, then the clear button brings every product back.
  type(page, "x");
  EXPECT_EQ(page->messageText()->text(), "Sin resultados para esta búsqueda.");
  page->searchField()->clearButton()->click();
  waitForSearch(QString());
  EXPECT_EQ(page->resultsLine()->text(), "5 productos");

  // Tapping the selected chip again shows everything.
  QTest::mouseClick(chip(page, "c-p"), Qt::LeftButton);
  flushEvents();
  QTest::mouseClick(chip(page, "c-p"), Qt::LeftButton);
  flushEvents();
  EXPECT_EQ(shownNames(page).size(), 5);
  page->viewToggle()->click();
  EXPECT_EQ(page->viewMode(), CatalogViewMode::list);
  EXPECT_EQ(page->viewToggle()->toolTip(), "Vista de cuadrícula");
  EXPECT_EQ(shownNames(page), (QStringList{"Pan molde", "Jugo piña", "Jugo naranja", "Jugo manzana", "Bolsa"}));
}

// A search shows its products in the tiles of the previous results, in the answer's
// order: each tile takes the new product's texts, category and tap; tiles left over
// wait hidden and come back for a longer answer.
TEST_F(CatalogPagesTest, ASearchShowsItsProductsInTheTilesOfThePreviousOnes) {
  QList<db::ProductsCompanion> rows;
  for (int i = 0; i < 12; ++i)
    rows << inCategory(productRow(QStringLiteral("j%1").arg(i, 2, 10, QChar('0')),
                                  QStringLiteral("Jugo %1").arg(i, 2, 10, QChar('0')), 900 + i),
                       "c-j", "Bebidas / Jugos");
  rows << productRow("p1", "Pan amasado", 150000) << productRow("p2", "Pan molde", 1500);
  putProducts(rows);
  auto* page = openPage();
  auto* grid = page->grid();
  ASSERT_EQ(grid->tileCount(), 14);
  const QPointer<QWidget> first = grid->tileAt(0);
  ASSERT_TRUE(first);
  const int made = static_cast<int>(grid->findChildren<ProductGridCard*>().size());

  type(page, "pan");
  ASSERT_EQ(grid->tileCount(), 2);
  EXPECT_EQ(shownNames(page), (QStringList{"Pan amasado", "Pan molde"}));
  EXPECT_EQ(grid->tileAt(0), first.data()) << "the first tile shows the first result";
  EXPECT_EQ(grid->findChildren<ProductGridCard*>().size(), made) << "no tile made anew";
  auto* tile = qobject_cast<ProductGridCard*>(grid->tileAt(0));
  ASSERT_TRUE(tile);
  EXPECT_EQ(tile->text(ProductGridCard::Part::name).shown, "Pan amasado");
  EXPECT_EQ(tile->text(ProductGridCard::Part::price).shown, formatCLP(150000));
  EXPECT_EQ(tile->text(ProductGridCard::Part::category).shown, "") << "a product without a category";
  QTest::mouseClick(grid->tileAt(1), Qt::LeftButton);
  EXPECT_EQ(router->state().current()->location, "/catalog/p2");
  router->pop();
  flushEvents();

  page->searchField()->clearSearch();
  type(page, "jugo");
  QStringList expected;
  for (int i = 0; i < 12; ++i) expected << QStringLiteral("Jugo %1").arg(i, 2, 10, QChar('0'));
  EXPECT_EQ(shownNames(page), expected);
  EXPECT_EQ(qobject_cast<ProductGridCard*>(grid->tileAt(0))->text(ProductGridCard::Part::category).shown,
            "BEBIDAS / JUGOS");
  page->searchField()->clearSearch();
  waitForSearch(QString());
  EXPECT_EQ(shownNames(page).size(), 14);
  EXPECT_EQ(shownNames(page).front(), "Jugo 00");
  EXPECT_EQ(grid->findChildren<ProductGridCard*>().size(), made);
}

TEST_F(CatalogPagesTest, PagesOfFiftyLoadNearTheEndOfTheScroll) {
  QList<db::ProductsCompanion> rows;
  for (int i = 0; i < 51; ++i)
    rows << inCategory(productRow(QStringLiteral("p%1").arg(i, 2, 10, QChar('0')),
                                  QStringLiteral("Producto %1").arg(i, 2, 10, QChar('0'))),
                       "c-j", "Bebidas / Jugos");
  putProducts(rows);
  auto* page = openPage(1280, 700);
  EXPECT_EQ(page->resultsLine()->text(), "50 de 51 productos cargados");
  EXPECT_EQ(chipLabels(page), QStringList{"Jugos · 50"});
  const QPointer<QWidget> chipRow = page->chipRow();
  auto* bar = page->scrollArea()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 200);
  bar->setValue(bar->maximum() - 300);
  flushEvents();
  EXPECT_EQ(std::get<CatalogLoaded>(notifier()->state()).page, 1);
  bar->setValue(bar->maximum());
  const QPointer<QWidget> lastTile = page->grid()->tileAt(49);  // on screen at the end
  ASSERT_TRUE(lastTile);
  ASSERT_TRUE(waitUntil([&] { return std::get<CatalogLoaded>(notifier()->state()).page == 2; }));
  flushEvents();
  EXPECT_EQ(page->resultsLine()->text(), "51 productos");
  EXPECT_EQ(page->grid()->tileAt(49), lastTile.data()) << "a turn of \"load more\" only adds tiles";
  EXPECT_EQ(chipLabels(page), QStringList{"Jugos · 51"});
  EXPECT_EQ(page->chipRow(), chipRow.data()) << "the chips of the same categories take their counts in place";

  // Exactly fifty: one page and no second one asked for.
  execOn({QStringLiteral("products")}, QStringLiteral("DELETE FROM products WHERE id = 'p50'"));
  page->refreshWithCurrentSearch();
  ASSERT_TRUE(waitUntil([&] { return std::get<CatalogLoaded>(notifier()->state()).total == 50; }));
  flushEvents();
  bar->setValue(bar->maximum());
  flushEvents();
  EXPECT_EQ(page->resultsLine()->text(), "50 productos");
  EXPECT_FALSE(std::get<CatalogLoaded>(notifier()->state()).hasMore);
  EXPECT_EQ(page->grid()->tileAt(49), lastTile.data());

  // A changed product's tile shows it anew.
  execOn({QStringLiteral("products")}, QStringLiteral("UPDATE products SET name = 'Producto 00 nuevo' WHERE id = 'p00'"));
  page->refreshWithCurrentSearch();
  bar->setValue(0);
  ASSERT_TRUE(waitUntil([&] { return shownNames(page).value(0) == QStringLiteral("Producto 00 nuevo"); }));
}

// A page of results makes the tiles of the rows on screen (and the row after them);
// the others are made, each in its place, as the grid is scrolled to them.
TEST_F(CatalogPagesTest, GridTilesAreMadeAsTheirRowsComeIntoView) {
  QList<db::ProductsCompanion> rows;
  QStringList all;
  for (int i = 0; i < 50; ++i) {
    all << QStringLiteral("Producto %1").arg(i, 2, 10, QChar('0'));
    rows << productRow(QStringLiteral("p%1").arg(i, 2, 10, QChar('0')), all.back());
  }
  putProducts(rows);
  auto* page = openPage(1280, 700);
  auto* grid = page->grid();
  ASSERT_EQ(grid->tileCount(), 50);
  EXPECT_NE(grid->tileAt(0), nullptr);
  EXPECT_EQ(grid->tileAt(49), nullptr) << "the last row is far below the screen";
  const QStringList first = shownNames(page);
  EXPECT_EQ(first, all.mid(0, first.size()));

  // Each screen shows its own products in reading order; together, every product.
  auto* bar = page->scrollArea()->verticalScrollBar();
  QStringList seen;
  const auto look = [&] {
    flushEvents();
    for (const QString& name : shownNames(page))
      if (!seen.contains(name)) seen << name;
  };
  for (int value = 0; value < bar->maximum(); value += page->scrollArea()->viewport()->height()) {
    bar->setValue(value);
    look();
  }
  bar->setValue(bar->maximum());
  look();
  EXPECT_EQ(seen, all) << "every product shown, in reading order";
}

// A grid scrolled through many pages keeps a few screens of tiles, not one per product
// passed: leaving the page, or a turn of "load more", then costs the same at the first
// page and at the hundredth. Scrolled back, the tiles show their own products again.
TEST_F(CatalogPagesTest, AGridScrolledThroughManyPagesKeepsAFewScreensOfTiles) {
  QList<db::ProductsCompanion> rows;
  QStringList all;
  for (int i = 0; i < 400; ++i) {
    all << QStringLiteral("Producto %1").arg(i, 3, 10, QChar('0'));
    rows << productRow(QStringLiteral("p%1").arg(i, 3, 10, QChar('0')), all.back());
  }
  putProducts(rows);
  auto* page = openPage(1280, 700);
  auto* grid = page->grid();
  auto* bar = page->scrollArea()->verticalScrollBar();
  const auto liveTiles = [&] { return static_cast<int>(grid->findChildren<TappableCard*>().size()); };
  int most = 0;
  while (std::get<CatalogLoaded>(notifier()->state()).hasMore || bar->value() < bar->maximum()) {
    bar->setValue(std::min(bar->maximum(), bar->value() + page->scrollArea()->viewport()->height() / 2));
    ASSERT_TRUE(waitUntil([&] { return !std::get<CatalogLoaded>(notifier()->state()).loadingMore; }));
    flushEvents();
    most = std::max(most, liveTiles());
  }
  ASSERT_EQ(grid->tileCount(), 400);
  EXPECT_LT(most, 150) << "tiles alive at most while 400 products were scrolled through";
  EXPECT_EQ(shownNames(page).constLast(), all.constLast());

  bar->setValue(0);
  flushEvents();
  const QStringList top = shownNames(page);
  ASSERT_FALSE(top.isEmpty());
  EXPECT_EQ(top, all.mid(0, top.size())) << "the first rows show the first products again";
  QTest::mouseClick(grid->tileAt(1), Qt::LeftButton);
  EXPECT_EQ(router->state().current()->location, "/catalog/p001");
}

// A scroll makes the tiles of the rows it brings on screen at once, so none is seen
// blank, and those of the row beyond them in the next turn of the event loop.
TEST_F(CatalogPagesTest, ScrolledToRowsHaveTheirTilesAtOnceAndTheNextRowATurnLater) {
  QList<db::ProductsCompanion> rows;
  for (int i = 0; i < 50; ++i)
    rows << productRow(QStringLiteral("p%1").arg(i, 2, 10, QChar('0')), QStringLiteral("Producto %1").arg(i, 2, 10, QChar('0')));
  putProducts(rows);
  auto* page = openPage(1280, 700);
  auto* grid = page->grid();
  auto* viewport = page->scrollArea()->viewport();
  const auto g = catalogGridGeometry(grid->width());
  const auto tilesWithin = [&](int from, int to) {  // the tiles whose rows reach into [from, to)
    QList<int> indexes;
    for (int i = 0; i < grid->tileCount(); ++i)
      if (g.tileRect(i).bottom() >= from && g.tileRect(i).top() < to) indexes << i;
    return indexes;
  };
  auto* bar = page->scrollArea()->verticalScrollBar();
  bar->setValue(bar->maximum() / 2);
  const int top = grid->mapFrom(viewport, QPoint(0, 0)).y();
  const int bottom = top + viewport->height();
  for (int i : tilesWithin(top, bottom)) EXPECT_NE(grid->tileAt(i), nullptr) << "tile " << i << " on screen";
  EXPECT_TRUE(grid->hasTilesDue());
  flushEvents();
  EXPECT_FALSE(grid->hasTilesDue());
  const int step = qRound(g.tileHeight) + CatalogGridGeometry::kSpacing;
  for (int i : tilesWithin(bottom, bottom + step)) EXPECT_NE(grid->tileAt(i), nullptr) << "tile " << i << " below";
  EXPECT_EQ(grid->tileAt(49), nullptr) << "the last row is still far below";
}

// On the page the tiles take the places the geometry gives: the row's last tile ends 16
// from the grid's right edge.
TEST_F(CatalogPagesTest, GridTilesFillTheirRow) {
  QList<db::ProductsCompanion> rows;
  for (int i = 0; i < 12; ++i) rows << productRow(QStringLiteral("q%1").arg(i), QStringLiteral("Producto %1").arg(i));
  putProducts(rows);
  auto* page = openPage(1280, 700);
  auto* grid = page->grid();
  for (int windowWidth : {700, 1280}) {
    page->window()->resize(windowWidth, 700);
    flushEvents();
    const int width = grid->width();
    const auto g = catalogGridGeometry(width);
    for (int i = 0; i < g.columns; ++i) {
      QWidget* tile = grid->tileAt(i);
      ASSERT_NE(tile, nullptr);
      EXPECT_EQ(tile->geometry(), g.tileRect(i)) << width << " tile " << i;
    }
    QWidget* lastOfRow = grid->tileAt(g.columns - 1);
    EXPECT_EQ(lastOfRow->geometry().right() + 1, width - 16) << width;
  }
}

TEST_F(CatalogPagesTest, AProductsPullRefreshesWithoutLosingTheViewSettings) {
  putProducts({inCategory(productRow("a", "Jugo naranja", 900), "c-j", "Bebidas / Jugos")});
  auto* page = openPage();
  type(page, "jugo");
  QTest::mouseClick(chip(page, "c-j"), Qt::LeftButton);
  page->setSort(CatalogSort::priceAsc);
  page->setViewMode(CatalogViewMode::list);
  putProducts({inCategory(productRow("b", "Jugo uva", 700), "c-j", "Bebidas / Jugos")});
  scope.read(productsReplicaVersionProvider)->bump();
  ASSERT_TRUE(waitUntil([&] { return std::get<CatalogLoaded>(notifier()->state()).products.size() == 2; }));
  flushEvents();
  EXPECT_EQ(page->searchField()->text(), "jugo");
  EXPECT_EQ(std::get<CatalogLoaded>(notifier()->state()).search, "jugo");
  EXPECT_EQ(page->selectedCategory(), QString("c-j"));
  EXPECT_EQ(page->viewMode(), CatalogViewMode::list);
  EXPECT_EQ(shownNames(page), (QStringList{"Jugo uva", "Jugo naranja"}));
}

// F5 over a long catalogue list asks again and keeps the list whole and where it was
// scrolled: the products with two of their pages of fifty shown, the services and the
// categories. A row added meanwhile shows that the answer came.
TEST_F(CatalogPagesTest, ARefreshKeepsEachCatalogueListAndItsScroll) {
  QList<db::ProductsCompanion> products;
  for (int i = 0; i < 120; ++i)
    products << productRow(QStringLiteral("p%1").arg(i, 3, 10, QChar('0')), QStringLiteral("Producto %1").arg(i, 3, 10, QChar('0')));
  putProducts(products);
  QList<db::ServicesCompanion> services;
  for (int i = 0; i < 40; ++i)
    services << serviceRow(QStringLiteral("s%1").arg(i, 2, 10, QChar('0')), QStringLiteral("Servicio %1").arg(i, 2, 10, QChar('0')));
  putServices(services);
  QList<category::CategoryItem> categories;
  for (int i = 0; i < 40; ++i) categories << categoryItem("c" + std::to_string(100 + i), "Categoría " + std::to_string(100 + i));
  replyCategories(categories);

  const auto scrollOf = [](QWidget* inside) {
    for (QWidget* w = inside; w; w = w->parentWidget())
      if (auto* area = qobject_cast<QScrollArea*>(w)) return area->verticalScrollBar();
    return static_cast<QScrollBar*>(nullptr);
  };
  const struct {
    const char* list;
    std::function<QWidget*()> open;          // the page, its list loaded
    std::function<QScrollBar*(QWidget*)> bar;
    std::function<void()> addRow;            // one more row on the server side
    std::function<bool(QWidget*)> answered;  // the refresh's answer is shown
  } cases[] = {
      {"products",
       [&]() -> QWidget* {
         auto* page = openPage(1280, 700);
         auto* bar = page->scrollArea()->verticalScrollBar();
         bar->setValue(bar->maximum());
         EXPECT_TRUE(waitUntil([&] { return std::get<CatalogLoaded>(notifier()->state()).page == 2; }));
         flushEvents();
         return page;
       },
       [](QWidget* page) { return static_cast<CatalogPage*>(page)->scrollArea()->verticalScrollBar(); },
       [&] { putProducts({productRow(QStringLiteral("p999"), QStringLiteral("Producto 999"))}); },
       [](QWidget* page) { return static_cast<CatalogPage*>(page)->resultsLine()->text() == "100 de 121 productos cargados"; }},
      {"services",
       [&]() -> QWidget* {
         auto* page = new ServicesPage(scope, *router);
         windows.host(page, 1280, 700);
         EXPECT_TRUE(waitUntil([&] { return page->body()->shown() == ListStateView::Shown::loaded; }));
         flushEvents();
         return page;
       },
       [&](QWidget* page) { return scrollOf(static_cast<ServicesPage*>(page)->list()); },
       [&] { putServices({serviceRow(QStringLiteral("s99"), QStringLiteral("Servicio 99"))}); },
       [](QWidget* page) { return static_cast<ServicesPage*>(page)->totalLine()->text() == "41 servicios"; }},
      {"categories",
       [&]() -> QWidget* {
         auto* page = new CategoriesPage(scope, router.get());
         windows.host(page, 900, 700);
         EXPECT_TRUE(waitUntil([&] { return page->body()->shown() == ListStateView::Shown::loaded; }));
         flushEvents();
         return page;
       },
       [&](QWidget* page) { return scrollOf(static_cast<CategoriesPage*>(page)->tree()); },
       [&] {
         categories << categoryItem("c999", "Categoría 999");
         replyCategories(categories);
       },
       [](QWidget* page) { return static_cast<CategoriesPage*>(page)->countLine()->text() == "41 categorías"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    QWidget* page = c.open();
    QScrollBar* bar = c.bar(page);
    ASSERT_TRUE(bar);
    // Rows are built a few per turn: the list is taller than the window once they are in.
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 600; })) << "the list is taller than the window";
    const int place = bar->maximum() - 300;
    bar->setValue(place);
    flushEvents();
    c.addRow();
    QTest::keyClick(page, Qt::Key_F5);
    ASSERT_TRUE(waitUntil([&] { return c.answered(page); }));
    flushEvents();
    EXPECT_EQ(c.bar(page)->value(), place);
    windows.clear();
    flushEvents();
  }
}

TEST_F(CatalogPagesTest, CardsShowPackBarcodeAndCategory) {
  auto pack = inCategory(productRow("k", "Pack once", 5000), "c-j", "Bebidas / Jugos");
  pack.isPack = true;
  pack.barcode = QStringLiteral("7801234");
  putProducts({pack, productRow("s", "Suelto", 100)});
  auto* page = openPage();
  auto* tile = page->grid()->findChildren<ProductGridCard*>().first();
  EXPECT_EQ(tile->findChild<QLabel*>("PackLabel"), nullptr);
  EXPECT_EQ(tile->text(ProductGridCard::Part::category).shown, "BEBIDAS / JUGOS");
  EXPECT_EQ(tile->text(ProductGridCard::Part::brand).shown, "");
  page->setViewMode(CatalogViewMode::list);
  const auto rows = page->list()->findChildren<CatalogProductCard*>();
  ASSERT_EQ(rows.size(), 2);
  for (auto* row : rows) {
    const QString sub = row->findChild<QLabel*>("ProductSub")->text();
    if (row->findChild<QLabel*>("ProductName")->toolTip() == "Pack once") {
      auto* label = row->findChild<QLabel*>("PackLabel");
      ASSERT_NE(label, nullptr);
      // Right after the name's text, not pushed to the price at the far end.
      auto* name = row->findChild<QLabel*>("ProductName");
      const int textEnd = name->x() + name->fontMetrics().horizontalAdvance(name->text());
      EXPECT_LT(label->x() - textEnd, 24) << label->x() << " vs " << textEnd;
      EXPECT_EQ(sub, "SKU: SKU-k  ·  7801234");
    } else {
      EXPECT_EQ(row->findChild<QLabel*>("PackLabel"), nullptr);
      EXPECT_EQ(row->findChild<QLabel*>("CategoryPill"), nullptr);
      EXPECT_EQ(sub, "SKU: SKU-s");
      EXPECT_EQ(row->image()->shown(), ProductImage::Shown::icon);
    }
  }
  // Tapping a card opens the product.
  QTest::mouseClick(rows.first(), Qt::LeftButton);
  EXPECT_TRUE(router->state().current()->location.startsWith("/catalog/"));
}

// A tile paints its texts itself, so no label shows where one is cut: whatever the
// product's texts, at the narrowest and the widest tiles, each text is at most two lines
// that fit its box, the boxes lie under the picture, apart, inside the tile, and what is
// cut keeps its whole for the tool tip.
TEST(ProductGridCardTexts, EveryTextFitsItsBoxInsideTheTile) {
  ProductEntity product;
  product.id = QStringLiteral("x");
  product.name = QStringLiteral("Queso mantecoso laminado ") + QString(60, QLatin1Char('M')) + QStringLiteral(" extra");
  product.brand = QStringLiteral("Cooperativa agrícola y lechera de la región de Los Lagos limitada");
  product.unitPriceCents = 99999999999900;
  const QString path = QStringLiteral("Lácteos / Quesos / Mantecosos / Laminados / Granel");
  for (const double width : {catalogGridGeometry(600).tileWidth, catalogGridGeometry(599).tileWidth,
                          catalogGridGeometry(2560).tileWidth}) {
    ProductGridCard tile(product, path, [] {});
    const QSize size(static_cast<int>(width), static_cast<int>(width) + 146);
    tile.setTileSize(size.width(), size.height());
    const QString where = QStringLiteral("tile %1 px wide").arg(size.width());
    int below = size.width();  // the picture's foot
    for (const auto part : {ProductGridCard::Part::brand, ProductGridCard::Part::name,
                            ProductGridCard::Part::category, ProductGridCard::Part::price}) {
      const auto& text = tile.text(part);
      ASSERT_FALSE(text.shown.isEmpty()) << where.toStdString() << " part " << int(part);
      const QStringList lines = text.shown.split(QLatin1Char('\n'));
      const QFontMetrics metrics(text.font);
      EXPECT_LE(lines.size(), 2) << where.toStdString();
      for (const QString& line : lines) EXPECT_LE(metrics.horizontalAdvance(line), text.box.width()) << line.toStdString();
      EXPECT_GE(text.box.height(), (lines.size() - 1) * metrics.lineSpacing() + metrics.height()) << where.toStdString();
      EXPECT_GE(text.box.top(), below) << where.toStdString() << " part " << int(part);
      EXPECT_TRUE(QRect(QPoint(0, 0), size).contains(text.box)) << where.toStdString();
      below = text.box.bottom() + 1;
    }
    EXPECT_TRUE(tile.text(ProductGridCard::Part::name).shown.endsWith(QStringLiteral("…")));
    EXPECT_EQ(tile.text(ProductGridCard::Part::name).whole, product.name);
    EXPECT_EQ(tile.text(ProductGridCard::Part::price).shown, formatCLP(product.unitPriceCents)) << "never cut";
  }
  // Over a cut text, its whole shows in a tool tip, as text (never read as markup).
  product.name = QStringLiteral("<b>Queso</b> ") + QString(80, QLatin1Char('x'));
  ProductGridCard tile(product, path, [] {});
  tile.setTileSize(140, 286);
  tile.show();
  const QPoint over = tile.text(ProductGridCard::Part::name).box.center();
  QHelpEvent help(QEvent::ToolTip, over, tile.mapToGlobal(over));
  QApplication::sendEvent(&tile, &help);
  EXPECT_EQ(QToolTip::text(), plainToolTip(product.name));
  QToolTip::hideText();
}

// A card's texts take their colours from the theme when it is made and again after a
// switch, in the grid and in the list (cards stay on screen across one). The page's
// window is themed on its own, so the application's theme stays as the other tests have it.
TEST_F(CatalogPagesTest, CardTextsTakeTheThemesColoursAndFollowASwitch) {
  putProducts({inCategory(productRow("a", "Jugo naranja", 900), "c-j", "Bebidas / Jugos")});
  auto* page = openPage();
  applyThemeTo(page->window(), AppTheme::light());
  flushEvents();
  const auto textColour = [](QWidget* card, const char* name) {
    return card->findChild<QLabel*>(QString::fromLatin1(name))->palette().color(QPalette::WindowText);
  };
  const auto expectColours = [&](QWidget* card, const AppTheme& theme, const char* where) {
    EXPECT_EQ(textColour(card, "ProductName"), theme.colors.onSurface) << where;
    EXPECT_EQ(textColour(card, "ProductPrice"), theme.colors.primary) << where;
    EXPECT_EQ(textColour(card, "CategoryPill"), theme.colors.onSurfaceVariant) << where;
  };
  // The tile paints its texts: each text's box holds pixels of its colour.
  const auto expectPainted = [](ProductGridCard* tile, const AppTheme& theme, const char* where) {
    const QImage picture = tile->grab().toImage();
    const auto painted = [&](ProductGridCard::Part part, const QColor& colour) {
      const QRect box = tile->text(part).box;
      for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
          if (picture.pixelColor(x, y).rgb() == colour.rgb()) return true;
      return false;
    };
    EXPECT_TRUE(painted(ProductGridCard::Part::name, theme.colors.onSurface)) << where;
    EXPECT_TRUE(painted(ProductGridCard::Part::price, theme.colors.primary)) << where;
    EXPECT_TRUE(painted(ProductGridCard::Part::category, theme.colors.onSurfaceVariant)) << where;
  };
  auto* tile = qobject_cast<ProductGridCard*>(page->grid()->tileAt(0));
  ASSERT_NE(tile, nullptr);
  expectPainted(tile, AppTheme::light(), "tile, light");
  applyThemeTo(page->window(), AppTheme::dark());
  flushEvents();
  expectPainted(tile, AppTheme::dark(), "tile, after the switch to dark");

  page->setViewMode(CatalogViewMode::list);
  auto* row = page->list()->findChild<CatalogProductCard*>();
  ASSERT_NE(row, nullptr);
  expectColours(row, AppTheme::dark(), "row, made in dark");
  EXPECT_EQ(textColour(row, "ProductSub"), AppTheme::dark().colors.onSurfaceVariant);
  applyThemeTo(page->window(), AppTheme::light());
  flushEvents();
  expectColours(row, AppTheme::light(), "row, after the switch to light");
}

TEST_F(CatalogPagesTest, CategoriesPageChoosesAParentAndTheFormFillsTheSlug) {
  auto bebidas = categoryItem("c1", "Bebidas");
  auto jugos = categoryItem("c2", "Jugos", "c1");
  jugos.set_path("Bebidas / Jugos");
  auto old = categoryItem("c3", "Antiguos");
  old.set_active(false);
  replyCategories({bebidas, jugos, old});
  auto* page = new CategoriesPage(scope, router.get());
  windows.host(page, 900, 700);
  ASSERT_TRUE(waitUntil([&] { return page->body()->shown() == ListStateView::Shown::loaded; }));
  flushEvents();
  EXPECT_EQ(page->countLine()->text(), "3 categorías");
  // Collapsed at first: the child shows only once its parent is expanded.
  EXPECT_EQ(categoryRow(page->tree(), "CategoryRow", "c2"), nullptr);
  EXPECT_NE(categoryRow(page->tree(), "CategoryRow", "c3")->findChild<QLabel*>("InactiveBadge"), nullptr);
  page->toggleExpanded("c1");
  ASSERT_NE(categoryRow(page->tree(), "CategoryRow", "c2"), nullptr);

  EXPECT_EQ(page->newButton()->text(), "Nueva categoría");
  QTest::mouseClick(categoryRow(page->tree(), "CategoryRow", "c1"), Qt::LeftButton);
  flushEvents();
  EXPECT_EQ(page->newButton()->text(), "Subcategoría de \"Bebidas\"");
  EXPECT_EQ(page->selectionLine()->text(), "Padre seleccionado: Bebidas");
  EXPECT_TRUE(page->selectionLine()->isVisibleTo(page));

  // A new subcategory: the slug follows the name until it is typed by hand.
  page->newButton()->click();
  auto* form = overlayContent<CategoryFormPage>("CategoryFormDialog");
  ASSERT_NE(form, nullptr);
  form->nameField()->setFocus();
  form->nameField()->insert(QStringLiteral("Té Verde  Orgánico!"));
  EXPECT_EQ(form->slugField()->text(), "te-verde-organico");
  form->orderField()->clear();
  category::CategoryResponse saved;
  *saved.mutable_category() = categoryItem("c4", "Té Verde Orgánico", "c1");
  server.reply(kCategoryPath + "CreateCategory", saved);
  form->submitButton()->click();
  ASSERT_TRUE(waitUntil([&] { return overlayContent<CategoryFormPage>("CategoryFormDialog") == nullptr; }));
  const auto sent = server.callsTo(kCategoryPath + "CreateCategory").at(0).request<category::CreateCategoryRequest>();
  EXPECT_EQ(sent.parent_id(), "c1");
  EXPECT_EQ(sent.slug(), "te-verde-organico");
  EXPECT_EQ(sent.sort_order(), 0);

  // Editing: a slug typed by hand stays when the name changes; a failure keeps the form.
  QTest::mouseClick(categoryRow(page->tree(), "CategoryRow", "c3")->findChild<QToolButton*>("EditCategory"),
                    Qt::LeftButton);
  form = overlayContent<CategoryFormPage>("CategoryFormDialog");
  ASSERT_NE(form, nullptr);
  form->slugField()->setText("viejo");
  form->nameField()->setText("Antiguos 2");
  EXPECT_EQ(form->slugField()->text(), "viejo");
  EXPECT_FALSE(form->activeSwitch()->isChecked());
  server.fail(kCategoryPath + "UpdateCategory", grpc::ALREADY_EXISTS, "Slug repetido");
  form->submitButton()->click();
  ASSERT_TRUE(waitUntil([&] { return form->submitButton()->isEnabled(); }));
  EXPECT_EQ(overlayContent<CategoryFormPage>("CategoryFormDialog"), form);
  EXPECT_EQ(form->nameField()->text(), "Antiguos 2");
}

TEST_F(CatalogPagesTest, CategoryPickerOffersLeavesOnlyAndSearchesNamePathAndSlug) {
  auto a = categoryItem("a", "Abarrotes");
  auto b = categoryItem("b", "Bebidas calientes", "a");
  b.set_path("Abarrotes / Bebidas calientes");
  b.set_slug("infusiones");
  auto c = categoryItem("c", "Cafetería");
  replyCategories({a, b, c});
  auto* host = windows.host(nullptr, 900, 700);
  std::optional<std::optional<CategoryPickerResult>> got;
  showCategoryPicker(scope, host, [&](std::optional<CategoryPickerResult> r) { got = r; });
  auto* picker = overlayContent<CategoryPickerBody>("CategoryPickerSheet");
  ASSERT_NE(picker, nullptr);
  ASSERT_TRUE(waitUntil([&] { return picker->body()->currentIndex() == 2; }));
  EXPECT_EQ(categoryRow(picker->list(), "CategoryPickerRow", "a"), nullptr);
  EXPECT_NE(categoryRow(picker->list(), "CategoryPickerRow", "b"), nullptr);
  const QList<std::pair<QString, QStringList>> queries{{"  CAFE ", {"c"}}, {"infus", {"b"}}, {"abarrotes /", {"b"}}};
  for (const auto& [query, ids] : queries) {
    QStringList found;
    for (const auto& cat : filterCategories(leafCategories({CategoryEntity{"a", {}, "Abarrotes", "a", "Abarrotes"},
                                                            CategoryEntity{"b", "a", "Bebidas calientes", "infusiones",
                                                                           "Abarrotes / Bebidas calientes"},
                                                            CategoryEntity{"c", {}, "Cafetería", "c", "Cafetería"}}),
                                            query))
      found << cat.id;
    EXPECT_EQ(found, ids) << query.toStdString();
  }
  QTest::keyClicks(picker->searchField(), "zzz");
  EXPECT_EQ(picker->findChild<QLabel*>("PickerMessage")->text(), "Sin resultados.");
  picker->searchField()->clearSearch();
  QTest::mouseClick(categoryRow(picker->list(), "CategoryPickerRow", "b"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return got.has_value(); }));
  ASSERT_TRUE(got->has_value());
  EXPECT_EQ((*got)->path, "Abarrotes / Bebidas calientes");

  // Dismissing gives no category, like "Sin categoría".
  got.reset();
  showCategoryPicker(scope, host, [&](std::optional<CategoryPickerResult> r) { got = r; });
  for (auto* o : ModalOverlay::openOverlays()) o->dismiss();
  ASSERT_TRUE(waitUntil([&] { return got.has_value(); }));
  EXPECT_FALSE(got->has_value());
}

// The category and brand pickers' search leads into their rows, as the search sheets'
// does: Down gives the keyboard to the first row, Return picks it (a manager's "muy" and
// Return did nothing). The brand search answers after the keys: a Return typed at once
// waits for the rows of the whole text and picks from them, never from older rows.
TEST_F(CatalogPagesTest, APickersSearchLeadsIntoItsRowsByDownAndReturn) {
  replyCategories({categoryItem("c", "Cafetería"), categoryItem("d", "Confites")});
  putBrands({brandRow("b1", "Colún"), brandRow("b2", "Colombina")});
  auto* host = windows.host(nullptr, 900, 700);

  std::optional<std::optional<CategoryPickerResult>> category;
  showCategoryPicker(scope, host, [&](std::optional<CategoryPickerResult> r) { category = r; });
  auto* categories = overlayContent<CategoryPickerBody>("CategoryPickerSheet");
  ASSERT_NE(categories, nullptr);
  ASSERT_TRUE(waitUntil([&] { return categories->body()->currentIndex() == 2; }));
  categories->searchField()->setFocus();
  QTest::keyClick(categories->searchField(), Qt::Key_Down);
  EXPECT_EQ(QApplication::focusWidget(), categoryRow(categories->list(), "CategoryPickerRow", "c"));
  categories->searchField()->setFocus();
  QTest::keyClicks(categories->searchField(), "conf");
  QTest::keyClick(categories->searchField(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return category.has_value(); }));
  ASSERT_TRUE(category->has_value());
  EXPECT_EQ((*category)->id, "d");

  std::optional<std::optional<BrandPickerResult>> brand;
  showBrandPicker(scope, host, [&](std::optional<BrandPickerResult> r) { brand = r; });
  auto* brands = overlayContent<BrandPickerBody>("BrandPickerSheet");
  ASSERT_NE(brands, nullptr);
  ASSERT_TRUE(waitUntil([&] { return !brands->list()->findChildren<QWidget*>("BrandRow").isEmpty(); }));
  QTest::keyClicks(brands->searchField(), "colo");
  QTest::keyClick(brands->searchField(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return brand.has_value(); }));
  ASSERT_TRUE(brand->has_value() && (*brand)->brand);
  EXPECT_EQ((*brand)->brand->id, "b2");
}

TEST_F(CatalogPagesTest, NewWeighedProductSendsItsUnitsPluAndSplitPrice) {
  auto* page = openPage();
  page->openNewProduct();
  auto* form = overlayContent<ProductFormPage>("ProductFormDialog");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->focusWidget(), form->nameField()) << "the dialog opens with the keyboard in the name";
  // Nothing typed: every required field says so and nothing is sent.
  form->submitButton()->click();
  EXPECT_EQ(form->findChild<QLabel*>("ProductNameError")->text(), "El nombre es obligatorio");
  EXPECT_EQ(form->findChild<QLabel*>("PriceError")->text(), "El precio de venta es obligatorio");
  QTest::keyClicks(form->nameField(), "Queso gouda");
  QTest::keyClicks(form->skuField(), "QG-1");
  QTest::keyClicks(form->barcodeField(), "7801111");
  form->setSaleType("weight");
  EXPECT_EQ(form->saleUnitBox()->currentData().toString(), "g");
  QTest::keyClicks(form->minQtyField(), "250");
  form->setSaleUnit("kg");
  // Shown as Chileans write it, with the unit after the number.
  EXPECT_EQ(form->minQtyField()->text(), "0,25");
  EXPECT_EQ(form->minQtyField()->findChild<QLabel*>("NumberFieldSuffix")->text(), "kg");
  form->setSaleUnit("g");
  QTest::keyClicks(form->pluField(), "1234567");
  EXPECT_EQ(form->pluField()->text(), "12345");
  QTest::keyClicks(form->priceField(), "1190");

  product::ProductResponse saved;
  *saved.mutable_product() = productItem("n1", "Queso gouda");
  server.reply(kProductPath + "CreateProduct", saved);
  form->submitButton()->click();
  ASSERT_TRUE(waitUntil([&] { return overlayContent<ProductFormPage>("ProductFormDialog") == nullptr; }));
  const auto sent = server.callsTo(kProductPath + "CreateProduct").at(0).request<product::CreateProductRequest>();
  EXPECT_EQ(sent.barcode(), "7801111");
  EXPECT_EQ(sent.scale_plu(), "12345");
  EXPECT_EQ(sent.sale_type(), "weight");
  EXPECT_EQ(sent.price_unit(), "kg");
  EXPECT_EQ(sent.stock_unit(), "g");
  EXPECT_EQ(sent.sale_unit(), "g");
  EXPECT_DOUBLE_EQ(sent.min_sale_qty(), 0.25);
  EXPECT_EQ(sent.unit_price_cents(), 119000);
  EXPECT_EQ(sent.net_price_cents(), 100000);
}

// The price and the cost as the user types them: what is not an amount stays as typed
// with the reader's message under its field, and no product is sent. The old fields
// dropped the refused keys ("-1" sent $1, "1,5" $15, full-width digits no cost at all).
TEST_F(CatalogPagesTest, AmountsThatAreNotAmountsAreShownRefusedAndNothingIsSent) {
  struct Case {
    QString typed;
    bool throughInputMethod;
    QString message;
  };
  const Case cases[] = {
      {QStringLiteral("-1"), false, QStringLiteral("El monto va sin signo")},
      {QStringLiteral("1e9"), false, QStringLiteral("Escribe solo dígitos")},
      {QStringLiteral("1,5"), false, QStringLiteral("Solo pesos enteros, sin decimales")},
      {QStringLiteral("1.5"), false, QStringLiteral("Solo pesos enteros, sin decimales")},
      {QStringLiteral("123456789012345678"), false, QStringLiteral("El monto admite hasta 15 dígitos")},
      {QStringLiteral("\uFF11\uFF12\uFF13"), true, QStringLiteral("Escribe el monto con los dígitos 0 a 9")},
  };
  auto* page = openPage();
  const auto fieldOf = [](QLineEdit* edit) {
    QWidget* w = edit;
    while (w && !qobject_cast<ClpPriceField*>(w)) w = w->parentWidget();
    return qobject_cast<ClpPriceField*>(w);
  };
  for (const bool cost : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE((cost ? "cost " : "price ") + c.typed.toStdString());
      page->openNewProduct();
      auto* form = overlayContent<ProductFormPage>("ProductFormDialog");
      ASSERT_NE(form, nullptr);
      QTest::keyClicks(form->nameField(), "Queso");
      QTest::keyClicks(form->skuField(), "Q-1");
      if (cost) QTest::keyClicks(form->priceField(), "1990");
      QLineEdit* edit = cost ? form->costField() : form->priceField();
      edit->setFocus();
      if (c.throughInputMethod) {
        QInputMethodEvent commit;
        commit.setCommitString(c.typed);
        QApplication::sendEvent(edit, &commit);
      } else {
        QTest::keyClicks(edit, c.typed);
      }
      EXPECT_FALSE(edit->text().isEmpty());
      EXPECT_EQ(fieldOf(edit)->errorText(), c.message);
      form->submitButton()->click();
      flushEvents();
      EXPECT_EQ(fieldOf(edit)->errorText(), c.message) << "the message stays through the refused save";
      EXPECT_TRUE(server.callsTo(kProductPath + "CreateProduct").empty());
      for (auto* o : ModalOverlay::openOverlays()) o->dismiss();
      ASSERT_TRUE(waitUntil([&] { return overlayContent<ProductFormPage>("ProductFormDialog") == nullptr; }));
    }
  }
}

TEST_F(CatalogPagesTest, APackKeepsAnUnreadableComponentAndFollowsComponentCosts) {
  auto cheese = productRow("q", "Queso", 3000);
  cheese.costCents = qint64(100000);
  auto bread = productRow("b", "Pan", 1000);
  bread.costCents = qint64(50000);
  auto pack = productRow("k", "Pack once", 5000);
  pack.isPack = true;
  putProducts({cheese, bread, pack});
  putPack("k", {{"q", 1.0}, {"gone", 2.0}});
  server.fail(kProductPath + "GetProduct", grpc::NOT_FOUND, "");
  const ProductEntity stored = await(scope.read(productRepositoryProvider)->getProduct("k"));
  ASSERT_EQ(stored.packItems.size(), 2);
  auto* host = windows.host(nullptr, 900, 800);
  auto* form = new ProductFormPage(scope, stored, true);
  windows.host(form, 700, 900);
  Q_UNUSED(host);
  ASSERT_TRUE(waitUntil([&] { return form->packRows().size() == 2; }));
  for (const auto& row : form->packRows()) {
    EXPECT_EQ(row.available, row.product.id == "q") << row.product.id.toStdString();
    if (!row.available) {
      EXPECT_EQ(row.product.name, "Producto no disponible");
      EXPECT_DOUBLE_EQ(row.quantity, 2.0);
    }
  }
  ASSERT_NE(form->packSection()->rowCard(1), nullptr);
  auto collected = form->collect();
  ASSERT_TRUE(collected);
  EXPECT_EQ(collected->packItems, stored.packItems);

  // A new pack: the cost follows the components until it is typed by hand.
  auto* fresh = new ProductFormPage(scope, std::nullopt, true);
  windows.host(fresh, 700, 900);
  fresh->setPack(true);
  fresh->nameField()->setText("Pack nuevo");
  fresh->skuField()->setText("PN");
  fresh->priceField()->setText("2000");
  fresh->submitButton()->click();
  EXPECT_TRUE(server.callsTo(kProductPath + "CreateProduct").empty());
  EXPECT_TRUE(fresh->packSection()->errorLabel()->isVisibleTo(fresh));
  ProductEntity q = stored;
  q.id = "q";
  q.isPack = false;
  q.costCents = 100000;
  ProductEntity b = q;
  b.id = "b";
  b.costCents = 50000;
  fresh->setPackRows({PackRow{q, 1, true}, PackRow{b, 1, true}});
  EXPECT_EQ(fresh->costField()->text(), "1.500");
  fresh->setPackRows({});
  EXPECT_EQ(fresh->costField()->text(), "");
  QTest::keyClicks(fresh->costField(), "900");
  fresh->setPackRows({PackRow{q, 1, true}});
  EXPECT_EQ(fresh->costField()->text(), "900");
  // An exempt product cannot join a taxed pack.
  ProductEntity exempt = b;
  exempt.id = "x";
  exempt.isTaxExempt = true;
  PackComponentsSection section([&](const QSet<QString>& excluded, auto done) {
    EXPECT_TRUE(excluded.contains("q"));
    done(exempt);
  }, [&](const QList<PackRow>&) { ADD_FAILURE() << "an exempt product joined a taxed pack"; });
  section.setRows({PackRow{q, 1, true}});
  section.add();
}

// A weighed component's quantity is read as every quantity field reads it; what cannot
// be read keeps the last quantity and shows the field's message instead of passing as 0.
// Components whose price and cost have cents: the pack's "por separado" is the sum of
// what its rows read ($2.545 c/u twice: $5.090, not the $5.091 of the cents), and a cost
// the form filled from them and nobody touched saves the components' stored costs as
// they are ($1.620,75 twice: 324150 cents, shown $3.241), not the pesos of a rounding.
TEST_F(CatalogPagesTest, APacksFiguresAreWhatItsRowsShowAndAnUntouchedCostSavesTheStoredSum) {
  ProductEntity juice;
  juice.id = "j";
  juice.orgId = "org-1";
  juice.name = "Jugo";
  juice.sku = "JUGO";
  juice.unitPriceCents = 254550;
  juice.costCents = 162075;
  auto* fresh = new ProductFormPage(scope, std::nullopt, true);
  windows.host(fresh, 700, 900);
  fresh->setPack(true);
  fresh->nameField()->setText("Pack jugos");
  fresh->skuField()->setText("PJ");
  fresh->setPackRows({PackRow{juice, 2, true}});
  auto* sub = fresh->packSection()->findChild<QLabel*>("PackRowSub");
  ASSERT_TRUE(sub);
  EXPECT_TRUE(sub->text().contains("$2.545 c/u")) << sub->text().toStdString();
  auto* note = fresh->findChild<PackCompositionNote*>();
  ASSERT_TRUE(note);
  EXPECT_EQ(note->text(), "Por separado suman $5.090");
  fresh->priceField()->setText("5000");
  EXPECT_EQ(note->text(), "Ahorro $90 (1,8%)  ·  por separado $5.090");
  EXPECT_EQ(fresh->costField()->text(), "3.241");
  auto collected = fresh->collect();
  ASSERT_TRUE(collected);
  EXPECT_EQ(collected->costCents, 324150);
  // A cost typed by hand is the typed pesos.
  fresh->costField()->setText("3.300");
  collected = fresh->collect();
  ASSERT_TRUE(collected);
  EXPECT_EQ(collected->costCents, 330000);
}

TEST_F(CatalogPagesTest, AWeighedComponentsQuantityReadsChileanNumbersAndRefusesTheRest) {
  ProductEntity cheese;
  cheese.id = "q";
  cheese.name = "Queso";
  cheese.saleType = "weight";
  cheese.priceUnit = "kg";
  QList<PackRow> reported;
  auto* section = new PackComponentsSection([](const QSet<QString>&, auto) {},
                                            [&](const QList<PackRow>& rows) { reported = rows; });
  windows.host(section, 600, 300);
  section->setRows({PackRow{cheese, 0.5, true}});
  auto* field = section->rowCard(0)->findChild<QLineEdit*>("PackQuantityField");
  auto* error = section->rowCard(0)->findChild<QLabel*>("PackQuantityError");
  ASSERT_TRUE(field && error);
  EXPECT_EQ(field->text(), "0,5");
  const struct {
    const char* typed;
    std::optional<double> quantity;  // none: refused, the row keeps 0.5
  } cases[] = {{"10", 10.0},           {"12,5", 12.5},           {"1.000", 1.0},
               {"1.250", 1.25},        {"1.000,5", 1000.5},      {"0", std::nullopt},
               {"-1", std::nullopt},   {"abc", std::nullopt},    {"1e3", std::nullopt},
               {"0,0001", std::nullopt}, {"1234567890123456789", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(parseQuantity(QString::fromLatin1(c.typed)), c.quantity);
    reported.clear();
    section->setRows({PackRow{cheese, 0.5, true}});
    // Typed as a person would, then as a paste that passes the keystroke filter.
    field->clear();
    QTest::keyClicks(field, c.typed);
    field->setText(QString::fromLatin1(c.typed));
    if (c.quantity) {
      ASSERT_FALSE(reported.isEmpty());
      EXPECT_DOUBLE_EQ(reported[0].quantity, *c.quantity);
      EXPECT_TRUE(error->isHidden());
    } else {
      for (const auto& row : reported) EXPECT_GT(row.quantity, 0);  // keystrokes before the refusal
      EXPECT_DOUBLE_EQ(section->rows()[0].quantity, 0.5);
      EXPECT_FALSE(error->isHidden());
      EXPECT_EQ(error->text(), "Cantidad inválida");
    }
  }
}

// A pack the user may only look at shows its lines without −, +, ✕ or "Agregar"; the
// same pack editable shows them all.
TEST_F(CatalogPagesTest, AReadOnlyPackShowsItsLinesWithoutTheirControls) {
  ProductEntity bread;
  bread.id = "b";
  bread.name = "Pan";
  ProductEntity cheese;
  cheese.id = "q";
  cheese.name = "Queso";
  cheese.saleType = "weight";
  cheese.priceUnit = "kg";
  auto* section = new PackComponentsSection([](const QSet<QString>&, auto) {}, [](const QList<PackRow>&) {});
  windows.host(section, 600, 300);
  section->setRows({PackRow{bread, 2, true}, PackRow{cheese, 0.5, true}});
  const auto shown = [&](const char* name) {
    int count = 0;
    for (QWidget* w : section->findChildren<QWidget*>(QString::fromLatin1(name))) count += w->isVisibleTo(section) ? 1 : 0;
    return count;
  };
  for (const bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly ? "read only" : "editable");
    section->setReadOnly(readOnly);
    flushEvents();
    EXPECT_EQ(shown("PackMinus"), readOnly ? 0 : 1);
    EXPECT_EQ(shown("PackPlus"), readOnly ? 0 : 1);
    EXPECT_EQ(shown("PackRemove"), readOnly ? 0 : 2);
    EXPECT_EQ(section->addButton()->isVisibleTo(section), !readOnly);
    EXPECT_EQ(shown("PackQuantity"), 1) << "the quantity still shows";
    auto* field = section->rowCard(1)->findChild<QLineEdit*>("PackQuantityField");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->isReadOnly(), readOnly);
  }
}

// The picker over thousands of categories builds a page of rows, whatever is typed: its
// search runs over the categories read, so a key costs a page of rows (2,002 categories
// took 3.2 s to open and 6.0 s a key with a row per category). Names are the server's
// plain text on one cut line: markup reads as typed and a long name keeps to the sheet.
TEST_F(CatalogPagesTest, CategoryPickerOverThousandsBuildsAPageAndSearchesTheListRead) {
  QList<category::CategoryItem> items;
  for (int i = 0; i < 2000; ++i) items << categoryItem("c" + std::to_string(i), "Categoría " + std::to_string(i));
  items << categoryItem("markup", "<b>Oferta</b>") << categoryItem("long", std::string(300, 'W'));
  replyCategories(items);
  auto* host = windows.host(nullptr, 900, 700);
  showCategoryPicker(scope, host, [](std::optional<CategoryPickerResult>) {});
  auto* picker = overlayContent<CategoryPickerBody>("CategoryPickerSheet");
  ASSERT_NE(picker, nullptr);
  ASSERT_TRUE(waitUntil([&] { return picker->body()->currentIndex() == 2; }));
  picker->list()->finishBuilding();
  EXPECT_EQ(picker->list()->rowCount(), 2002);
  EXPECT_LE(picker->list()->builtRows(), PagedRowList::kPageSize);

  // Each key: every match counted, a page of them built; a match far down the list is
  // found by the search, not among rows already built.
  QTest::keyClicks(picker->searchField(), "1");
  flushEvents();
  picker->list()->finishBuilding();
  int withOne = 0;
  for (int i = 0; i < 2000; ++i) withOne += QString::number(i).contains(QLatin1Char('1')) ? 1 : 0;
  EXPECT_EQ(picker->list()->rowCount(), withOne);
  EXPECT_LE(picker->list()->builtRows(), PagedRowList::kPageSize);
  QTest::keyClicks(picker->searchField(), "999");
  flushEvents();
  picker->list()->finishBuilding();
  EXPECT_EQ(picker->list()->rowCount(), 1);
  EXPECT_NE(categoryRow(picker->list(), "CategoryPickerRow", "c1999"), nullptr);

  picker->searchField()->clear();
  QTest::keyClicks(picker->searchField(), "oferta");
  flushEvents();
  picker->list()->finishBuilding();
  QWidget* offer = categoryRow(picker->list(), "CategoryPickerRow", "markup");
  ASSERT_NE(offer, nullptr);
  auto* offerName = offer->findChild<QLabel*>("CategoryName");
  EXPECT_EQ(offerName->text(), "<b>Oferta</b>");
  EXPECT_EQ(offerName->textFormat(), Qt::PlainText);
  EXPECT_TRUE(isServerLabel(offerName));

  picker->searchField()->clear();
  QTest::keyClicks(picker->searchField(), "wwww");
  flushEvents();
  picker->list()->finishBuilding();
  flushEvents();
  QWidget* wide = categoryRow(picker->list(), "CategoryPickerRow", "long");
  ASSERT_NE(wide, nullptr);
  EXPECT_LE(picker->minimumSizeHint().width(), 640);
  EXPECT_LE(wide->width(), picker->width());
  EXPECT_TRUE(wide->findChild<QLabel*>("CategoryName")->text().endsWith(QChar(0x2026)));
}

TEST_F(CatalogPagesTest, DismissingTheCategoryPickerLeavesTheProductWithoutCategory) {
  replyCategories({categoryItem("c1", "Bebidas")});
  ProductEntity p;
  p.id = "p1";
  p.name = "Agua";
  p.sku = "A1";
  p.unitPriceCents = 100000;
  p.categoryId = "c1";
  auto* form = new ProductFormPage(scope, p, false);
  windows.host(form, 700, 900);
  ASSERT_TRUE(waitUntil([&] { return form->categoryField()->valueText() == "Bebidas"; }));
  form->openCategoryPicker();
  for (auto* o : ModalOverlay::openOverlays()) o->dismiss();
  ASSERT_TRUE(waitUntil([&] { return !form->categoryId().has_value(); }));
  EXPECT_EQ(form->categoryField()->valueText(), "");
  EXPECT_FALSE(form->collect()->categoryId.has_value());
}

// The services list holds the rows read so far, never the whole table: the first page
// is shown with the next behind "Cargar más", and reaching the last page read reads the
// next rows, which join the list without rebuilding the rows on screen.
TEST_F(CatalogPagesTest, ServicesListReadsItsRowsAPageAhead) {
  const int many = ServiceListNotifier::kFirstRows + 30;
  QList<db::ServicesCompanion> rows;
  for (int i = 0; i < many; ++i)
    rows << serviceRow(QStringLiteral("s%1").arg(i, 3, 10, QLatin1Char('0')),
                       QStringLiteral("Servicio %1").arg(i, 3, 10, QLatin1Char('0')));
  putServices(rows);
  auto* page = new ServicesPage(scope, *router);
  windows.host(page, 1280, 800);
  ASSERT_TRUE(waitUntil([&] { return page->body()->shown() == ListStateView::Shown::loaded; }));
  page->list()->finishBuilding();
  flushEvents();
  EXPECT_EQ(page->totalLine()->text(), QStringLiteral("%1 servicios").arg(many));
  EXPECT_EQ(page->list()->rowCount(), ServiceListNotifier::kFirstRows) << "the rows read, not every service";
  EXPECT_EQ(page->list()->builtRows(), PagedRowList::kPageSize);
  QPointer<QWidget> firstCard = page->list()->findChildren<QWidget*>("ServiceCard").value(0);
  {
    // "Cargar más" follows the last row at the rows' own spacing; the floating button's
    // room comes after it (it once sat 88 px below the last row).
    QPushButton* more = page->list()->moreButton();
    ASSERT_TRUE(more->isVisible());
    int lastBottom = 0;
    for (QWidget* card : page->list()->findChildren<QWidget*>("ServiceCard"))
      lastBottom = std::max(lastBottom, card->mapTo(more->parentWidget(), QPoint(0, card->height())).y());
    EXPECT_LE(more->y() - lastBottom, 16);
    EXPECT_GE(more->parentWidget()->height() - (more->y() + more->height()), 88) << "room for the floating button";
  }

  page->list()->moreButton()->click();  // the second page, already read; the rest is read behind it
  ASSERT_TRUE(waitUntil([&] { return page->list()->rowCount() == many; }));
  page->list()->finishBuilding();
  flushEvents();
  EXPECT_EQ(page->list()->builtRows(), 2 * PagedRowList::kPageSize);
  EXPECT_TRUE(firstCard) << "the rows on screen stay";
  page->list()->moreButton()->click();
  page->list()->finishBuilding();
  flushEvents();
  EXPECT_EQ(page->list()->builtRows(), many);
  EXPECT_FALSE(page->list()->moreButton()->isVisible());
  QStringList last;
  for (auto* l : page->list()->findChildren<QLabel*>("ServiceName")) last << l->text();
  EXPECT_TRUE(last.contains(QStringLiteral("Servicio %1").arg(many - 1))) << "the last service is reached";
}

TEST_F(CatalogPagesTest, ServicesListSearchesAndTheFormSendsItsPrice) {
  auto wash = serviceRow("s1", "Lavado de auto");
  wash.pricingMode = QStringLiteral("hourly");
  wash.unitPriceCents = qint64(1500000);
  wash.categoryId = QStringLiteral("c1");
  wash.categoryPath = QStringLiteral("Autos / Lavado");
  putServices({wash, serviceRow("s2", "Corte de pelo")});
  auto* page = new ServicesPage(scope, *router);
  windows.host(page, 1280, 800);
  ASSERT_TRUE(waitUntil([&] { return page->body()->shown() == ListStateView::Shown::loaded; }));
  flushEvents();
  EXPECT_EQ(page->totalLine()->text(), "2 servicios");
  QStringList prices;
  for (auto* l : page->list()->findChildren<QLabel*>("ServicePrice")) prices << l->text();
  EXPECT_TRUE(prices.contains("$15.000 / hora  ·  Autos / Lavado")) << prices.join('|').toStdString();
  // The products-only organisation sees the notice; without the settings writer the change fails.
  EXPECT_TRUE(page->notice()->isVisibleTo(page));
  page->sellBothButton()->click();
  ASSERT_TRUE(waitUntil([&] { return page->sellBothButton()->isEnabled(); }));
  EXPECT_TRUE(page->notice()->isVisibleTo(page));

  page->searchField()->setFocus();
  QTest::keyClicks(page->searchField(), "zzz");
  ASSERT_TRUE(waitUntil([&] { return page->body()->shown() == ListStateView::Shown::empty; }));
  EXPECT_EQ(page->body()->emptyLabel()->text(), "Sin resultados para esta búsqueda.");
  page->body()->emptyAction()->click();
  ASSERT_TRUE(waitUntil([&] { return page->body()->shown() == ListStateView::Shown::loaded; }));

  // A new service set to hourly and back to fixed sends no minimum hours.
  page->openForm(std::nullopt);
  auto* form = overlayContent<ServiceFormPage>("ServiceFormDialog");
  ASSERT_NE(form, nullptr);
  form->nameField()->insert("Asesoría");
  form->setPricingMode("hourly");
  QTest::keyClicks(form->minHoursField(), "2");
  form->setPricingMode("fixed");
  QTest::keyClicks(form->priceField(), "11900");
  servicecatalog::ServiceResponse saved;
  saved.mutable_service()->set_id("s3");
  saved.mutable_service()->set_name("Asesoría");
  saved.mutable_service()->set_org_id("o1");
  saved.mutable_service()->set_active(true);
  server.reply(kServicePath + "CreateService", saved);
  form->submitButton()->click();
  ASSERT_TRUE(waitUntil([&] { return overlayContent<ServiceFormPage>("ServiceFormDialog") == nullptr; }));
  const auto sent = server.callsTo(kServicePath + "CreateService").at(0).request<servicecatalog::CreateServiceRequest>();
  EXPECT_EQ(sent.pricing_mode(), "fixed");
  EXPECT_EQ(sent.min_duration_hours(), 0);
  EXPECT_EQ(sent.unit_price_cents(), 1190000);
  EXPECT_EQ(sent.net_price_cents(), 1000000);

  // An hourly minimum typed with the Chilean comma reaches the server; one that cannot be
  // read is refused with its message instead of being dropped.
  page->openForm(std::nullopt);
  form = overlayContent<ServiceFormPage>("ServiceFormDialog");
  ASSERT_NE(form, nullptr);
  form->nameField()->insert("Cancha");
  form->setPricingMode("hourly");
  QTest::keyClicks(form->minHoursField(), "1,5,0");
  // More digits than an amount can hold stay as typed, with the field's message.
  form->priceField()->setFocus();
  QTest::keyClicks(form->priceField(), "12345678901234567890");
  EXPECT_EQ(form->priceField()->text(), "12.345.678.901.234.567.890");
  bool tooLong = false;
  for (auto* label : form->findChildren<QLabel*>())
    tooLong = tooLong || (label->text() == QStringLiteral("El monto admite hasta 15 dígitos") && label->isVisibleTo(form));
  EXPECT_TRUE(tooLong);
  form->submitButton()->click();
  flushEvents();
  bool refused = false;
  for (auto* label : form->findChildren<QLabel*>())
    refused = refused || (label->text() == QStringLiteral("Valor inválido") && label->isVisibleTo(form));
  EXPECT_TRUE(refused);
  EXPECT_EQ(server.callsTo(kServicePath + "CreateService").size(), 1u);
  form->minHoursField()->clear();
  QTest::keyClicks(form->minHoursField(), "1,5");
  form->priceField()->clear();
  QTest::keyClicks(form->priceField(), "10000");
  form->submitButton()->click();
  ASSERT_TRUE(waitUntil([&] { return overlayContent<ServiceFormPage>("ServiceFormDialog") == nullptr; }));
  const auto hourly =
      server.callsTo(kServicePath + "CreateService").at(1).request<servicecatalog::CreateServiceRequest>();
  EXPECT_EQ(hourly.pricing_mode(), "hourly");
  EXPECT_DOUBLE_EQ(hourly.min_duration_hours(), 1.5);
  EXPECT_EQ(hourly.unit_price_cents(), 1000000);
}

// A stored price and cost with cents: each field shows the figure the lists show
// ($890 for 89050 cents), a form saved untouched sends the stored cents back (the net
// too), the same figure typed again is still the stored amount, a new figure is sent
// as typed, and a refused one sends nothing. The old form saved 89000 for an untouched
// 89050.
TEST_F(CatalogPagesTest, StoredAmountsWithCentsShowTheListFigureAndComeBackUntouched) {
  struct Case {
    const char* label;
    const char* price;  // nullptr: left as seeded
    const char* cost;
    qint64 sentPrice;  // -1: nothing sent
    qint64 sentNet;
    qint64 sentCost;
  };
  const Case cases[] = {
      {"untouched", nullptr, nullptr, 89050, 74832, 33350},
      {"the same figures typed again", "890", "333", 89050, 74832, 33350},
      {"a new price", "900", nullptr, 90000, 75600, 33350},
      {"a new cost", nullptr, "340", 89050, 74832, 34000},
      {"a refused price", "-1", nullptr, -1, 0, 0},
      {"a refused cost", nullptr, "1,5", -1, 0, 0},
  };
  ProductEntity stored;
  stored.id = "p1";
  stored.orgId = "o1";
  stored.name = "Queso";
  stored.sku = "Q-1";
  stored.unitPriceCents = 89050;
  stored.netPriceCents = 74832;
  stored.costCents = 33350;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const size_t before = server.callsTo(kProductPath + "UpdateProduct").size();
    product::ProductResponse saved;
    *saved.mutable_product() = productItem("p1", "Queso");
    server.reply(kProductPath + "UpdateProduct", saved);
    auto* form = new ProductFormPage(scope, stored, false);
    windows.host(form, 700, 900);
    EXPECT_EQ("$" + form->priceField()->text(), formatCLP(stored.unitPriceCents));
    EXPECT_EQ(form->priceField()->text(), "890");
    EXPECT_EQ(form->costField()->text(), "333");
    for (const auto& [edit, text] : {std::pair{form->priceField(), c.price}, std::pair{form->costField(), c.cost}}) {
      if (!text) continue;
      edit->setFocus();
      edit->selectAll();
      QTest::keyClick(edit, Qt::Key_Backspace);
      QTest::keyClicks(edit, text);
    }
    form->submitButton()->click();
    if (c.sentPrice < 0) {
      flushEvents();
      EXPECT_EQ(server.callsTo(kProductPath + "UpdateProduct").size(), before);
    } else {
      ASSERT_TRUE(waitUntil([&] { return server.callsTo(kProductPath + "UpdateProduct").size() > before; }));
      const auto sent =
          server.callsTo(kProductPath + "UpdateProduct").back().request<product::UpdateProductRequest>();
      EXPECT_EQ(sent.unit_price_cents(), c.sentPrice);
      EXPECT_EQ(sent.net_price_cents(), c.sentNet);
      EXPECT_EQ(sent.cost_cents(), c.sentCost);
    }
    flushEvents();
    delete form;
    flushEvents();
  }
}

// The same for a service's price.
TEST_F(CatalogPagesTest, AServicesPriceWithCentsComesBackUntouched) {
  struct Case {
    const char* label;
    const char* price;
    qint64 sentPrice;  // -1: nothing sent
    qint64 sentNet;
  };
  const Case cases[] = {
      {"untouched", nullptr, 1190050, 1000042},
      {"the same figure typed again", "11.900", 1190050, 1000042},
      {"a new price", "12.000", 1200000, 1008400},
      {"a refused price", "1e9", -1, 0},
  };
  ServiceEntity stored;
  stored.id = "s1";
  stored.orgId = "o1";
  stored.name = "Lavado";
  stored.pricingMode = "fixed";
  stored.unitPriceCents = 1190050;
  stored.netPriceCents = 1000042;
  stored.active = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const size_t before = server.callsTo(kServicePath + "UpdateService").size();
    servicecatalog::ServiceResponse saved;
    saved.mutable_service()->set_id("s1");
    saved.mutable_service()->set_name("Lavado");
    saved.mutable_service()->set_org_id("o1");
    saved.mutable_service()->set_active(true);
    server.reply(kServicePath + "UpdateService", saved);
    auto* form = new ServiceFormPage(scope, stored);
    windows.host(form, 700, 900);
    EXPECT_EQ("$" + form->priceField()->text(), formatCLP(stored.unitPriceCents));
    if (c.price) {
      form->priceField()->setFocus();
      form->priceField()->selectAll();
      QTest::keyClick(form->priceField(), Qt::Key_Backspace);
      QTest::keyClicks(form->priceField(), c.price);
    }
    form->submitButton()->click();
    if (c.sentPrice < 0) {
      flushEvents();
      EXPECT_EQ(server.callsTo(kServicePath + "UpdateService").size(), before);
    } else {
      ASSERT_TRUE(waitUntil([&] { return server.callsTo(kServicePath + "UpdateService").size() > before; }));
      const auto sent =
          server.callsTo(kServicePath + "UpdateService").back().request<servicecatalog::UpdateServiceRequest>();
      EXPECT_EQ(sent.unit_price_cents(), c.sentPrice);
      EXPECT_EQ(sent.net_price_cents(), c.sentNet);
    }
    flushEvents();
    delete form;
    flushEvents();
  }
}

TEST_F(CatalogPagesTest, TheFormsPictureIsUploadedAndSavedWithTheProduct) {
  PictureServices pictures;
  usePictureServices(pictures);
  if (HasFatalFailure()) return;
  auto& http = pictures.http;
  const QString picked = pictures.file;
  std::optional<QString>& next = pictures.pickedFile;
  bool& pickerFails = pictures.pickerFails;
  auto* page = openPage();
  page->openNewProduct();
  auto* form = overlayContent<ProductFormPage>("ProductFormDialog");
  ASSERT_NE(form, nullptr);
  auto* area = form->imageArea();
  auto* box = area->findChild<QWidget*>("ProductImageBox");
  EXPECT_EQ(area->shown(), ProductImageArea::Shown::placeholder);
  EXPECT_FALSE(area->removeButton()->isVisibleTo(area));

  // A cancelled pick does nothing; a picker that cannot open and a refused upload say why.
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_FALSE(area->uploading());
  pickerFails = true;
  QTest::mouseClick(box, Qt::LeftButton);
  ASSERT_NE(SnackBar::current(area), nullptr);
  EXPECT_EQ(SnackBar::current(area)->text(), "No se pudo abrir el selector de imágenes: sin pantalla");
  pickerFails = false;
  next = picked;
  http.set("/upload", {500, "caído"});
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_TRUE(area->uploading());
  EXPECT_FALSE(box->isEnabled());
  ASSERT_TRUE(waitUntil([&] { return !area->uploading(); }));
  EXPECT_EQ(SnackBar::current(area)->text(), "Error al subir imagen: Upload failed (500): caído");
  EXPECT_FALSE(area->path());

  http.set("/upload", {200, R"({"path":"product_images/queso.png"})"});
  QTest::mouseClick(box, Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return area->shown() == ProductImageArea::Shown::picture; }));
  EXPECT_EQ(area->path(), "product_images/queso.png");
  EXPECT_TRUE(area->changeButton()->isVisibleTo(area));
  area->removeButton()->click();
  EXPECT_FALSE(area->path());
  EXPECT_EQ(area->shown(), ProductImageArea::Shown::placeholder);
  area->changeButton()->click();  // hidden, but the same pick
  ASSERT_TRUE(waitUntil([&] { return area->path().has_value() && !area->uploading(); }));

  form->nameField()->setText("Queso");
  form->skuField()->setText("QS");
  form->priceField()->setText("1000");
  product::ProductResponse saved;
  *saved.mutable_product() = productItem("n1", "Queso");
  server.reply(kProductPath + "CreateProduct", saved);
  form->submitButton()->click();
  ASSERT_TRUE(waitUntil([&] { return !server.callsTo(kProductPath + "CreateProduct").empty(); }));
  EXPECT_EQ(server.callsTo(kProductPath + "CreateProduct").at(0).request<product::CreateProductRequest>().image_path(),
            "product_images/queso.png");
}

// "Nueva marca" takes a picture as the product form does, into "brand_images": picked,
// uploaded, shown in its tile, forgotten by "Quitar imagen", and sent with the new brand.
// While it uploads nothing saves. The picker's rows show each brand's picture, or a tag
// sign without one.
TEST_F(CatalogPagesTest, ANewBrandTakesAPictureAndThePickerShowsIt) {
  PictureServices pictures;
  usePictureServices(pictures);
  if (HasFatalFailure()) return;
  auto& http = pictures.http;
  QFile png(pictures.file);
  ASSERT_TRUE(png.open(QIODevice::ReadOnly));
  const QByteArray pngBytes = png.readAll();
  http.set("/image/brand_images/colun.png", {200, pngBytes});
  http.set("/image/brand_images/queso.png", {200, pngBytes});
  auto colun = brandRow("b1", "Colún");
  colun.imagePath = QStringLiteral("brand_images/colun.png");
  putBrands({colun, brandRow("b2", "Colombina")});
  auto* host = new QWidget;
  windows.host(host, 900, 700);
  std::optional<std::optional<BrandPickerResult>> chosen;
  showBrandPicker(scope, host, [&](std::optional<BrandPickerResult> r) { chosen = r; });
  auto* picker = overlayContent<BrandPickerBody>("BrandPickerSheet");
  ASSERT_NE(picker, nullptr);
  auto rowOf = [&](const QString& id) -> QWidget* {
    for (auto* r : picker->list()->findChildren<QWidget*>("BrandRow"))
      if (r->property("brandId").toString() == id) return r;
    return nullptr;
  };
  ASSERT_TRUE(waitUntil([&] { return rowOf("b1") && rowOf("b2"); }));
  auto* withPicture = qobject_cast<ProductImage*>(rowOf("b1")->findChild<QWidget*>("BrandThumbnail"));
  ASSERT_NE(withPicture, nullptr);
  EXPECT_EQ(withPicture->size(), QSize(44, 44));
  ASSERT_TRUE(waitUntil([&] { return withPicture->shown() == ProductImage::Shown::picture; }));
  auto* sign = rowOf("b2")->findChild<QWidget*>("BrandThumbnail");
  ASSERT_NE(sign, nullptr);
  EXPECT_EQ(qobject_cast<ProductImage*>(sign), nullptr) << "no picture: the tag sign";
  EXPECT_EQ(sign->size(), QSize(44, 44));
  for (auto* label : picker->list()->findChildren<QLabel*>("BrandRowText")) EXPECT_FALSE(label->text().contains(QStringLiteral("🏷")));

  QTest::keyClicks(picker->searchField(), "Soprole");
  picker->startCreate();
  auto* form = overlayContent<BrandCreateForm>("BrandCreateSheet");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->nameField()->text(), "Soprole");
  EXPECT_FALSE(form->removeImageButton()->isVisibleTo(form));
  EXPECT_EQ(form->imageTile()->size(), QSize(88, 88));

  // The upload, held: neither the tile nor "Guardar" nor Return acts meanwhile.
  pictures.pickedFile = pictures.file;
  http.set("/upload", {200, R"({"path":"brand_images/queso.png"})", /*held=*/true});
  QTest::mouseClick(form->imageTile(), Qt::LeftButton);
  ASSERT_TRUE(form->uploading());
  EXPECT_EQ(pictures.picks, 1);
  QTest::mouseClick(form->imageTile(), Qt::LeftButton);
  EXPECT_EQ(pictures.picks, 1) << "no second pick while uploading";
  EXPECT_FALSE(form->saveButton()->isEnabled());
  QTest::keyClick(form->nameField(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return http.heldCount() == 1; }));
  EXPECT_TRUE(server.callsTo(kBrandPath + "CreateBrand").empty());
  EXPECT_EQ(http.requests().last().headers.value("x-folder"), "brand_images");
  http.release("/upload");
  ASSERT_TRUE(waitUntil([&] { return !form->uploading(); }));
  EXPECT_EQ(form->imagePath(), "brand_images/queso.png");
  auto* tileImage = qobject_cast<ProductImage*>(form->imageTile()->findChild<QWidget*>("BrandImage"));
  ASSERT_NE(tileImage, nullptr);
  ASSERT_TRUE(waitUntil([&] { return tileImage->shown() == ProductImage::Shown::picture; }));
  EXPECT_TRUE(form->removeImageButton()->isVisibleTo(form));

  // "Quitar imagen" forgets it; picked again, it goes with the brand.
  QTest::mouseClick(form->removeImageButton(), Qt::LeftButton);
  EXPECT_FALSE(form->imagePath());
  EXPECT_FALSE(form->removeImageButton()->isVisibleTo(form));
  EXPECT_EQ(qobject_cast<ProductImage*>(form->imageTile()->findChild<QWidget*>("BrandImage")), nullptr);
  http.set("/upload", {200, R"({"path":"brand_images/queso.png"})"});
  QTest::keyClick(form->imageTile(), Qt::Key_Space);
  ASSERT_TRUE(waitUntil([&] { return form->imagePath().has_value() && !form->uploading(); }));
  brand::BrandResponse created;
  auto* b = created.mutable_brand();
  b->set_id("b7");
  b->set_org_id("o1");
  b->set_name("Soprole");
  b->set_image_path("brand_images/queso.png");
  b->set_active(true);
  server.reply(kBrandPath + "CreateBrand", created);
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return chosen.has_value(); }));
  const auto request = server.callsTo(kBrandPath + "CreateBrand").at(0).request<brand::CreateBrandRequest>();
  EXPECT_EQ(request.name(), "Soprole");
  EXPECT_EQ(request.image_path(), "brand_images/queso.png");
  ASSERT_TRUE(chosen->has_value() && (*chosen)->brand);
  EXPECT_EQ((*chosen)->brand->id, "b7");
  EXPECT_EQ(queryOne("SELECT image_path FROM brands WHERE id = 'b7'"), "brand_images/queso.png");
}

// A window made shorter while a field low in the form has the keyboard scrolls the form
// so that field stays in sight.
TEST_F(CatalogPagesTest, AShorterWindowKeepsTheFieldWithTheKeyboardInSight) {
  auto* page = openPage(1440, 900);
  page->openNewProduct();
  ProductFormPage* form = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (form = overlayContent<ProductFormPage>("ProductFormDialog")) != nullptr; }));
  form->window()->activateWindow();
  ASSERT_TRUE(waitUntil([&] { return form->window()->isActiveWindow(); }));
  form->costField()->setFocus();
  flushEvents();
  page->window()->resize(1024, 520);
  flushEvents();
  auto* scroll = form->findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  ASSERT_EQ(form->window()->focusWidget(), form->costField());
  const QRect shown = scroll->viewport()->rect();
  const QRect field(form->costField()->mapTo(scroll->viewport(), QPoint(0, 0)), form->costField()->size());
  EXPECT_TRUE(shown.contains(field)) << "field at " << field.y() << ".." << field.bottom() << " of "
                                     << shown.height();
}

// "Nuevo producto" pressed on the list, a name typed where the keyboard landed, then
// Escape: the form asks before dropping what was typed, and the question's safe answer
// keeps the form with the name.
TEST_F(CatalogPagesTest, EscapeOnANewProductWithTypedTextAsks) {
  auto* page = openPage(1024, 700);
  QAbstractButton* create = nullptr;
  for (QAbstractButton* b : page->findChildren<QAbstractButton*>())
    if (b->isVisible() && (b->text() == "Nuevo producto" || b->toolTip() == "Nuevo producto")) create = b;
  ASSERT_NE(create, nullptr);
  QTest::mouseClick(create, Qt::LeftButton);
  ProductFormPage* form = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (form = overlayContent<ProductFormPage>("ProductFormDialog")) != nullptr; }));
  QPointer<ModalOverlay> dialog = qobject_cast<ModalOverlay*>(form->window());
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() && form->isAncestorOf(QApplication::focusWidget()); }));
  auto* name = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(name, nullptr) << "the form opened with the keyboard off its first field";
  QTest::keyClicks(name, QStringLiteral("Queso mantecoso"));
  QTest::keyClick(name, Qt::Key_Escape);
  flushEvents();
  ASSERT_TRUE(dialog && dialog->isVisible()) << "Escape dropped what was typed without asking";
  ModalOverlay* question = discardQuestion(dialog);
  ASSERT_NE(question, nullptr);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // "Cancelar", the default
  ASSERT_TRUE(waitUntil([&] { return dialog && discardQuestion(dialog) == nullptr; }));
  ASSERT_TRUE(dialog && dialog->isVisible());
  EXPECT_EQ(name->text(), QStringLiteral("Queso mantecoso"));
}

TEST_F(CatalogPagesTest, TheFormsPictureTakesTheKeyboardInItsPlace) {
  PictureServices pictures;
  usePictureServices(pictures);
  if (HasFatalFailure()) return;
  auto* form = openNewProductDialog();
  ASSERT_NE(form, nullptr);
  QWidget* window = form->window();
  auto* area = form->imageArea();
  auto* box = area->findChild<QWidget*>("ProductImageBox");
  ASSERT_EQ(window->focusWidget(), form->nameField());
  EXPECT_EQ(tabRound(window).mid(0, 2), (QList<QWidget*>{box, form->skuField()})) << "the picture comes after the name";

  // A ring shows where the keyboard is, in either theme: the area's edge takes the
  // accent colour while it has the keyboard and loses it when the keyboard moves on.
  window->activateWindow();
  ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));
  for (const bool dark : {false, true}) {
    applyAppTheme(dark ? AppTheme::dark() : AppTheme::light());
    const QColor accent = AppTheme::of(box).colors.accent;
    box->setFocus();
    const QImage focused = box->grab().toImage();
    form->nameField()->setFocus();
    const QImage unfocused = box->grab().toImage();
    const qreal dpr = focused.devicePixelRatio();
    const int w = box->width(), h = box->height();
    for (const QPoint edge : {QPoint(w / 2, 1), QPoint(1, h / 2), QPoint(w / 2, h - 2), QPoint(w - 2, h / 2)}) {
      const QPoint px(qRound(edge.x() * dpr), qRound(edge.y() * dpr));
      const QColor ring = focused.pixelColor(px);
      EXPECT_LT(std::abs(ring.red() - accent.red()) + std::abs(ring.green() - accent.green()) +
                    std::abs(ring.blue() - accent.blue()),
                60)
          << (dark ? "dark " : "light ") << edge.x() << "," << edge.y() << " is " << ring.name().toStdString();
      EXPECT_NE(unfocused.pixelColor(px), ring) << (dark ? "dark " : "light ") << edge.x() << "," << edge.y();
    }
  }
  applyAppTheme(AppTheme::light());

  // Enter, the keypad's Enter and Space open the picker as a click does; a cancelled pick
  // leaves the keyboard where it was.
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
    box->setFocus();
    const int before = pictures.picks;
    QTest::keyClick(box, key);
    EXPECT_EQ(pictures.picks, before + 1) << key;
    EXPECT_EQ(window->focusWidget(), box) << key;
  }

  // An upload started from the keyboard gives it back to the picture once it is over;
  // "Cambiar" and "Quitar" then follow the picture in the Tab order.
  pictures.pickedFile = pictures.file;
  pictures.http.set("/upload", {200, R"({"path":"product_images/queso.png"})"});
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_TRUE(area->uploading());
  EXPECT_NE(window->focusWidget(), box);
  ASSERT_TRUE(waitUntil([&] { return area->shown() == ProductImageArea::Shown::picture; }));
  EXPECT_EQ(window->focusWidget(), box);
  EXPECT_EQ(tabRound(window).mid(0, 3),
            (QList<QWidget*>{area->changeButton(), area->removeButton(), form->skuField()}));
  // "Quitar" by keyboard forgets the picture and leaves the keyboard on the area.
  area->removeButton()->setFocus();
  QTest::keyClick(area->removeButton(), Qt::Key_Space);
  EXPECT_FALSE(area->path());
  EXPECT_EQ(window->focusWidget(), box);
}

TEST_F(CatalogPagesTest, TabWalksThePackEditorInReadingOrderAsRowsComeAndGo) {
  putProducts({productRow("pan", "Pan amasado", 150000)});
  scope.overrideFactory(productPickerSourceProvider, Provider<ProductPickerSource>::Factory([](Scope& s) {
                          return std::shared_ptr<ProductPickerSource>(s.read(catalogProductPickerProvider));
                        }));
  auto* form = openNewProductDialog();
  ASSERT_NE(form, nullptr);
  QWidget* window = form->window();
  auto* section = form->packSection();
  form->setPack(true);
  form->setPackRows(eachKindOfPackRow());
  flushEvents();
  expectPackInReadingOrder(form);

  // "Agregar producto" by keyboard: the picker's first row is taken with Enter; the new row
  // joins the order and the keyboard is back on the button.
  section->addButton()->setFocus();
  QTest::keyClick(section->addButton(), Qt::Key_Space);
  ProductSearchSheet* sheet = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    for (auto* o : ModalOverlay::openOverlays())
      if (auto* s = qobject_cast<ProductSearchSheet*>(o->content())) sheet = s;
    return sheet && sheet->list()->count() > 0;
  }));
  QTest::keyClick(sheet->searchField(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return form->packRows().size() == 4; }));
  flushEvents();
  EXPECT_EQ(form->packRows().last().product.id, "pan");
  EXPECT_EQ(window->focusWidget(), section->addButton());
  expectPackInReadingOrder(form);

  // "+" by keyboard changes the count and keeps the keyboard on it.
  QWidget* plus = section->rowCard(0)->findChild<QWidget*>("PackPlus");
  plus->setFocus();
  QTest::keyClick(plus, Qt::Key_Space);
  EXPECT_DOUBLE_EQ(form->packRows().first().quantity, 3);
  EXPECT_EQ(window->focusWidget(), plus);

  // "Quitar" by keyboard: the keyboard goes to the "Quitar" of the row that takes the
  // place, or of the row before when it was the last, and to "Agregar producto" when no
  // row is left; the order holds after each.
  const struct {
    int removed;
    QString left;  // the ids left, in order
    int focusRow;  // -1: "Agregar producto"
  } removals[] = {{1, "p1,p9,pan", 1}, {2, "p1,p9", 1}, {0, "p9", 0}, {0, "", -1}};
  for (const auto& r : removals) {
    QWidget* quit = section->rowCard(r.removed)->findChild<QWidget*>("PackRemove");
    quit->setFocus();
    QTest::keyClick(quit, Qt::Key_Space);
    flushEvents();
    QStringList ids;
    for (const auto& row : form->packRows()) ids << row.product.id;
    EXPECT_EQ(ids.join(','), r.left);
    QWidget* expected =
        r.focusRow < 0 ? section->addButton() : section->rowCard(r.focusRow)->findChild<QWidget*>("PackRemove");
    EXPECT_EQ(window->focusWidget(), expected) << "removing " << r.removed << " left the keyboard on "
                                               << namesOf({window->focusWidget()}).toStdString();
    expectPackInReadingOrder(form);
  }
}

TEST_F(CatalogPagesTest, EditedProductsAndServicesNoteTheirListPricesAndAServiceOpensByItsRoute) {
  pricelist::ListItemPricesResponse prices;
  auto* price = prices.add_prices();
  price->set_price_list_id("L1");
  price->set_price_list_name("Mayorista");
  price->set_unit_price_cents(90000);
  server.reply("/pricelist.PriceListService/ListItemPrices", prices);
  ProductEntity coffee;
  coffee.id = "p1";
  coffee.orgId = "o1";
  coffee.name = "Café";
  coffee.sku = "CAF";
  coffee.unitPriceCents = 100000;
  auto* form = new ProductFormPage(scope, coffee, true);
  windows.host(form, 600, 760);
  auto* note = form->findChild<QWidget*>("ListPricesNote");
  ASSERT_NE(note, nullptr);
  ASSERT_TRUE(waitUntil([&] { return note->isVisibleTo(form); }));
  EXPECT_TRUE(note->findChildren<QLabel*>().size() > 0);
  auto* fresh = new ProductFormPage(scope, std::nullopt, true);
  windows.host(fresh, 600, 760);
  EXPECT_EQ(fresh->findChild<QWidget*>("ListPricesNote"), nullptr) << "a new product has no list prices";

  // The edit route shows the service it was pushed with; without one there is nothing to edit.
  scope.overrideValue(routerProvider, std::shared_ptr<AppRouter>(router.get(), [](AppRouter*) {}));
  PageRegistry pages;
  registerCatalogFeature(scope, pages);
  ServiceEntity wash;
  wash.id = "s1";
  wash.orgId = "o1";
  wash.name = "Lavado";
  wash.unitPriceCents = 500000;
  const auto edit = matchLocation(appRoutes(), "/catalog/services/s1", QVariant::fromValue(wash));
  ASSERT_TRUE(edit);
  auto* serviceForm = qobject_cast<ServiceFormPage*>(pages.buildPage(scope, *edit));
  ASSERT_NE(serviceForm, nullptr);
  windows.host(serviceForm, 600, 760);
  EXPECT_EQ(serviceForm->nameField()->text(), "Lavado");
  // A service a list prices says so under its price, as a product does; the note asks for
  // the service's own prices, not a product's of the same id.
  auto* serviceNote = serviceForm->findChild<ListPricesNote*>("ListPricesNote");
  ASSERT_NE(serviceNote, nullptr);
  ASSERT_TRUE(waitUntil([&] { return serviceNote->isVisibleTo(serviceForm); }));
  EXPECT_TRUE(serviceNote->text().startsWith("Precio general. Con precio propio: Mayorista $900."));
  const auto asked = server.callsTo("/pricelist.PriceListService/ListItemPrices").back().request<pricelist::ListItemPricesRequest>();
  EXPECT_EQ(asked.service_id(), "s1");
  EXPECT_EQ(asked.product_id(), "");
  auto* newService = new ServiceFormPage(scope, std::nullopt);
  windows.host(newService, 600, 760);
  EXPECT_EQ(newService->findChild<QWidget*>("ListPricesNote"), nullptr) << "a new service has no list prices";
  QWidget* missing = pages.buildPage(scope, *matchLocation(appRoutes(), "/catalog/services/s1"));
  windows.host(missing, 600, 400);
  EXPECT_EQ(missing->objectName(), "MissingServicePage");

  // "/catalog/new" is the product form as a page of its own, which leaves its route
  // once it closes.
  router->go("/catalog");
  router->push("/catalog/new");
  auto* newProduct = qobject_cast<ProductFormPage*>(pages.buildPage(scope, *matchLocation(appRoutes(), "/catalog/new")));
  ASSERT_NE(newProduct, nullptr);
  windows.host(newProduct, 600, 760);
  EXPECT_EQ(newProduct->findChild<QLabel*>("FormTitle")->text(), "Nuevo producto");
  EXPECT_TRUE(newProduct->nameField()->text().isEmpty());
  Q_EMIT newProduct->closeRequested();
  EXPECT_EQ(router->location(), "/catalog");
}

TEST_F(CatalogPagesTest, Screenshots) {
  QList<db::ProductsCompanion> rows;
  const QStringList paths{"Bebidas / Jugos", "Abarrotes / Arroz", "Panadería", "Lácteos / Quesos"};
  for (int i = 0; i < 30; ++i) {
    auto row = inCategory(productRow(QStringLiteral("p%1").arg(i), QStringLiteral("Producto de prueba %1").arg(i),
                                     (i + 1) * 49000),
                          QStringLiteral("c%1").arg(i % 4), paths[i % 4]);
    row.isPack = i % 7 == 0;
    rows << row;
  }
  putProducts(rows);
  auto withPicture = brandRow("b1", "Colún");
  withPicture.imagePath = QStringLiteral("brand_images/colun.png");
  putBrands({withPicture, brandRow("b2", "Soprole"), brandRow("b3", "Watt's")});
  const QString folder = qEnvironmentVariable("MORVIA_TEST_TMP", QDir::tempPath()) + QStringLiteral("/catalog-screens");
  QDir().mkpath(folder);
  for (const bool dark : {false, true}) {
    applyAppTheme(dark ? AppTheme::dark() : AppTheme::light());
    for (const QSize size : {QSize(1024, 700), QSize(1440, 900)}) {
      for (const auto mode : {CatalogViewMode::grid, CatalogViewMode::list}) {
        auto* page = new CatalogPage(scope, *router);
        auto* shell = new ModuleShell(scope, *router, QStringLiteral("Productos"), moduleSections(QStringLiteral("catalog")),
                                      QStringLiteral("/catalog"), page);
        QWidget* window = windows.host(shell, size.width(), size.height());
        waitUntil([&] { return page->body()->shown() == ListStateView::Shown::loaded; });
        page->setViewMode(mode);
        flushEvents();
        const QString name = QStringLiteral("/catalog-%1-%2x%3-%4.png")
                                 .arg(mode == CatalogViewMode::grid ? "grid" : "list")
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(dark ? "dark" : "light");
        EXPECT_TRUE(window->grab().save(folder + name));
        if (mode == CatalogViewMode::grid && size.width() == 1440) {
          page->openNewProduct();
          auto* form = overlayContent<ProductFormPage>("ProductFormDialog");
          form->nameField()->setText("Pack desayuno");
          form->setPack(true);
          form->setPackRows(eachKindOfPackRow());
          flushEvents();
          form->findChild<QScrollArea*>()->ensureWidgetVisible(form->packSection());
          flushEvents();
          EXPECT_TRUE(grabWithOverlays(window).save(folder + QStringLiteral("/product-form-pack-%1.png").arg(dark ? "dark" : "light")));
          // The weighed component's quantity refused, its message under the product.
          auto* quantity = form->packSection()->rowCard(1)->findChild<QLineEdit*>("PackQuantityField");
          quantity->setText("0");
          flushEvents();
          EXPECT_TRUE(grabWithOverlays(window).save(
              folder + QStringLiteral("/product-form-pack-refused-%1.png").arg(dark ? "dark" : "light")));
          for (auto* o : ModalOverlay::openOverlays()) o->dismiss();
          flushEvents();
        }
        windows.clear();
        flushEvents();
      }
      auto* services = new ServicesPage(scope, *router);
      QWidget* window = windows.host(new ModuleShell(scope, *router, QStringLiteral("Productos"), moduleSections(QStringLiteral("catalog")),
                                                     QStringLiteral("/catalog/services"), services),
                                     size.width(), size.height());
      waitUntil([&] { return services->body()->shown() != ListStateView::Shown::loading; });
      flushEvents();
      EXPECT_TRUE(window->grab().save(folder + QStringLiteral("/services-%1x%2-%3.png").arg(size.width()).arg(size.height()).arg(dark ? "dark" : "light")));
      windows.clear();
      flushEvents();

      // The brand picker's rows and "Nueva marca".
      QWidget* host = windows.host(new QWidget, size.width(), size.height());
      showBrandPicker(scope, host, [](std::optional<BrandPickerResult>) {});
      auto* picker = overlayContent<BrandPickerBody>("BrandPickerSheet");
      ASSERT_NE(picker, nullptr);
      waitUntil([&] { return !picker->list()->findChildren<QWidget*>("BrandRow").isEmpty(); });
      flushEvents();
      const QString suffix = QStringLiteral("%1x%2-%3.png").arg(size.width()).arg(size.height()).arg(dark ? "dark" : "light");
      EXPECT_TRUE(grabWithOverlays(host).save(folder + QStringLiteral("/brand-picker-") + suffix));
      picker->startCreate();
      flushEvents();
      EXPECT_TRUE(grabWithOverlays(host).save(folder + QStringLiteral("/brand-create-") + suffix));
      for (auto* o : ModalOverlay::openOverlays()) o->dismiss();
      flushEvents();
      windows.clear();
      flushEvents();
    }
  }
}

}  // namespace
}  // namespace morvia::test
