// The payment kinds tab against the gRPC test server and a real database file: the
// checklist in catalogue order, the codes sent in the order ticked, the local table the
// sync then replaces, a failed save, and the confirmation an empty choice asks for.
#include "administration_fixture.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/refresh_action.h"
#include "features/administration/presentation/pages/payment_kinds_settings_page.h"
#include "features/administration/presentation/providers/org_payment_kinds_notifier.h"
#include "features/payments/presentation/providers/payment_kinds_provider.h"
#include "features/settings/presentation/widgets/settings_save_button.h"
#include "proto/paymentkind.pb.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace morvia::test {
namespace {

// Runs the payment kinds page against a small scripted catalogue and follows one choice through
// its stages: ticks in the page, codes in the update request, then the filtered list that fills
// the local payment_kinds table. The server's filtered answer is worked out from the last update
// it received, so the sync after a save sees the new choice. The answer with the organisation's
// stored kinds is fixed, however, and a reload brings back transfer and cash whatever was saved
// before.
const std::string kListPaymentKinds = "/paymentkind.PaymentKindService/ListPaymentKinds";
const std::string kListOrgPaymentKinds = "/paymentkind.PaymentKindService/ListOrgPaymentKinds";
const std::string kUpdateOrgPaymentKinds = "/paymentkind.PaymentKindService/UpdateOrgPaymentKinds";

class PaymentKindsPageTest : public AdministrationFixture {
 protected:
  void SetUp() override {
    AdministrationFixture::SetUp();
    // The whole catalogue, or only what the organisation enabled (as stored by the last update).
    server.onUnary<paymentkind::ListPaymentKindsRequest, paymentkind::ListPaymentKindsResponse>(
        kListPaymentKinds, [this](const paymentkind::ListPaymentKindsRequest& request, const ReceivedCall&) {
          paymentkind::ListPaymentKindsResponse answer;
          for (const auto& [code, label] : {std::pair{"cash", "Efectivo"}, std::pair{"card_debit", "Débito"},
                                            std::pair{"transfer", "Transferencia"}, std::pair{"gift", "Gift card"}}) {
            // enabled() is asked when the call arrives, not when the handler is set up. That is
            // why a list call made after an update already reflects it.
            if (request.only_enabled() && !enabled().contains(QString::fromUtf8(code))) continue;
            auto* item = answer.add_payment_kinds();
            item->set_code(code);
            item->set_label(label);
          }
          return answer;
        });
    paymentkind::ListOrgPaymentKindsResponse org;
    // Transfer comes before cash, the reverse of the catalogue, so a test can tell the order of
    // the choice from the order of the boxes.
    org.add_codes("transfer");
    org.add_codes("cash");
    server.reply(kListOrgPaymentKinds, org);
    server.reply(kUpdateOrgPaymentKinds, paymentkind::UpdateOrgPaymentKindsResponse());
  }
  // Before any update this is the starting pair; afterwards it is the codes of the last request
  // received. A request the server refused counts as well, so after a failed save this is what was
  // asked for, not what was stored.
  QStringList enabled() const {
    const auto updates = server.callsTo(kUpdateOrgPaymentKinds);
    if (updates.empty()) return {"transfer", "cash"};
    const auto request = updates.back().request<paymentkind::UpdateOrgPaymentKindsRequest>();
    QStringList codes;
    for (const auto& code : request.codes()) codes << QString::fromStdString(code);
    return codes;
  }
  PaymentKindsSettingsPage* openPage() {
    auto* page = new PaymentKindsSettingsPage(scope, *router);
    host(page, 1024, 700);
    EXPECT_TRUE(waitUntil([&] { return page->notifier()->loaded() != nullptr; }));
    flushEvents();
    return page;
  }
  // The inner query does the sorting because group_concat() promises no order of its own. The
  // order is by label and not by code: Débito, Efectivo, Transferencia gives
  // card_debit,cash,transfer.
  QString localKinds() {
    return queryOne(QStringLiteral("SELECT group_concat(code, ',') FROM (SELECT code FROM payment_kinds ORDER BY label)"));
  }
};

TEST_F(PaymentKindsPageTest, TheChoiceIsSentInTheOrderTickedAndTheLocalKindsFollow) {
  PaymentKindsSettingsPage* page = openPage();
  for (const auto& [code, ticked] : {std::pair{"cash", true}, std::pair{"card_debit", false}, std::pair{"transfer", true},
                                     std::pair{"gift", false}}) {
    ASSERT_NE(page->checkBox(code), nullptr) << code;
    EXPECT_EQ(page->checkBox(code)->isChecked(), ticked) << code;
  }
  // The choice starts as transfer, cash. Taking transfer off leaves cash, ticking card_debit
  // appends it, and ticking transfer again puts it last: cash, card_debit, transfer. A choice
  // rebuilt from the boxes would come out in the same order here, so the failed-save test, with
  // transfer first, is the one that tells them apart.
  QTest::mouseClick(page->checkBox("transfer"), Qt::LeftButton);  // off
  QTest::mouseClick(page->checkBox("card_debit"), Qt::LeftButton);
  QTest::mouseClick(page->checkBox("transfer"), Qt::LeftButton);  // on again: at the end
  EXPECT_EQ(page->notifier()->loaded()->selectedCodes, (QStringList{"cash", "card_debit", "transfer"}));

  QTest::mouseClick(page->saveButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return page->notifier()->loaded()->saved; }));
  flushEvents();
  EXPECT_EQ(enabled(), (QStringList{"cash", "card_debit", "transfer"}));
  EXPECT_EQ(snackText(), "Medios de pago actualizados");
  const auto calls = server.calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls.back().path, kListPaymentKinds) << "the sync runs after the update";
  EXPECT_TRUE(calls.back().request<paymentkind::ListPaymentKindsRequest>().only_enabled());
  EXPECT_EQ(localKinds(), "card_debit,cash,transfer") << "the counter's table holds the new choice";

  // Switching "Transferencia" off takes it out of the kinds the counter's checkout offers.
  auto offered = scope.read(paymentKindsProvider);
  // Gives an empty list while the provider has no value, so the waits below can poll it from the
  // start without reading a missing value.
  auto labels = [&] {
    QStringList out;
    if (offered->state().hasValue())
      for (const PaymentKindEntity& kind : offered->state().value()) out << kind.label;
    return out;
  };
  // The provider must hold the three kinds before one is switched off; otherwise the next wait
  // would not show that a kind was taken out of a list already in use.
  ASSERT_TRUE(waitUntil([&] { return labels() == QStringList{"Débito", "Efectivo", "Transferencia"}; }));
  QTest::mouseClick(page->checkBox("transfer"), Qt::LeftButton);
  QTest::mouseClick(page->saveButton(), Qt::LeftButton);
  // Waits for the offered labels and not for the saved flag, which the first save has already set.
  // The labels change at the end of the chain, after the update and the sync.
  ASSERT_TRUE(waitUntil([&] { return labels() == QStringList{"Débito", "Efectivo"}; }));
  EXPECT_EQ(localKinds(), "card_debit,cash");
}

