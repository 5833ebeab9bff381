// The stock screens as real widgets under the offscreen platform, talking to the
// loopback test server: the locations editor and the shared stock views.
#include "core/providers/scope.h"
#include "core/theme/app_theme.h"
#include "core/widgets/server_text.h"
#include "core/widgets/snack_bar.h"
#include "features/stock/presentation/providers/stock_providers.h"
#include "features/stock/presentation/widgets/locations_section.h"
#include "features/stock/presentation/widgets/stock_views.h"
#include "screens/screen_capture.h"
#include "screens/test_windows.h"
#include "stock_test_server.h"
#include "test_helpers.h"

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

namespace morvia::test {
namespace {

// Drives the widgets by object name and reads back both what they show and what the server
// received. Replies, holds and failures are set before showSection, because the list is fetched as
// the section comes up. Each test gets a fresh fixture, so calls, scope and windows don't leak
// between tests.
class StockPagesTest : public StockServerTest {
 protected:
  StockPagesTest() {
    applyAppTheme(AppTheme::light());
    // Must happen before a section is built, so that whatever it reads through this scope reaches
    // the test server's client.
    scope.overrideValue(stockGrpcDatasourceProvider, client);
  }
  // Runs before the members and the base class are destroyed, so hosted widgets go while the scope
  // they were given is still alive.
  ~StockPagesTest() override { windows.clear(); }

  // Keeps the given order, which is the order the tests then expect from the rows.
  void storeHas(const std::vector<stock::Location>& locations) {
    stock::ListLocationsResponse answer;
    for (const auto& l : locations) *answer.add_locations() = l;
    server.reply(stockPath("ListLocations"), answer);
  }

  // Returns only once the answer has been drawn, so tests can look up rows straight away. A
  // timeout is recorded as a failure but the section is still returned, which is why callers
  // assert on sizes and pointers before using them.
  LocationsSection* showSection() {
    auto* section = new LocationsSection(scope, "st1");
    windows.host(section, 520, 600);
    // Either outcome ends the wait: rows for a filled list, the notice for an empty one.
    EXPECT_TRUE(waitUntil([&] { return !section->findChildren<QWidget*>("LocationRow").isEmpty() ||
                                       section->findChild<QLabel*>("NoLocations"); }));
    return section;
  }

  static QStringList texts(QWidget* root, const char* name) {
    QStringList out;
    for (auto* l : root->findChildren<QLabel*>(name)) {
      // isHidden looks at the label's own flag, so the result doesn't depend on whether the window
      // is on screen.
      if (!l->isHidden()) out.append(l->text());
    }
    return out;
  }

  // Marks disabled entries with "(off)", so one list comparison checks wording, order and enabled
  // state together. The row must own a LocationActions button with a menu.
  static QStringList menuOf(QWidget* row) {
    QStringList out;
    for (auto* a : row->findChild<QToolButton*>("LocationActions")->menu()->actions()) {
      out.append(a->text() + (a->isEnabled() ? "" : " (off)"));
    }
    return out;
  }

