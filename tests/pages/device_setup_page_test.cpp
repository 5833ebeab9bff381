#include "features/device/presentation/pages/device_setup_page.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "features/device/presentation/providers/device_setup_notifier.h"
#include "pages_fixture.h"
#include "proto/device.pb.h"
#include "proto/store.pb.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace morvia::test {
namespace {

const std::string kStores = "/store.StoreService/GetStoresByOrg";
const std::string kRegister = "/device.DeviceService/RegisterDevice";

class DeviceSetupPageTest : public PagesFixture {
 protected:
  void SetUp() override {
    PagesFixture::SetUp();
    deviceInfo->guid = QStringLiteral("guid-1");
    storeSession(QStringLiteral("org-1"));
  }
  void TearDown() override {
    page.reset();
    PagesFixture::TearDown();
  }
  void replyStores() {
    store::GetStoresByOrgResponse answer;
    for (const char* id : {"s-1", "s-2"}) {
      auto* item = answer.add_stores();
      item->set_id(id);
      item->set_name(std::string("Tienda ") + id);
      item->set_address("Dirección");
    }
    server.reply(kStores, answer);
  }
  void openPage() {
    page = std::make_unique<DeviceSetupPage>(scope, [this](const QString& to) { wentTo << to; });
    page->resize(800, 700);
    page->show();
  }
  void waitForForm() {
    ASSERT_TRUE(waitUntil([&] { return page->shown() == DeviceSetupPage::Shown::form; }));
  }
  void choose(int index) {
    page->storeBox()->setCurrentIndex(index);
    Q_EMIT page->storeBox()->activated(index);
  }

  std::unique_ptr<DeviceSetupPage> page;
  QStringList wentTo;
};

TEST_F(DeviceSetupPageTest, AFailedLoadOffersRetryWhichLoadsAgain) {
  server.fail(kStores, grpc::UNAVAILABLE, "");
  openPage();
  EXPECT_EQ(page->shown(), DeviceSetupPage::Shown::loading);
  ASSERT_TRUE(waitUntil([&] { return page->shown() == DeviceSetupPage::Shown::error; }));
  EXPECT_EQ(page->errorMessage()->text(), "No se pudo conectar con el servidor.");
  ASSERT_NE(SnackBar::current(page.get()), nullptr);
  EXPECT_EQ(SnackBar::current(page.get())->text(), "No se pudo conectar con el servidor.");

  replyStores();
  QTest::mouseClick(page->retryButton(), Qt::LeftButton);
  waitForForm();
  ASSERT_EQ(page->storeBox()->count(), 2);
  EXPECT_EQ(page->storeBox()->itemText(1), "Tienda s-2");
}

TEST_F(DeviceSetupPageTest, TheFormNeedsANameAndAStore) {
  replyStores();
  openPage();
  waitForForm();
  type(page->nameField(), "   ");
  QTest::mouseClick(page->registerButton(), Qt::LeftButton);
  EXPECT_EQ(page->nameField()->errorText(), "Ingresa un nombre");
  EXPECT_EQ(page->storeError()->text(), "Selecciona una tienda");
  flushEvents();
  EXPECT_TRUE(server.callsTo(kRegister).empty());
}

TEST_F(DeviceSetupPageTest, ARefusedEnrolmentKeepsTheFormAndASuccessGoesHome) {
  replyStores();
  server.fail(kRegister, grpc::ALREADY_EXISTS, "");
  openPage();
  waitForForm();
  type(page->nameField(), "  Caja 1 ");
  choose(1);
  QTest::mouseClick(page->registerButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] {
    return scope.read(deviceSetupNotifierProvider)->state().kind == DeviceSetupState::Kind::Failure;
  }));
  flushEvents();
  EXPECT_EQ(page->shown(), DeviceSetupPage::Shown::form);
  ASSERT_NE(SnackBar::current(page.get()), nullptr);
  EXPECT_EQ(SnackBar::current(page.get())->text(), "Este dispositivo ya está registrado.");
  EXPECT_EQ(page->nameField()->text(), "  Caja 1 ");
  ASSERT_TRUE(page->chosenStore().has_value());
  EXPECT_EQ(page->chosenStore()->id, "s-2");
  EXPECT_EQ(page->storeBox()->currentIndex(), 1);
  EXPECT_TRUE(page->registerButton()->isEnabled());
  EXPECT_TRUE(wentTo.isEmpty());

  device::RegisterDeviceResponse a;
  a.set_id("d-1");
  a.set_store_id("s-2");
  a.set_name("Caja 1");
  a.set_cert_fingerprint("guid-1");
  a.set_active(true);
  a.set_created_at("2026-01-02T03:04:05Z");
  server.reply(kRegister, a);
  QTest::mouseClick(page->registerButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return !wentTo.isEmpty(); }));
  EXPECT_EQ(wentTo, QStringList{"/home"});
  const auto request = server.callsTo(kRegister).back().request<device::RegisterDeviceRequest>();
  EXPECT_EQ(request.name(), "Caja 1");
  EXPECT_EQ(request.store_id(), "s-2");
  EXPECT_EQ(page->shown(), DeviceSetupPage::Shown::empty);
}

}  // namespace
}  // namespace morvia::test
