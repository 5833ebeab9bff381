// The real program end to end: Morvia with the real App, a fresh home folder, on an Xvfb
// display, against the test server program (plaintext), started the way scripts/run
// starts it headless (scripts/launch) on a session with no Secret Service: the launcher
// brings up a keyring of its own, the certificate is stored sealed by a key kept there,
// and the sale's boleta is signed (xmlsec1 verifies it) with the cart's total. It walks
// what a new shop owner does: a wrong then a right password, enrolment, the home with the
// organisation's name, a module and back to "Inicio" at 1440x900 and at 1024x700, the
// tax-authority and peripherals settings in both sizes with the scale's labels switched
// to the weight and saved, a sale at the counter (scanner, search window, cart keys,
// checkout with cash and change, a folio block leased, the boleta signed and reported),
// dark mode (the settings pages again), sign-out.

#include "end_to_end_fixture.h"

namespace morvia::test {
namespace {

TEST_F(EndToEnd, ANewShopOwnerSignsInEnrolsWalksTheModulesAndSignsOut) {
  startServer();
  startDisplay();
  startProgram();
  resize(1440, 900);
  const QImage login = shot(QStringLiteral("login-1440x900"));

  // A wrong password: the server refuses, the page says so and keeps the form.
  type(QStringLiteral("ana"));
  key(QStringLiteral("Return"));  // the user field moves on to the password
  type(QStringLiteral("clave-mala"));
  key(QStringLiteral("Return"));
  ASSERT_TRUE(waitUntil([&] { return callsTo(kSignIn) == 1; }, 20000)) << "no sign-in call reached the server";
  const QImage refused = shot(QStringLiteral("login-wrong-password"), 2500);
  EXPECT_GT(difference(login, refused), 0.0005) << "nothing on screen tells of the refusal";

  // The right password: on to the enrolment of this terminal.
  writeRoutes(routes(true));
  key(QStringLiteral("ctrl+a"));
  type(QStringLiteral("clave-buena"));
  key(QStringLiteral("Return"));
  ASSERT_TRUE(waitUntil([&] { return callsTo(kSignIn) == 2; }, 20000)) << "the second sign-in was not sent";
  enrol();
  if (HasFatalFailure()) return;
  const QImage home = shot(QStringLiteral("home-1440x900"));

  // A module, and back to "Inicio" from its menu column.
  click(productsCard());
  const QImage module = shot(QStringLiteral("module-products-1440x900"));
  EXPECT_GT(difference(home, module), 0.2);
  click(menuRow(QStringLiteral("Inicio")));
  const QImage homeAgain = shot(QStringLiteral("home-again-1440x900"));
  EXPECT_LT(difference(home, homeAgain), 0.05) << "not back on the home";

  // The same at 1024x700: the menu is in a drawer behind the page bar's menu button.
  resize(1024, 700);
  const QImage narrowHome = shot(QStringLiteral("home-1024x700"));
  click(productsCard());
  const QImage narrowModule = shot(QStringLiteral("module-products-1024x700"));
  EXPECT_GT(difference(narrowHome, narrowModule), 0.2);
  click(kNarrowMenuButton);
  shot(QStringLiteral("module-drawer-1024x700"));
  key(QStringLiteral("Return"));  // the drawer opens with "Inicio" focused
  const QImage narrowBack = shot(QStringLiteral("home-back-1024x700"));
  EXPECT_LT(difference(narrowHome, narrowBack), 0.05) << "not back on the home";

  // Dark mode from the account sheet, then sign out from it.
  resize(1440, 900);
  const QImage wideHome = shot(QStringLiteral("home-1440x900-before-dark"));

  // The bell opens the notifications drawer from the right edge; Escape closes it.
  click(QPoint(1440 - 66, 22));
  const QImage drawer = shot(QStringLiteral("notifications-drawer"));
  EXPECT_GT(difference(wideHome, drawer), 0.05) << "the drawer did not open";
  key(QStringLiteral("Escape"));
  const QImage drawerClosed = shot(QStringLiteral("notifications-drawer-closed"));
  EXPECT_LT(difference(wideHome, drawerClosed), 0.05) << "the drawer did not close";

  // Settings, then its notification groups page.
  click(homeCard(QStringLiteral("Configuración")));
  const QImage settings = shot(QStringLiteral("settings-module"));
  click(menuRow(QStringLiteral("Notificaciones")));
  EXPECT_GT(difference(settings, shot(QStringLiteral("settings-notification-groups"))), 0.01);
  walkSettingsPages(QStringLiteral("light"));

  // The scale's labels switch to the weight: "Peso", then "Guardar".
  click(kPesoChoice);
  click(kScaleSave);
  ASSERT_TRUE(waitUntil([&] { return callsTo(kUpdateOrgSettings) >= 1; }, 20000)) << "the scale setting was not saved";
  shotChanged(QStringLiteral("settings-peripherals-saved"));
  organization::UpdateOrgSettingsRequest saved;
  ASSERT_TRUE(saved.ParseFromString(requestsTo(kUpdateOrgSettings).back().toStdString()));
  EXPECT_EQ(saved.settings().scale_encoding(), "weight");
  EXPECT_EQ(saved.settings().tax_rate_pct(), 19) << "the other settings go back as they were";
  EXPECT_EQ(saved.settings().razon_social(), "Panadería La Espiga SpA");
  writeRoutes(routes(true, true));  // the server now holds the weight

  click(menuRow(QStringLiteral("Inicio")));
  EXPECT_LT(difference(wideHome, shot(QStringLiteral("home-from-settings"))), 0.05) << "not back on the home";

  // A sale at the counter, with the scanner and the keyboard only once the screen is
  // open: a barcode burst, milk found by name in the search window, one more milk, a
  // line removed and brought back, cash with change, the completed sheet, the next sale.
  ASSERT_TRUE(waitUntil([&] { return callsTo(kProductsPull) >= 1 && callsTo(kPaymentKinds) >= 1; }, 20000))
      << "the catalogue was not pulled; calls:\n" << calledPaths();
  key(QStringLiteral("Return"));  // the home's first card, the point of sale, has the keyboard
  const QImage emptySale = shotChanged(QStringLiteral("pos-empty-1440x900"));
  scan(QString::fromLatin1(kBreadBarcode));
  const QImage scanned = shotChanged(QStringLiteral("pos-scanned-1440x900"));
  EXPECT_GT(difference(emptySale, scanned), 0.005) << "the scanned bread is not in the cart";
  type(QStringLiteral("leche"));
  const QImage typed = grab();
  const QImage search = shotChanged(QStringLiteral("pos-search-window"), typed);
  EXPECT_GT(difference(scanned, search), 0.05) << "the search window did not open";
  key(QStringLiteral("Return"));
  const QImage twoLines = shotChanged(QStringLiteral("pos-two-lines"), search);
  key(QStringLiteral("plus"));
  const QImage moreMilk = shotChanged(QStringLiteral("pos-more-milk"));
  EXPECT_GT(difference(twoLines, moreMilk), 0.0005) << "+ did not change the quantity";
  key(QStringLiteral("Delete"));
  const QImage removed = shotChanged(QStringLiteral("pos-line-removed"));
  EXPECT_GT(difference(moreMilk, removed), 0.005) << "Delete did not remove the line";
  key(QStringLiteral("ctrl+z"));
  shotChanged(QStringLiteral("pos-line-back"));

  // Enter on the empty code field opens checkout; F2 takes cash, the tendered amount and
  // Enter charge. The terminal has no folio block yet: the charge leases one.
  key(QStringLiteral("Return"));
  shotChanged(QStringLiteral("checkout-1440x900"));
  key(QStringLiteral("F2"));
  type(QStringLiteral("10000"));
  shotChanged(QStringLiteral("checkout-cash-tendered"));
  key(QStringLiteral("Return"));
  ASSERT_TRUE(waitUntil([&] { return callsTo(kLeaseFolios) >= 1; }, 20000)) << "no folio was asked for";
  ASSERT_TRUE(waitUntil([&] { return callsTo(kCreateSale) >= 1; }, 20000)) << "the sale was not uploaded";
  shotChanged(QStringLiteral("pos-sale-completed"));
  expectSignedBoleta(189000 + 2 * 109000);
  const QList<QByteArray> uploaded = requestsTo(kCreateSale);
  sale::CreateSaleRequest sold;
  ASSERT_TRUE(sold.ParseFromString(uploaded.back().toStdString()));
  EXPECT_EQ(sold.total_cents(), 189000 + 2 * 109000);
  ASSERT_EQ(sold.items_size(), 2);
  EXPECT_EQ(sold.items(0).product_id(), "p-pan");
  EXPECT_EQ(sold.items(1).product_id(), "p-leche");
  EXPECT_EQ(sold.items(1).quantity(), 2);
  ASSERT_EQ(sold.payments_size(), 1);
  EXPECT_EQ(sold.payments(0).method(), "cash");
  // "Listo (Enter)"; without a printer the ticket's preview follows, Escape closes it.
  key(QStringLiteral("Return"));
  shotChanged(QStringLiteral("pos-ticket-preview"));
  key(QStringLiteral("Escape"));
  const QImage nextSale = shotChanged(QStringLiteral("pos-next-sale"));
  EXPECT_LT(difference(emptySale, nextSale), 0.05) << "the next sale does not start empty";

  // A cashier's shift by keyboard alone at 1024x700: the drawer opened from F10, a scan,
  // a scale label, the charge, and the drawer closed from F10.
  resize(1024, 700);
  shiftByKeyboard(QStringLiteral("1024x700"));

  // The narrow window: one scanned line, and checkout over it.
  scan(QString::fromLatin1(kBreadBarcode));
  shotChanged(QStringLiteral("pos-1024x700"));
  key(QStringLiteral("Return"));
  shotChanged(QStringLiteral("checkout-1024x700"));
  key(QStringLiteral("Escape"));
  shotChanged(QStringLiteral("pos-checkout-closed-1024x700"));
  resize(1440, 900);
  click(kPosBack);
  shotChanged(QStringLiteral("home-after-sale"));
  click(QPoint(1440 - 26, 22));  // "Mi cuenta"
  shot(QStringLiteral("account-sheet"));
  // The sheet opens with "Sistema" focused; "Claro", "Oscuro" follow.
  keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Return")});
  shot(QStringLiteral("account-sheet-dark"));
  key(QStringLiteral("Escape"));
  const QImage darkHome = shot(QStringLiteral("home-dark-1440x900"));
  EXPECT_LT(meanLightness(darkHome), 0.3) << "the home is not dark";

  // The tax-authority and peripherals settings in the dark.
  click(homeCard(QStringLiteral("Configuración")));
  shot(QStringLiteral("settings-module-dark"));
  walkSettingsPages(QStringLiteral("dark"));
  click(menuRow(QStringLiteral("Inicio")));
  EXPECT_LT(difference(darkHome, shot(QStringLiteral("home-dark-from-settings"))), 0.05) << "not back on the home";

  // The selling screen in the dark: a shift by keyboard alone, then the line left in the
  // cart and one more.
  click(posCard());
  shotChanged(QStringLiteral("pos-dark-before-shift-1440x900"));
  shiftByKeyboard(QStringLiteral("dark-1440x900"), 6385 + 1890);  // the bread left in the cart
  scan(QString::fromLatin1(kBreadBarcode));
  EXPECT_LT(meanLightness(shotChanged(QStringLiteral("pos-dark-1440x900"))), 0.3);
  key(QStringLiteral("Return"));
  shotChanged(QStringLiteral("checkout-dark-1440x900"));
  key(QStringLiteral("Escape"));
  resize(1024, 700);
  shotChanged(QStringLiteral("pos-dark-1024x700"));
  key(QStringLiteral("Return"));
  shotChanged(QStringLiteral("checkout-dark-1024x700"));
  key(QStringLiteral("Escape"));
  resize(1440, 900);
  click(kPosBack);
  const QImage ownerHome = shotChanged(QStringLiteral("home-dark-after-sale"));

  // A role that opens "Ventas" only, by keyboard in its editor: the name, Tab to the
  // module switches ("Punto de Venta", "Productos", "Ventas"), Space, then the bar's
  // "Guardar".
  click(homeCard(QStringLiteral("Usuarios")));
  shotChanged(QStringLiteral("users-people-dark"));
  click(menuRow(QStringLiteral("Roles")));
  ASSERT_TRUE(waitUntil([&] { return callsTo(kListRoles) >= 1; }, 20000)) << "the roles were not asked for";
  shotChanged(QStringLiteral("users-roles-dark"));
  click(kNewInBar);
  shotChanged(QStringLiteral("role-editor-new"));
  type(QStringLiteral("Ventas"));
  keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("space")});
  shotChanged(QStringLiteral("role-editor-ventas-on"));
  sellerRole = true;
  writeRoutes(routes(true, true));
  // The editor's height follows its content: its bar's "Guardar" (the smaller of its two)
  // is found by its text.
  click(widgetShowing(QStringLiteral("Guardar")).center());
  ASSERT_TRUE(waitUntil([&] { return callsTo(kCreateRole) == 1; }, 20000)) << "the role was not sent";
  user::CreateRoleRequest role;
  ASSERT_TRUE(role.ParseFromString(requestsTo(kCreateRole).back().toStdString()));
  EXPECT_EQ(role.name(), "Ventas");
  ASSERT_EQ(role.permissions_size(), 1);
  EXPECT_EQ(role.permissions(0).module(), "sales");
  EXPECT_EQ(role.permissions(0).operation(), "view");
  shotChanged(QStringLiteral("users-roles-after-create"));