  // Declared before windows, hence destroyed after it.
  Scope scope;
  TestWindows windows;
};

TEST_F(StockPagesTest, RowsNumberTheActiveOnesAndGuardTheOnlyActive) {
  storeHas({locationMessage("a", "Bodega", "BOD"), locationMessage("b", "Frío", "FRI", false),
            locationMessage("c", "Vitrina", "VIT", false)});
  auto* section = showSection();
  const auto rows = section->findChildren<QWidget*>("LocationRow");
  // Fatal, because the rows are indexed below.
  ASSERT_EQ(rows.size(), 3);
  // One active location among three gives a single number, while all three rows keep a drag
  // handle.
  EXPECT_EQ(texts(section, "LocationPosition"), QStringList{"1°"});
  EXPECT_EQ(section->findChildren<QWidget*>("DragHandle").size(), 3);
  EXPECT_EQ(menuOf(rows[0]), (QStringList{"Editar", "Es la única activa (off)"}));
  EXPECT_EQ(menuOf(rows[1]), (QStringList{"Editar", "Reactivar"}));
  grabWithOverlays(section->window()).save(QDir::temp().filePath("morvia_stock_locations.png"));
}

// The number depends on how many rows there are, not how many are active: one active of three
// shows 1°, one of one shows nothing.
TEST_F(StockPagesTest, OneLocationHasNoHandleNorNumber) {
  storeHas({locationMessage("a", "Bodega", "BOD")});
  auto* section = showSection();
  EXPECT_TRUE(texts(section, "LocationPosition").isEmpty());
  EXPECT_TRUE(section->findChildren<QWidget*>("DragHandle").isEmpty());
}

TEST_F(StockPagesTest, ANewLocationGetsItsCodeAndGoesLastAndADoubleClickSendsOnce) {
  storeHas({locationMessage("a", "Sala", "SAL"), locationMessage("b", "Frío", "FRI", false)});
  // With the answer held back, the form stays in its saving state while the second submit is
  // tried.
  server.hold(stockPath("CreateLocation"));
  auto* section = showSection();
  QTest::mouseClick(section->findChild<QPushButton*>("AddLocationButton"), Qt::LeftButton);
  auto* field = section->findChild<QLineEdit*>("LocationNameField");
  ASSERT_TRUE(field);
  QTest::mouseClick(section->findChild<QPushButton*>("LocationSave"), Qt::LeftButton);  // blank: nothing
  field->setText("Sala de ventas");
  QTest::mouseClick(section->findChild<QPushButton*>("LocationType_cold"), Qt::LeftButton);
  QTest::keyClick(field, Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return server.callsTo(stockPath("CreateLocation")).size() == 1; }));
  // Looked up again, so the check holds even if the form was rebuilt when the save began.
  auto* save = section->findChild<QPushButton*>("LocationSave");
  EXPECT_FALSE(save->isEnabled());
  // Return doesn't go through the disabled button, so this tests the guard on submitting itself.
  QTest::keyClick(section->findChild<QLineEdit*>("LocationNameField"), Qt::Key_Return);
  flushEvents();
  EXPECT_EQ(server.callsTo(stockPath("CreateLocation")).size(), 1u);
  const auto request = lastRequest<stock::CreateLocationRequest>("CreateLocation");
  // SAL is already taken by Sala, so the new code keeps SA and adds a 2.
  EXPECT_EQ(request.code(), "SA2");
  EXPECT_EQ(request.name(), "Sala de ventas");
  EXPECT_EQ(request.type(), "cold");
  // Equals the number of existing locations, the inactive one included.
  EXPECT_EQ(request.sort_order(), 2);
}

TEST_F(StockPagesTest, DraggingTheFirstBelowTheLastReordersAndARefusalRestores) {
  storeHas({locationMessage("a", "Bodega", "BOD"), locationMessage("b", "Vitrina", "VIT"),
            locationMessage("c", "Frío", "FRI")});
  server.fail(stockPath("ReorderLocations"), grpc::StatusCode::FAILED_PRECONDITION, "Hay un conteo abierto");
  auto* section = showSection();
  // The second argument is a gap between rows, counted before the moved row is taken out: for row
  // 0, gap 1 is its own lower edge and gap 3 is below the last of three.
  section->dropRow(1, 1);  // where it was: nothing sent
  section->dropRow(0, 1);  // just below itself: nothing either
  EXPECT_TRUE(server.callsTo(stockPath("ReorderLocations")).empty());

  auto* handle = section->findChildren<QWidget*>("DragHandle").first();
  const auto rows = section->findChildren<QWidget*>("LocationRow");
  // A mouse event's position is relative to the widget receiving it, here the handle, so the point
  // is mapped through global coordinates. Two pixels above the last row's bottom edge puts the
  // drop below it.
  const QPoint belowLast = handle->mapFromGlobal(rows.last()->mapToGlobal(QPoint(10, rows.last()->height() - 2)));
  QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(4, 4));
  QTest::mouseRelease(handle, Qt::LeftButton, {}, belowLast);
  section->dropRow(0, 3);  // a second drop while the first is with the server
  ASSERT_TRUE(waitUntil([&] { return SnackBar::current(section) != nullptr; }));
  EXPECT_EQ(SnackBar::current(section)->text(), "Hay un conteo abierto");
  // One call in total: neither the two drops that changed nothing nor the one made during the
  // request was sent.
  EXPECT_EQ(server.callsTo(stockPath("ReorderLocations")).size(), 1u);
  const auto request = lastRequest<stock::ReorderLocationsRequest>("ReorderLocations");
  ASSERT_EQ(request.location_ids_size(), 3);
  // Moving a to the end of a, b, c gives b, c, a.
  EXPECT_EQ(request.location_ids(0), "b");
  EXPECT_EQ(request.location_ids(2), "a");
  ASSERT_TRUE(waitUntil([&] { return section->findChildren<QWidget*>("LocationRow").size() == 3; }));
  EXPECT_EQ(section->findChildren<QWidget*>("LocationRow").first()->property("locationId").toString(), "a");
}