TEST_F(PaymentKindsPageTest, AFailedSaveKeepsTheChoiceAndAnEmptyChoiceIsConfirmedFirst) {
  PaymentKindsSettingsPage* page = openPage();
  const QString before = localKinds();
  server.fail(kUpdateOrgPaymentKinds, grpc::StatusCode::UNAVAILABLE, "");
  QTest::mouseClick(page->checkBox("gift"), Qt::LeftButton);
  QTest::mouseClick(page->saveButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return page->notifier()->loaded()->saveError.has_value(); }));
  flushEvents();
  EXPECT_EQ(snackText(), "No se pudo conectar con el servidor.");
  EXPECT_TRUE(snackIsError());
  // Gift was ticked last and stands last, behind the stored order transfer, cash. The failed save
  // neither dropped it nor put the codes in catalogue order.
  EXPECT_EQ(page->notifier()->loaded()->selectedCodes, (QStringList{"transfer", "cash", "gift"}));
  EXPECT_EQ(localKinds(), before) << "a failed update leaves the local kinds";

  // Nothing ticked: asked first; cancelling sends nothing.
  server.reply(kUpdateOrgPaymentKinds, paymentkind::UpdateOrgPaymentKindsResponse());
  // These three are exactly the codes the failed save left ticked, so one click on each leaves
  // nothing chosen.
  for (const char* code : {"transfer", "cash", "gift"}) QTest::mouseClick(page->checkBox(code), Qt::LeftButton);
  // The refused update is already in this count, so the check after cancelling compares with it
  // and not with zero.
  const size_t updates = server.callsTo(kUpdateOrgPaymentKinds).size();
  QTest::mouseClick(page->saveButton(), Qt::LeftButton);
  flushEvents();
  ASSERT_FALSE(ModalOverlay::openOverlays().isEmpty()) << "an empty choice asks first";
  ModalOverlay::openOverlays().last()->dismiss();
  flushEvents();
  EXPECT_EQ(server.callsTo(kUpdateOrgPaymentKinds).size(), updates);

  QTest::mouseClick(page->saveButton(), Qt::LeftButton);
  flushEvents();
  auto* confirm = ModalOverlay::openOverlays().last()->findChild<QPushButton*>(QStringLiteral("EmptyPaymentKindsConfirm"));
  ASSERT_NE(confirm, nullptr);
  QTest::mouseClick(confirm, Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return page->notifier()->loaded()->saved; }));
  // An empty list here proves that an update with no codes was sent. Without any update enabled()
  // would give the starting pair, and after the refused one alone it would give three codes.
  EXPECT_TRUE(enabled().isEmpty());
  EXPECT_EQ(localKinds(), before) << "an empty answer never empties the counter's kinds";
}

