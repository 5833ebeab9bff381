// The real program end to end, for the payment kinds the counter offers: the owner signs
// in, enrols the terminal, sees "Transferencia" among the checkout's kinds, unticks it
// on the settings page "Medios de pago" and saves; the server then leaves it out, the
// terminal's kinds are synchronised at once and the checkout no longer offers it. The
// page is shown at 1440x900 and 1024x700, light and dark.

#include "end_to_end_fixture.h"

namespace morvia::test {
namespace {

const char* const kOrgPaymentKinds = "/paymentkind.PaymentKindService/ListOrgPaymentKinds";
const char* const kUpdateOrgPaymentKinds = "/paymentkind.PaymentKindService/UpdateOrgPaymentKinds";
// In the settings module at 1440x900: the "Transferencia" row of the payment kinds'
// checklist and the card's "Guardar".
constexpr QPoint kTransferRow(687, 260);
constexpr QPoint kPaymentKindsSave(1140, 311);

// The server's side of the payment kinds: the catalogue (with or without the transfer),
// the organisation's codes (the transfer among them or not), and the save. A route
// answers every request of its path alike, so the terminal's pull of the enabled kinds
// gets the catalogue as it stands.
QByteArray paymentKindRoutes(bool withTransfer, bool transferEnabled) {
  paymentkind::ListPaymentKindsResponse kinds;
  paymentkind::ListOrgPaymentKindsResponse enabled;
  for (const auto& [code, label, change, cashLike] :
       {std::tuple{"cash", "Efectivo", true, true}, std::tuple{"card_debit", "Débito", false, false},
        std::tuple{"card_credit", "Crédito", false, false}, std::tuple{"transfer", "Transferencia", false, false}}) {
    const bool transfer = std::string(code) == "transfer";
    if (!withTransfer && transfer) continue;
    auto* kind = kinds.add_payment_kinds();
    kind->set_code(code);
    kind->set_label(label);
    kind->set_requires_change(change);
    kind->set_is_cash_equivalent(cashLike);
    if (transferEnabled || !transfer) enabled.add_codes(code);
  }
  paymentkind::UpdateOrgPaymentKindsResponse stored;
  stored.set_success(true);
  return route(kPaymentKinds, 0, {}, &kinds) + route(kOrgPaymentKinds, 0, {}, &enabled) +
         route(kUpdateOrgPaymentKinds, 0, {}, &stored);
}

// A suite name of its own: the shared fixture is a class per file outside a unity build,
// and GoogleTest refuses one suite name over two fixture classes.
class SettingsEndToEnd : public EndToEnd {};

TEST_F(SettingsEndToEnd, AnOwnerTurnsOffATransferAndTheCheckoutNoLongerOffersIt) {
  extraRoutes = paymentKindRoutes(true, true);
  startServer();
  writeRoutes(routes(true));
  startDisplay();
  startProgram();
  resize(1440, 900);
  signInAndEnrol();
  if (HasFatalFailure()) return;
  const QImage home = shot(QStringLiteral("home-1440x900"));
  ASSERT_TRUE(waitUntil([&] { return callsTo(kProductsPull) >= 1 && callsTo(kPaymentKinds) >= 1; }, 20000))
      << "the catalogue and the kinds were not pulled; calls:\n" << calledPaths();

  // The checkout before: four kinds.
  key(QStringLiteral("Return"));  // the home's first card, the point of sale, has the keyboard
  shotChanged(QStringLiteral("pos-1440x900"));
  scan(QString::fromLatin1(kBreadBarcode));
  shotChanged(QStringLiteral("pos-scanned"));
  key(QStringLiteral("Return"));
  const QImage before = shotChanged(QStringLiteral("checkout-with-transfer-1440x900"));
  key(QStringLiteral("Escape"));
  shotChanged(QStringLiteral("pos-checkout-closed"));
  click(kPosBack);
  shotChanged(QStringLiteral("home-from-pos"));

  // The payment kinds page, at both sizes.
  click(homeCard(QStringLiteral("Configuración")));
  const QImage settings = shot(QStringLiteral("settings-module"));
  const int orgKindsAsked = callsTo(kOrgPaymentKinds);
  click(menuRow(QStringLiteral("Medios de pago")));
  ASSERT_TRUE(waitUntil([&] { return callsTo(kOrgPaymentKinds) > orgKindsAsked; }, 20000))
      << "the page did not ask for the organisation's kinds; calls:\n" << calledPaths();
  const QImage page = shotChanged(QStringLiteral("payment-kinds-1440x900-light"), settings);
  resize(1024, 700);
  shot(QStringLiteral("payment-kinds-1024x700-light"));
  resize(1440, 900);
  shotChanged(QStringLiteral("payment-kinds-back-1440x900"));

  // "Transferencia" unticked and saved; from now on the server leaves it out.
  click(kTransferRow);
  const QImage unticked = shotChanged(QStringLiteral("payment-kinds-transfer-unticked"), page);
  EXPECT_GT(difference(page, unticked), 0.00003) << "the box did not change";
  extraRoutes = paymentKindRoutes(false, false);
  writeRoutes(routes(true));
  const int kindsPulled = callsTo(kPaymentKinds);
  click(kPaymentKindsSave);
  ASSERT_TRUE(waitUntil([&] { return callsTo(kUpdateOrgPaymentKinds) == 1; }, 20000)) << "the choice was not saved";
  paymentkind::UpdateOrgPaymentKindsRequest saved;
  ASSERT_TRUE(saved.ParseFromString(requestsTo(kUpdateOrgPaymentKinds).back().toStdString()));
  EXPECT_EQ(QList<std::string>(saved.codes().begin(), saved.codes().end()),
            (QList<std::string>{"cash", "card_debit", "card_credit"}));
  EXPECT_TRUE(waitUntil([&] { return callsTo(kPaymentKinds) > kindsPulled; }, 20000))
      << "the terminal's kinds were not synchronised after the save";
  shotChanged(QStringLiteral("payment-kinds-saved"));

  // The checkout after: the transfer is gone.
  click(menuRow(QStringLiteral("Inicio")));
  shotChanged(QStringLiteral("home-from-settings"));
  click(posCard());
  shotChanged(QStringLiteral("pos-again"));
  key(QStringLiteral("Return"));  // the bread is still in the cart
  const QImage after = shotChanged(QStringLiteral("checkout-without-transfer-1440x900"));
  EXPECT_GT(difference(before, after), 0.001) << "the checkout offers the same kinds";
  key(QStringLiteral("Escape"));
  shotChanged(QStringLiteral("pos-checkout-closed-again"));
  click(kPosBack);
  shotChanged(QStringLiteral("home-before-dark"));

  // The page in the dark, at both sizes: the transfer is offered, unticked.
  extraRoutes = paymentKindRoutes(true, false);
  writeRoutes(routes(true));
  click(QPoint(1440 - 26, 22));  // "Mi cuenta"
  shot(QStringLiteral("account-sheet"));
  keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Return")});  // "Oscuro"
  shot(QStringLiteral("account-sheet-dark"));
  key(QStringLiteral("Escape"));
  const QImage darkHome = shot(QStringLiteral("home-dark"));
  EXPECT_LT(meanLightness(darkHome), 0.3) << "the home is not dark";
  click(homeCard(QStringLiteral("Configuración")));
  const QImage darkSettings = shotChanged(QStringLiteral("settings-module-dark"), darkHome);
  EXPECT_GT(difference(darkHome, darkSettings), 0.05) << "the settings did not open";
  click(menuRow(QStringLiteral("Medios de pago")));
  const QImage darkPage = shotChanged(QStringLiteral("payment-kinds-1440x900-dark"), darkSettings);
  EXPECT_LT(meanLightness(darkPage), 0.3) << "the page is not dark";
  resize(1024, 700);
  shot(QStringLiteral("payment-kinds-1024x700-dark"));
}

}  // namespace
}  // namespace morvia::test