// A store of many locations costs the form a page of rows, each name one plain cut line
// however long, with the row's marks beside it in view; "Cargar más" adds the next page.
TEST_F(StockPagesTest, ManyLocationsShowAPageOfPlainOneLineRows) {
  // Seven past a page, so one click on the button finishes the list.
  const int many = LocationsSection::kLocationsPage + 7;
  // Tags, a line break and extreme length in one name, each checked separately below.
  const std::string longName = "<b>Bodega</b>\n" + std::string(20000, 'W');
  std::vector<stock::Location> locations;
  for (int i = 0; i < many; ++i) {
    const std::string n = std::to_string(i);
    locations.push_back(locationMessage("l" + n, i == 0 ? longName : "Pasillo " + n, "P" + n, i != 1));
  }
  storeHas(locations);
  auto* section = showSection();
  flushEvents();
  EXPECT_EQ(section->findChildren<QWidget*>("LocationRow").size(), LocationsSection::kLocationsPage);
  auto* name = section->findChildren<QWidget*>("LocationRow").first()->findChild<QLabel*>("LocationName");
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(isServerLabel(name));
  EXPECT_EQ(name->textFormat(), Qt::PlainText);
  EXPECT_FALSE(name->text().contains(QLatin1Char('\n')));
  EXPECT_LE(section->minimumSizeHint().width(), 520) << "a long name sets no width";
  auto* actions = section->findChildren<QWidget*>("LocationRow").first()->findChild<QToolButton*>("LocationActions");
  // Maps the button's right edge into the section, to catch a long name pushing it out of sight.
  EXPECT_LE(actions->mapTo(section, QPoint(actions->width(), 0)).x(), section->width()) << "the row's menu in view";

  auto* more = section->findChild<QPushButton*>("MoreLocationsButton");
  ASSERT_NE(more, nullptr);
  QTest::mouseClick(more, Qt::LeftButton);
  flushEvents();
  EXPECT_EQ(section->findChildren<QWidget*>("LocationRow").size(), many);
  EXPECT_EQ(section->findChild<QPushButton*>("MoreLocationsButton"), nullptr);
}

TEST_F(StockPagesTest, SharedViewsReadTheirInputs) {
  EXPECT_EQ(StoreScopeBar("Stock en ", "").text(), "Stock en esta tienda");
  const LocationStockRow empty({"BOD", "Bodega", 0}, "unit");
  const LocationStockRow some({"BOD", "Bodega", 12}, "unit");
  EXPECT_FALSE(empty.highlighted());
  EXPECT_TRUE(some.highlighted());
  EXPECT_EQ(some.stockText(), "12 u.");
  EXPECT_EQ(LocationStockRow({"BOD", "Bodega", 1500}, "g").stockText(), "1,5 kg");

  const QList<LocationStockEntity> options{{"BOD", "Bodega", 3}, {"VIT", "Vitrina", 0}};
  QString chosen;
  LocationStockDropdown excluded("Ubicación de origen", "unit", QString("BOD"), options, QString("BOD"),
                                 [&](const QString& code) { chosen = code; });
  // The selected code is also the excluded one, so only VIT is left and nothing is selected,
  // rather than falling back to VIT.
  EXPECT_EQ(excluded.combo()->count(), 1);
  EXPECT_EQ(excluded.combo()->currentIndex(), -1);
  EXPECT_EQ(excluded.combo()->placeholderText(), "Seleccionar");
  // Without an exclusion both options stay, even the one with zero stock.
  LocationStockDropdown all("Ubicación de destino", "unit", QString("VIT"), options, std::nullopt,
                            [&](const QString& code) { chosen = code; });
  EXPECT_EQ(all.combo()->count(), 2);
  EXPECT_EQ(all.combo()->currentData().toString(), "VIT");
  // Emitted by hand, since activated signals a user's choice and setting the index in code doesn't
  // raise it. The callback must deliver the code of the given index, BOD, though VIT was selected.
  Q_EMIT all.combo()->activated(0);
  EXPECT_EQ(chosen, "BOD");
}

TEST(StockQuantityText, CountedByUnitWithTheThousandsDotWeighedWithItsUnit) {
  struct Case {
    int64_t quantity;
    QString unit;
    QString suffix;
    QString shown;
  };
  // Covers both ends of the 32-bit range. An unlisted unit such as caja is counted with dots like
  // unit, grams turn into kilos at 1500 but not at 750, and 2000 l keeps its unit and takes no
  // dot.
  const Case cases[] = {
      {0, "unit", " u.", "0 u."},
      {999, "unit", " u.", "999 u."},
      {100000, "unit", " u.", "100.000 u."},
      {2147483647, "unit", "", "2.147.483.647"},
      {-2147483648LL, "caja", "", "-2.147.483.648"},
      {1500, "g", " u.", "1,5 kg"},  // weighed: its unit, never the suffix
      {750, "g", "", "750 g"},
      {2000, "l", "", "2000 l"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(stockQtyText(c.quantity, c.unit, c.suffix), c.shown) << c.quantity << ' ' << c.unit.toStdString();
  EXPECT_EQ(stockQtyText(1234, "unit"), "1.234 u.") << "the views' suffix by default";
}

}  // namespace
}  // namespace morvia::test
