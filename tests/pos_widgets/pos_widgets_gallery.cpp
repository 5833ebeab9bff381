// The selling screen's widgets gallery: renders them at 1024x700 and 1440x900 in both
// themes as PNG files for people to look at: the cart panel in both forms with a 12-line
// cart, the grid with its bar, the strip and input bar, the two dialogs and the search
// window.
//
//   MORVIA_TEST_TMP=/tmp/shots build/bin/morvia_pos_widgets_gallery   (writes /tmp/shots/pos-widgets/*.png)
#include "core/session/session_local_datasource.h"
#include "core/session/session_provider.h"
#include "core/theme/app_theme.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/search_text_field.h"
#include "database/daos/products_dao.h"
#include "features/pos/presentation/widgets/cart_item_row.h"
#include "features/pos/presentation/widgets/cart_panel.h"
#include "features/pos/presentation/widgets/pos_input_bar.h"
#include "features/pos/presentation/widgets/pos_product_grid.h"
#include "features/pos/presentation/widgets/pos_search_modal.h"
#include "features/pos/presentation/widgets/quantity_dialogs.h"
#include "features/settings/presentation/providers/org_selling_settings_provider.h"
#include "pos_widgets_fixture.h"
#include "test_preferences.h"

#include <QtCore/QPromise>
#include <QtCore/QTimer>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace morvia {
namespace {

using test::flushEvents;

// Renders pictures instead of comparing them: a test fails here when a PNG can't be written, not
// when a widget looks different. The helpers supply fixed data, so two runs can be compared by
// eye.
class PosWidgetsScreensTest : public test::PosWidgetsTest {
 protected:
  // Makes twelve lines: eleven products and one weighed product. Products 0, 3, 6 and 9 are added
  // a second time, so the panel has lines with a quantity above one next to single units.
  void fillCart() {
    const char* names[] = {"Leche Entera 1 L", "Pan amasado", "Queso Gauda laminado de la casa", "Yogur frutilla",
                           "Bebida cola 1,5 L", "Detergente líquido 3 L", "Arroz grado 1", "Aceite maravilla",
                           "Tallarines", "Salsa de tomate", "Huevos docena"};
    for (int i = 0; i < 11; ++i) {
      // The pointer from constData() lives only until the end of this statement, so it may be
      // passed to the call but not stored.
      ProductEntity p = product(QString::number(i).toLatin1().constData(), 99000 + i * 37000);
      p.name = names[i];
      db::test::get(pos().addProduct(p));
      if (i % 3 == 0) db::test::get(pos().addProduct(p));
    }
    addWeighed("w", 1299000, 0.356);
    flushEvents();
  }
  // Ids run from t0 to t7 and the categories alternate, even ones in panaderia and odd ones in
  // bebidas. Tile 2 is pinned and tile 3 is sold by weight, so one grid shows the plain, pinned
  // and weighed forms together.
  QList<ProductEntity> tiles() {
    QList<ProductEntity> out;
    const char* names[] = {"Café americano", "Capuchino", "Medialuna", "Queso fresco", "Jugo natural naranja",
                           "Empanada de pino", "Té verde", "Galletas de avena"};
    for (int i = 0; i < 8; ++i) {
      ProductEntity p = product(QString("t%1").arg(i).toLatin1().constData(), 150000 + i * 20000,
                                i % 2 ? "bebidas" : "panaderia");
      p.name = names[i];
      p.isPinned = i == 2;
      if (i == 3) {
        p.saleType = "weight";
        p.priceUnit = "kg";
      }
      out << p;
    }
    return out;
  }
  // Takes four pictures per name, two sizes by two themes, with files such as
  // cart-table-1024x700-light.png. The build callback runs once for each picture and must put
  // everything under the host it gets, because that host is destroyed before the next round.
  template <class Fn>
  void eachSizeAndTheme(const QString& name, Fn build) {
    for (const QSize size : {QSize(1024, 700), QSize(1440, 900)}) {
      for (const bool isDark : {false, true}) {
        dark(isDark);
        // Replaces the fixture's own window rather than using a local one, since shot() grabs the
        // member. The theme is set before this, so the widgets are created under the theme they
        // are pictured in.
        window = std::make_unique<QWidget>();
        window->setObjectName(QStringLiteral("AppScaffold"));
        window->setAutoFillBackground(true);
        window->resize(size);
        build(window.get());
        window->show();
        flushEvents();
        // The clock is fake and doesn't move by itself. Advancing it by the flash time plus the
        // fade time, then flushing, lets the highlights end; otherwise freshly added lines could
        // be pictured while still coloured.
        clock_->advance(CartPanel::kFlashMs + CartItemRow::kColorAnimationMs);  // highlights and their fade over
        flushEvents();
        const QString file = QStringLiteral("%1-%2x%3-%4").arg(name).arg(size.width()).arg(size.height()).arg(
            isDark ? "dark" : "light");
        EXPECT_TRUE(shot(file)) << file.toStdString();
        // Overlays go before their host, so a dialog from this round can't appear in the next
        // picture or outlive the window it was opened over.
        for (ModalOverlay* overlay : ModalOverlay::openOverlays()) overlay->dismiss();
        flushEvents();
        window.reset();
        flushEvents();
      }
    }
  }
};

TEST_F(PosWidgetsScreensTest, CartPanelBothForms) {
  // Filled once, before the first window exists: the cart lives in the notifier, not in the panel,
  // so all eight pictures show the same lines.
  fillCart();
  eachSizeAndTheme("cart-table", [&](QWidget* host) {
    auto* layout = new QHBoxLayout(host);
    auto* panel = new CartPanel(scope, {.tableMode = true, .wide = true}, host);
    layout->addWidget(panel, 1);
  });
  eachSizeAndTheme("cart-compact", [&](QWidget* host) {
    auto* layout = new QHBoxLayout(host);
    layout->addStretch(1);
    auto* panel = new CartPanel(scope, {.tableMode = false, .wide = true}, host);
    // Both sizes give 500 here: half of 1024 is 512 and half of 1440 is 720, and each is capped.
    panel->setFixedWidth(std::min(host->width() / 2, 500));
    layout->addWidget(panel);
  });
}

// The cart is never filled in this test, so the panel at the right shows its empty state beside
// the catalog widgets.
TEST_F(PosWidgetsScreensTest, EmptyCartGridBarInputBarAndStrip) {
  eachSizeAndTheme("catalog", [&](QWidget* host) {
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    auto* left = new QVBoxLayout;
    left->addWidget(new PosInputBar({}, host));
    auto* bar = new PosCategoryBar([](const std::optional<QString>&) {}, host);
    bar->setCategories({{12, "Cafetería"}, {7, "Panadería"}, {30, "Bebidas"}}, QString("Panadería"));
    left->addWidget(bar);
    auto* grid = new PosProductGrid([](const ProductEntity&) {}, nullptr, host);
    // The keys must match ids made in tiles(). One value has a single digit and the other has two,
    // to show both widths.
    grid->setProducts(tiles(), {{"t0", 2}, {"t5", 12}});
    left->addWidget(grid, 1);
    auto* strip = new PosProductStrip([](const ProductEntity&) {}, host);
    strip->setProducts(tiles());
    left->addWidget(strip);
    auto* kinds = new QHBoxLayout;
    PaymentKindEntity cash;
    cash.code = "cash";
    cash.label = "Efectivo";
    PaymentKindEntity debit;
    debit.code = "card_debit";
    debit.label = "Tarjeta de débito";
    PaymentKindEntity other;
    other.code = "voucher";
    other.label = "Vale";
    // The three chips differ in their flags, and the last has neither a shortcut text nor an
    // action.
    kinds->addWidget(new KindChip(cash, QString("F2"), true, false, [] {}, host));
    kinds->addWidget(new KindChip(debit, QString("F3"), false, false, [] {}, host));
    kinds->addWidget(new KindChip(other, std::nullopt, false, true, nullptr, host));
    kinds->addWidget(new KeyHint(host));
    left->addLayout(kinds);
    row->addLayout(left, 1);
    auto* panel = new CartPanel(scope, {.tableMode = false, .wide = true}, host);
    panel->setFixedWidth(std::min(host->width() / 2, 500));
    row->addWidget(panel);
  });
}

TEST_F(PosWidgetsScreensTest, WeightAndHoursDialogs) {
  ProductEntity cheese = product("q", 1299000);
  cheese.name = "Queso Gauda laminado";
  cheese.saleType = "weight";
  cheese.saleUnit = "g";
  cheese.minSaleQty = 0.1;
  eachSizeAndTheme("weight-dialog", [&](QWidget* host) {
    // The zero timer delays the dialog until events are flushed, which happens after build() has
    // returned and the host is shown. Passing host as the context also drops the call if the host
    // is destroyed first.
    QTimer::singleShot(0, host, [host, cheese] {
      // What it answers is not what this test reads.
      (void)showWeightInputDialog(host, cheese, [](double) {});
      // The dialog is looked up straight after the call, so this relies on it being in an open
      // overlay by then.
      for (ModalOverlay* overlay : ModalOverlay::openOverlays())
        if (auto* d = overlay->findChild<QuantityInputDialog*>()) d->field()->setText("50");
    });
  });
  ServiceEntity court = service("s", 1500000, true);
  court.name = "Arriendo de cancha";
  court.minDurationHours = 1;
  eachSizeAndTheme("hours-dialog", [&](QWidget* host) {
    // What it answers is not what the gallery reads.
    QTimer::singleShot(0, host, [host, court] { (void)showServiceHoursInputDialog(host, court, [](double) {}, 1.5); });
  });
}

TEST_F(PosWidgetsScreensTest, SearchWindow) {
  // Declared first so that it is destroyed last: the session's data source holds a reference to it
  // through the lambda.
  test::TestPreferences preferences;
  auto session =
      std::make_shared<SessionNotifier>(std::make_shared<SessionLocalDatasource>([&] { return &preferences; }));
  session->build();
  PosSearchModalDeps deps;
  deps.clock = clock_;
  deps.session = session;
  deps.selling = std::make_shared<OrgSellingSettingsNotifier>(session, database_);
  QList<PosSearchHit> hits;
  for (int i = 0; i < 6; ++i) {
    ProductEntity p = product(QString("p%1").arg(i).toLatin1().constData(), 99000 + i * 10000);
    p.name = QStringLiteral("Leche descremada %1").arg(i);
    hits << PosSearchHit{ProductHit{p}};
  }
  ServiceEntity s = service("s", 1500000, true);
  s.name = "Lechería: mantención";
  hits << PosSearchHit{ServiceHit{s}};
  // Answers any key with the same seven hits, six products and a service. The list is captured by
  // value because the function is copied along with deps. The promise is finished before its
  // future is returned, so the results are ready at once; a promise destroyed unfinished would
  // cancel the future.
  deps.search = [hits](const PosSearchKey&, QObject*) {
    QPromise<QList<PosSearchHit>> promise;
    promise.start();
    promise.addResult(hits);
    promise.finish();
    return promise.future();
  };
  eachSizeAndTheme("search-window", [&](QWidget* host) {
    QTimer::singleShot(0, host, [host, deps] {
      // What it answers is not what this test reads.
      (void)showPosSearchModal(host, deps, "leche", "st1");
      for (ModalOverlay* overlay : ModalOverlay::openOverlays())
        if (auto* modal = overlay->findChild<PosSearchModal*>()) {
          // sendEvent delivers at once and doesn't take ownership, so one event on the stack can
          // serve for both presses. They go to the search field, the way a cashier's arrow keys
          // would arrive.
          QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
          QCoreApplication::sendEvent(modal->field(), &down);
          QCoreApplication::sendEvent(modal->field(), &down);
        }
    });
  });
}

}  // namespace
}  // namespace morvia
