// The organisation's reference lists that the settings feature serves: the activity
// codes of the picker (read from the local table, read again after their sync) and the
// payment kinds (the server's calls, the local list in byte order, the icon of a code).
#include "core/router/view/page_registry.h"
#include "database/app_database.h"
#include "database/daos/reference_daos.h"
#include "domain/lookup_sources.h"
#include "features/payments/data/payment_kind_grpc_datasource.h"
#include "features/payments/presentation/providers/payment_kinds_provider.h"
#include "features/payments/presentation/widgets/payment_kind_icons.h"
#include "features/settings/settings_registration.h"
#include "features/sync_engine/data/schedule/reference_data_sync.h"
#include "proto/acteco.pb.h"
#include "proto/paymentkind.pb.h"
#include "settings_fixture.h"

#include <gtest/gtest.h>

namespace morvia::test {
namespace {

// The test server keys its prepared answers, its failures and its record of calls by these full
// method paths, so a path here has to equal the one the client calls.
const std::string kListActeco = "/acteco.ActecoService/ListActeco";
const std::string kListOrgPaymentKinds = "/paymentkind.PaymentKindService/ListOrgPaymentKinds";
const std::string kUpdateOrgPaymentKinds = "/paymentkind.PaymentKindService/UpdateOrgPaymentKinds";

using ReferenceListsTest = SettingsFixture;

TEST_F(ReferenceListsTest, TheActivityCodePickerReadsTheTableAndReadsItAgainAfterItsSync) {
  // Inserted with the higher code first and the descriptions in alphabetical order, so the
  // expected list, 471100 before 620100, can come from neither the insertion order nor the
  // descriptions: the catalog sorts by code.
  exec(QStringLiteral("INSERT INTO acteco (codigo, descripcion) VALUES ('620100', 'Programación'), "
                      "('471100', 'Venta al por menor')"));
  PageRegistry pages;
  registerSettingsFeature(scope, pages);
  auto catalog = scope.read(actecoCatalogProvider);
  EXPECT_EQ(await(catalog->all()), (QList<ActecoEntity>{{"471100", "Venta al por menor"}, {"620100", "Programación"}}));

  acteco::ListActecoResponse fresh;
  auto* item = fresh.add_items();
  item->set_codigo("561000");
  item->set_descripcion("Restaurantes");
  server.reply(kListActeco, fresh);
  await(scope.read(actecoSyncServiceProvider)->sync());
  // The same catalog object answers from the table again rather than from its first result, and
  // both old codes are gone: the sync replaces the table's content instead of adding to it.
  EXPECT_EQ(await(catalog->all()), (QList<ActecoEntity>{{"561000", "Restaurantes"}}));
}

TEST_F(ReferenceListsTest, TheOrganisationsPaymentKindsAreReadAndReplacedOnTheServer) {
  auto remote = scope.read(paymentKindGrpcDatasourceProvider);
  paymentkind::ListOrgPaymentKindsResponse enabled;
  enabled.add_codes("cash");
  enabled.add_codes("gift_card");
  server.reply(kListOrgPaymentKinds, enabled);
  EXPECT_EQ(await(remote->listOrgPaymentKinds()), (QStringList{"cash", "gift_card"}));

  server.reply(kUpdateOrgPaymentKinds, paymentkind::UpdateOrgPaymentKindsResponse());
  // The reply set above serves both rounds. The second round has no codes and must still reach the
  // server as a request of its own, not be skipped as nothing to do.
  for (const QStringList& codes : {QStringList{"transfer", "cash"}, QStringList{}}) {
    EXPECT_FALSE(failureOf(remote->updateOrgPaymentKinds(codes)));
    // Recorded calls pile up over the rounds, so the newest one is the request of this round.
    const auto sent = server.callsTo(kUpdateOrgPaymentKinds).back().request<paymentkind::UpdateOrgPaymentKindsRequest>();
    QStringList got;
    for (const auto& code : sent.codes()) got.append(QString::fromStdString(code));
    EXPECT_EQ(got, codes) << "in the order given, an empty choice included";
  }

  struct Case {
    grpc::StatusCode code;
    std::string serverMessage;
    QString shown;
  };
  // UNAVAILABLE has a fixed text, a message from the server is shown as it came, and without one
  // the number of the status is shown: INTERNAL is 13.
  for (const Case& c : {Case{grpc::StatusCode::UNAVAILABLE, "", "No se pudo conectar con el servidor."},
                        Case{grpc::StatusCode::PERMISSION_DENIED, "Solo administradores", "Solo administradores"},
                        Case{grpc::StatusCode::INTERNAL, "", "Error desconocido (13)"}}) {
    server.fail(kUpdateOrgPaymentKinds, c.code, c.serverMessage);
    const auto failure = failureOf(remote->updateOrgPaymentKinds({"cash"}));
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->is<PaymentKindException>());
    EXPECT_EQ(failure->message(), c.shown);
  }
}

TEST_F(ReferenceListsTest, TheLocalPaymentKindsComeByLabelInByteOrder) {
  QList<db::PaymentKindsCompanion> rows;
  // The order wanted follows from the first byte in UTF-8: E is 0x45, V 0x56, c 0x63 and Á starts
  // with 0xC3, so capitals precede small letters and the accented word comes last.
  for (const char* label : {"Ábaco", "cheque", "Vale", "Efectivo"}) {
    db::PaymentKindsCompanion row;
    // Sorted by these lower-case codes, cheque would come before efectivo, so the expected list
    // also shows that the label decides.
    row.code = QString::fromUtf8(label).toLower();
    row.label = QString::fromUtf8(label);
    rows.append(row);
  }
  await(database().paymentKindsDao().replaceAll(rows));
  auto kinds = scope.read(paymentKindsProvider);
  ASSERT_TRUE(waitUntil([&] { return kinds->state().hasValue() && !kinds->state().isLoading(); }));
  QStringList labels;
  for (const auto& kind : kinds->state().value()) labels.append(kind.label);
  EXPECT_EQ(labels, (QStringList{"Efectivo", "Vale", "cheque", "Ábaco"}));
}

TEST(PaymentKindIcons, EachNamedCodeHasItsOwnAndAnyOtherTheGenericCard) {
  // The match is exact: a capital letter, an unlisted code and an empty text fall to the generic
  // icon rather than fail.
  const std::vector<std::pair<QString, PaymentKindIcon>> cases{
      {"cash", PaymentKindIcon::cash},           {"check", PaymentKindIcon::check},
      {"credit", PaymentKindIcon::credit},       {"card_debit", PaymentKindIcon::cardDebit},
      {"card_credit", PaymentKindIcon::cardCredit}, {"transfer", PaymentKindIcon::transfer},
      {"voucher", PaymentKindIcon::voucher},     {"wallet", PaymentKindIcon::wallet},
      {"Cash", PaymentKindIcon::generic},        {"gift_card", PaymentKindIcon::generic},
      {"", PaymentKindIcon::generic},
  };
  for (const auto& [code, icon] : cases) EXPECT_EQ(paymentKindIconOf(code), icon) << code.toStdString();
}

}  // namespace
}  // namespace morvia::test
