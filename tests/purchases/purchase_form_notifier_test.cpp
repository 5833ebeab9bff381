// The form notifier over the real providers and the loopback test server: what a save
// sends for a new and a stored order, and the states of its outcomes.
#include "core/session/api_clients.h"
#include "features/purchases/presentation/providers/purchase_providers.h"
#include "grpc/grpc_test_server.h"
#include "purchase_messages.h"
#include "terminal/terminal_scope_fixture.h"

namespace morvia::test {
namespace {

const std::string kFormPath = "/purchase.PurchaseService/";

class PurchaseFormNotifierTest : public TerminalScopeFixture {
 protected:
  // The client override and the signed-in user are in place before the notifier is read, so what
  // the providers build from them uses the loopback server and user "u-7".
  void SetUp() override {
    TerminalScopeFixture::SetUp();
    scope.overrideValue(apiClientsProvider, std::make_shared<ApiClients>(server.channel(), InterceptorList{}));
    signInUser("org-1", "u-7", "Ana");
    // The provider yields a callable, and calling it gives the notifier that this test keeps.
    form = (*scope.read(purchaseFormNotifierProvider))();
  }

  // Saves and removals finish later, so the state is read only once it has left loading. A timeout
  // is reported, and the state is returned as it stands.
  PurchaseFormState settled() {
    EXPECT_TRUE(waitUntil([&] { return !form->state().isLoading(); }));
    return form->state();
  }

  // Has no id, which makes save() create an order. It carries invoice data on purpose, to show
  // that creating leaves it out and updating sends it.
  static PurchaseSave order() {
    PurchaseSave s;
    s.storeId = "st-1";
    s.supplierId = "sup-1";
    s.orderedAt = PurchaseInstant::of(QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC));
    s.items = {PurchaseItemInput{"p-1", "Harina", "HAR", 3}};
    s.invoiceDueDate = QDate(2026, 4, 1);
    s.invoiceAmountCents = 5000;
    return s;
  }

  GrpcTestServer server;
  std::shared_ptr<PurchaseFormNotifier> form;
};

TEST_F(PurchaseFormNotifierTest, CreatesWithTheUserAndUpdatesAsDraftWithoutStatus) {
  server.reply(kFormPath + "CreatePurchase", purchaseResponse("draft"));
  server.reply(kFormPath + "UpdatePurchase", purchaseResponse("pending"));
  EXPECT_EQ(form->userId(), "u-7");
  form->save(order());
  // Loading is set before save() returns, so a screen can block a second press at once.
  EXPECT_TRUE(form->state().isLoading());
  const auto created = settled();
  ASSERT_EQ(created.kind, PurchaseFormState::Kind::success);
  EXPECT_EQ(created.saved->summary.id, "po-1");
  const auto c = server.callsTo(kFormPath + "CreatePurchase").back().request<purchase::CreatePurchaseRequest>();
  EXPECT_EQ(c.created_by(), "u-7");
  EXPECT_EQ(c.invoice_due_date(), "") << "a new order carries no invoice";
  EXPECT_EQ(c.invoice_amount_cents(), 0);

  form->reset();
  auto update = order();
  // The id alone turns the same data into an update. No status was given, so "draft" is sent.
  update.id = "po-1";
  form->save(update);
  EXPECT_EQ(settled().kind, PurchaseFormState::Kind::success);
  const auto u = server.callsTo(kFormPath + "UpdatePurchase").back().request<purchase::UpdatePurchaseRequest>();
  EXPECT_EQ(u.status(), "draft");
  EXPECT_EQ(u.invoice_due_date(), "2026-04-01");
  EXPECT_EQ(u.invoice_amount_cents(), 5000);
}

TEST_F(PurchaseFormNotifierTest, FailuresCarryTheirMessage) {
  auto update = order();
  update.id = "po-1";
  server.fail(kFormPath + "UpdatePurchase", grpc::StatusCode::NOT_FOUND, "");
  form->save(update);
  EXPECT_EQ(settled(), PurchaseFormState::failure("Orden de compra no encontrada."));

  // The server accepts this save, but the order date in its answer cannot be parsed. That is no
  // refusal, so the general message is shown.
  auto unreadable = purchaseResponse();
  unreadable.mutable_purchase()->mutable_summary()->set_ordered_at("ayer");
  server.reply(kFormPath + "UpdatePurchase", unreadable);
  form->save(update);
  EXPECT_EQ(settled(), PurchaseFormState::failure("Error inesperado. Intenta de nuevo."));

  server.fail(kFormPath + "DeletePurchase", grpc::StatusCode::UNAVAILABLE, "");
  form->remove("po-1");
  EXPECT_EQ(settled(), PurchaseFormState::failure("No se pudo conectar con el servidor."));
  server.reply(kFormPath + "DeletePurchase", purchase::DeletePurchaseResponse());
  form->remove("po-1");
  // A removal ends in its own state, apart from success, because there is no saved order to hand
  // over.
  EXPECT_EQ(settled(), PurchaseFormState::deleted());
}

}  // namespace
}  // namespace morvia::test
