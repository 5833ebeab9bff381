/*
 * Exercises the sheet where a terminal's store is chosen, from the list it loads to the outcome of
 * a tap. Each test stores a session, enrols the device if it needs a current store, scripts the
 * update call if it matters and only then opens the sheet. open() waits for loading to end, so
 * rows can be read straight away. After a tap the tests wait for a visible result, a closed
 * overlay or a snack bar, before they check the server's calls or the device record.
 */
#include "features/device/presentation/providers/device_info_provider.h"
#include "features/device/presentation/widgets/store_picker_sheet.h"
#include "pages_fixture.h"
#include "proto/device.pb.h"
#include "proto/store.pb.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include "grpc/test_routes.h"

namespace morvia::test {
namespace {

using namespace test_routes;

class StorePickerSheetTest : public PagesFixture {
 protected:
  void SetUp() override {
    PagesFixture::SetUp();
    host.resize(1000, 800);
    host.show();
    store::GetStoresByOrgResponse answer;
    for (const char* id : {"s-1", "s-2", "s-3"}) {
      auto* item = answer.add_stores();
      item->set_id(id);
      item->set_name(std::string("Tienda ") + id);
      // id is a const char*, and == between two of those compares addresses; going through
      // std::string compares the text.
      item->set_address(id == std::string("s-2") ? "" : "Calle 1");
    }
    server.reply(kStores, answer);
  }
  // Makes storeId the terminal's current store by saving a device record through the same provider
  // the tests read afterwards. A failed ASSERT here leaves only this helper, and the test goes on.
  void enrolIn(const QString& storeId) {
    DeviceInfoEntity record;
    record.id = QStringLiteral("d-1");
    record.storeId = storeId;
    record.name = QStringLiteral("Caja 1");
    record.certFingerprint = QStringLiteral("guid-1");
    record.createdAt = QStringLiteral("2026-01-02T03:04:05Z");
    ASSERT_TRUE(settle(scope.read(deviceInfoProvider)->save(record)).ok);
  }
  StorePickerSheet* open() {
    auto* sheet = StorePickerSheet::show(&host, scope);
    // EXPECT and not ASSERT, because ASSERT macros need a function that returns void. On a timeout
    // the sheet is returned still loading, and the checks in the test fail in turn.
    EXPECT_TRUE(waitUntil([&] { return sheet->shown() != StorePickerSheet::Shown::loading; }));
    return sheet;
  }
  // Finds a row by its storeId property, whatever its place or label; null when the store is not
  // offered.
  QPushButton* rowOf(StorePickerSheet* sheet, const QString& id) {
    for (QPushButton* row : sheet->rows())
      if (row->property("storeId").toString() == id) return row;
    return nullptr;
  }

  // As a member of the derived fixture, it is destroyed before the members of the base fixtures,
  // the scope included.
  QWidget host;
};

TEST_F(StorePickerSheetTest, TheSessionsStoresAreListedWithTheCurrentOneMarked) {
  storeSession(QStringLiteral("org-1"), {QStringLiteral("s-1"), QStringLiteral("s-2")});
  enrolIn(QStringLiteral("s-2"));
  auto* sheet = open();
  ASSERT_EQ(sheet->shown(), StorePickerSheet::Shown::list);
  // The server answers three stores, but the session names only s-1 and s-2, so s-3 gets no row.
  ASSERT_EQ(sheet->rows().size(), 2);
  EXPECT_EQ(sheet->rows().at(0)->accessibleName(), "Tienda s-1");
  EXPECT_EQ(sheet->rows().at(0)->findChildren<QLabel*>().size(), 3);  // icon, name, address
  EXPECT_EQ(rowOf(sheet, "s-1")->findChild<QLabel*>("CurrentCheck"), nullptr);
  ASSERT_NE(rowOf(sheet, "s-2")->findChild<QLabel*>("CurrentCheck"), nullptr);
  EXPECT_TRUE(rowOf(sheet, "s-2")->findChild<QLabel*>("StoreName")->font().bold());
}

TEST_F(StorePickerSheetTest, WithoutAnOrganisationNoStoreIsOffered) {
  storeSession(QString());
  auto* sheet = open();
  // The server would still answer three stores; without an organisation in the session none of
  // them may show.
  EXPECT_EQ(sheet->shown(), StorePickerSheet::Shown::empty);
  EXPECT_EQ(sheet->messageLabel()->text(), "No hay sucursales disponibles");
}

TEST_F(StorePickerSheetTest, TappingTheCurrentStoreClosesWithoutAskingTheServer) {
  storeSession(QStringLiteral("org-1"));
  enrolIn(QStringLiteral("s-1"));
  auto* sheet = open();
  // A session that names no stores does not narrow the list: all three are offered.
  ASSERT_EQ(sheet->rows().size(), 3);
  QTest::mouseClick(rowOf(sheet, "s-1"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return ModalOverlay::openOverlays().isEmpty(); }));
  // Checked only once the sheet is gone, so a call made on the way to closing would be seen.
  EXPECT_TRUE(server.callsTo(kUpdate).empty());
}

TEST_F(StorePickerSheetTest, ARefusedMoveIsToldAndTheSheetStaysOpen) {
  storeSession(QStringLiteral("org-1"));
  enrolIn(QStringLiteral("s-1"));
  server.fail(kUpdate, grpc::FAILED_PRECONDITION, "");
  auto* sheet = open();
  QTest::mouseClick(rowOf(sheet, "s-3"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return SnackBar::current(sheet) != nullptr; }));
  EXPECT_EQ(SnackBar::current(sheet)->text(), "El terminal tiene una caja abierta.");
  EXPECT_EQ(ModalOverlay::openOverlays().size(), 1);
  // The record still names the old store: it must not move before the server has accepted.
  EXPECT_EQ(scope.read(deviceInfoProvider)->record()->storeId, "s-1");
}

TEST_F(StorePickerSheetTest, AnAcceptedMoveClosesTheSheetAndMovesTheRecord) {
  storeSession(QStringLiteral("org-1"));
  enrolIn(QStringLiteral("s-1"));
  server.reply(kUpdate, device::UpdateDeviceStoreResponse());
  auto* sheet = open();
  QTest::mouseClick(rowOf(sheet, "s-3"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return ModalOverlay::openOverlays().isEmpty(); }));
  EXPECT_EQ(scope.read(deviceInfoProvider)->record()->storeId, "s-3");
}

TEST_F(StorePickerSheetTest, TheCloseButtonClosesTheSheet) {
  storeSession(QStringLiteral("org-1"));
  auto* sheet = open();
  QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
  EXPECT_TRUE(waitUntil([&] { return ModalOverlay::openOverlays().isEmpty(); }));
}

}  // namespace
}  // namespace morvia::test