// A refresh never drops ticks not yet saved without asking: "Cancelar" keeps them,
// "Descartar" reads the stored kinds again; with nothing unsaved (after a save too) it
// refreshes at once.
TEST_F(PaymentKindsPageTest, ARefreshAsksBeforeDroppingUnsavedTicks) {
  PaymentKindsSettingsPage* page = openPage();
  auto* refresh = page->findChild<RefreshButton*>();
  ASSERT_NE(refresh, nullptr);
  const auto listed = [&] { return server.callsTo(kListOrgPaymentKinds).size(); };
  // Looks through the open overlays for the discard button and gives null when there is none, so
  // the same lambda serves to show that the question came and that it did not.
  const auto question = [&]() -> QPushButton* {
    for (ModalOverlay* o : ModalOverlay::openOverlays())
      if (auto* yes = o->findChild<QPushButton*>(QStringLiteral("DiscardChangesConfirmButton"))) return yes;
    return nullptr;
  };

  QTest::mouseClick(page->checkBox("gift"), Qt::LeftButton);
  // Taken after the page has loaded, so the first load is not counted and any rise means that a
  // refresh read the kinds again.
  size_t before = listed();
  refresh->click();
  flushEvents();
  ASSERT_NE(question(), nullptr) << "the unsaved tick went without asking";
  ModalOverlay::openOverlays().last()->dismiss();  // "Cancelar"
  flushEvents();
  EXPECT_EQ(listed(), before);
  EXPECT_TRUE(page->checkBox("gift")->isChecked());

  refresh->click();
  flushEvents();
  ASSERT_NE(question(), nullptr);
  question()->click();
  ASSERT_TRUE(waitUntil([&] { return listed() > before && page->notifier()->loaded(); }));
  flushEvents();
  EXPECT_FALSE(page->checkBox("gift")->isChecked()) << "the stored kinds are shown again";

  // Saved: nothing to lose, so no question.
  QTest::mouseClick(page->checkBox("gift"), Qt::LeftButton);
  QTest::mouseClick(page->saveButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return page->notifier()->loaded()->saved; }));
  flushEvents();
  // Counted anew after the save. Otherwise a call made before the refresh could satisfy the last
  // wait.
  before = listed();
  refresh->click();
  flushEvents();
  EXPECT_EQ(question(), nullptr);
  ASSERT_TRUE(waitUntil([&] { return listed() > before; }));
}

}  // namespace
}  // namespace morvia::test