  // A user with that role: name, e-mail, the second role of the list, the two stores
  // passed over, the password twice, and the form's "Guardar" after them.
  click(menuRow(QStringLiteral("Personas")));
  ASSERT_TRUE(waitUntil([&] { return callsTo(kListUsers) >= 1; }, 20000)) << "the users were not asked for";
  shotChanged(QStringLiteral("users-people-list"));
  click(kNewInBar);
  shotChanged(QStringLiteral("user-form-new"));
  type(QStringLiteral("Luis Soto"));
  key(QStringLiteral("Tab"));
  type(QStringLiteral("luis@laespiga.cl"));
  keys({QStringLiteral("Tab"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Tab"), QStringLiteral("Tab"),
        QStringLiteral("Tab")});
  type(QStringLiteral("clave-luis-1"));
  key(QStringLiteral("Tab"));
  type(QStringLiteral("clave-luis-1"));
  key(QStringLiteral("Tab"));
  shot(QStringLiteral("user-form-filled"));
  key(QStringLiteral("Return"));
  ASSERT_TRUE(waitUntil([&] { return callsTo(kCreateUser) == 1; }, 20000)) << "the user was not sent";
  user::CreateUserRequest created;
  ASSERT_TRUE(created.ParseFromString(requestsTo(kCreateUser).back().toStdString()));
  EXPECT_EQ(created.name(), "Luis Soto");
  EXPECT_EQ(created.email(), "luis@laespiga.cl");
  EXPECT_EQ(created.role_id(), "r-ventas");
  EXPECT_EQ(created.password(), "clave-luis-1");
  shotChanged(QStringLiteral("users-people-after-create"));
  click(menuRow(QStringLiteral("Inicio")));
  shotChanged(QStringLiteral("home-dark-after-users"));

  click(QPoint(1440 - 26, 22));
  shot(QStringLiteral("account-sheet-dark-again"));
  // "Claro", "Oscuro", "Cambiar contraseña", "Cerrar sesión"; the confirmation opens with the
  // keyboard on its safe "Cancelar", so signing out takes a Tab to "Cerrar sesión".
  keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
        QStringLiteral("Return")});
  shot(QStringLiteral("sign-out-confirmation"));
  keys({QStringLiteral("Tab"), QStringLiteral("Return")});
  ASSERT_TRUE(waitUntil([&] { return callsTo(kSignOut) == 1; }, 20000)) << "no remote sign-out";
  const QImage signedOut = shot(QStringLiteral("login-dark-after-sign-out"));
  EXPECT_LT(meanLightness(signedOut), 0.3);
  EXPECT_GT(difference(darkHome, signedOut), 0.2);

  // The seller signs in on the same terminal: the home offers "Ventas" alone, where
  // the owner's had the point of sale's green card and every other module.
  asSeller = true;
  writeRoutes(routes(true, true));
  const int usersAsked = callsTo(kListUsers), rolesAsked = callsTo(kListRoles), stockAsked = callsTo(kListStock);
  type(QStringLiteral("luis@laespiga.cl"));
  key(QStringLiteral("Return"));
  type(QStringLiteral("clave-luis-1"));
  key(QStringLiteral("Return"));
  ASSERT_TRUE(waitUntil([&] { return callsTo(kSignIn) == 3; }, 20000)) << "the seller's sign-in was not sent";
  const QImage sellerHome = shotChanged(QStringLiteral("home-seller-dark"), signedOut);
  EXPECT_GT(difference(ownerHome, sellerHome), 0.02) << "the seller sees the owner's home";
  EXPECT_FALSE(blockOf(sellerHome, qRgb(0x0E, 0x7A, 0x57)).isValid()) << "the point of sale is offered to the seller";

  // The seller's "Ventas": its menu lists what the role opens, at both sizes and in both
  // themes, and nothing the role does not allow is asked of the server on the way (the
  // users and roles an owner's sign-in reads, the stock).
  click(homeCard(QStringLiteral("Ventas")));
  const QImage sales = shotChanged(QStringLiteral("seller-sales-dark-1440x900"), sellerHome);
  EXPECT_GT(difference(sellerHome, sales), 0.02) << "Ventas did not open";
  key(QStringLiteral("F5"));
  shot(QStringLiteral("seller-sales-refreshed"));
  resize(1024, 700);
  shot(QStringLiteral("seller-sales-dark-1024x700"));
  theme(false);
  shotChanged(QStringLiteral("seller-sales-light-1024x700"));
  resize(1440, 900);
  shot(QStringLiteral("seller-sales-light-1440x900"));
  EXPECT_EQ(callsTo(kListUsers), usersAsked) << calledPaths();
  EXPECT_EQ(callsTo(kListRoles), rolesAsked) << calledPaths();
  EXPECT_EQ(callsTo(kListStock), stockAsked) << calledPaths();
}

}  // namespace
}  // namespace morvia::test
