// The two cards that edit organisation settings, as real widgets under the offscreen
// platform against the gRPC test server: the scale encoding of the peripherals page
// (save, spring back, failure, retry) and the taxes and resolution of the tax-authority
// page (validators, what a save sends, the date picker), with screenshots of both pages.
#include "core/theme/app_theme.h"
#include "core/widgets/pill_segmented_control.h"
#include "features/dte/presentation/pages/config_sii_page.h"
#include "features/printing/presentation/pages/peripherals_page.h"
#include "features/settings/presentation/providers/settings_notifier.h"
#include "features/settings/presentation/widgets/settings_module_scaffold.h"
#include "features/settings/presentation/widgets/settings_save_button.h"
#include "proto/sii.pb.h"
#include "settings_fixture.h"

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include <functional>

namespace morvia::test {
namespace {

using namespace test_routes;

// The helpers work on the real controls with mouse and key events, so a test passes through the
// same validators and handlers as a user. The server's answers must be in place before a card is
// shown, because showing it starts the load.
class SettingsCardsTest : public SettingsFixture {
 protected:
  // Returns once the load has ended, well or badly, which lets the failure tests use it too. The
  // flush then gives the widgets a chance to follow the new state. The wait is an EXPECT because
  // gtest's ASSERT macros cannot be used in a function that returns a value.
  ScaleEncodingCard* showScaleCard() {
    auto* page = new PeripheralsPage(scope);
    host(page);
    ScaleEncodingCard* card = page->scaleCard();
    EXPECT_TRUE(waitUntil([&] { return !std::holds_alternative<SettingsLoading>(card->notifier().state()); }));
    flushEvents();
    return card;
  }
  // Waits in the same way as showScaleCard(), on the notifier that belongs to the taxes card.
  SiiTaxesCard* showTaxesCard() {
    auto* page = new ConfigSiiPage(scope);
    host(page);
    SiiTaxesCard* card = page->taxesCard();
    EXPECT_TRUE(waitUntil([&] { return !std::holds_alternative<SettingsLoading>(card->notifier().state()); }));
    flushEvents();
    return card;
  }
  // Finds the pill through the value of its item, relying on items() and pills() having the same
  // order. An encoding without an item clicks nothing.
  static void choose(PillSegmentedControl* control, ScaleEncoding encoding) {
    for (int i = 0; i < control->items().size(); ++i)
      if (control->items()[i].value.toInt() == int(encoding)) QTest::mouseClick(control->pills()[i], Qt::LeftButton);
  }
  static ScaleEncoding shown(PillSegmentedControl* control) {
    return static_cast<ScaleEncoding>(control->selected().toInt());
  }
  // A hidden line gives an empty text instead of being left out, so the position in the list still
  // tells which field an error belongs to.
  static QStringList errorTexts(SiiTaxesCard* card) {
    QStringList out;
    for (QLabel* line : card->errorLines()) out << (line->isVisible() ? line->text() : QString());
    return out;
  }
  // The old text is cleared first, since key clicks insert into what is there. An empty text
  // therefore leaves an empty field.
  static void type(QLineEdit* edit, const QString& text) {
    edit->clear();
    QTest::keyClicks(edit, text);
  }

  // mkpath creates the missing parent folders as well and succeeds when the folder already exists,
  // so repeated runs write to the same place.
  static QString screenshotFolder() {
    const QString folder = qEnvironmentVariable("MORVIA_TEST_TMP", QDir::tempPath()) + QStringLiteral("/settings-screens");
    QDir().mkpath(folder);
    return folder;
  }
};

TEST_F(SettingsCardsTest, TheScaleChoiceStaysPickedWhileSavingAndAfterAFailedSave) {
  serveOrganisation();
  auto* card = showScaleCard();
  ASSERT_TRUE(card->form()->isVisible());
  EXPECT_EQ(shown(card->encodingChoice()), ScaleEncoding::weight) << "the stored value";
  EXPECT_EQ(card->encodingChoice()->items()[0].label, "Precio");
  EXPECT_EQ(card->encodingChoice()->items()[1].label, "Peso");

  choose(card->encodingChoice(), ScaleEncoding::price);
  EXPECT_EQ(card->shownEncoding(), ScaleEncoding::price);
  // The held call stays unanswered, which keeps the card in its saving state long enough to look
  // at it.
  server.hold(kUpdateOrgSettings);
  QTest::mouseClick(card->saveButton(), Qt::LeftButton);
  EXPECT_TRUE(card->saveButton()->isBusy());
  EXPECT_FALSE(card->saveButton()->isEnabled());
  EXPECT_EQ(shown(card->encodingChoice()), ScaleEncoding::price) << "the pick stays while saving";

  // The click returns before the request has reached the server, so the record of calls can be
  // read only after this wait.
  ASSERT_TRUE(waitUntil([&] { return server.openCalls().size() == 1; }));
  EXPECT_TRUE(server.callsTo(kUpdateOrganization).empty()) << "the organisation, unchanged here, is not sent";
  EXPECT_EQ(settingsSent().front().scale_encoding(), "price");
  EXPECT_EQ(settingsSent().front().razon_social(), "Almacén Sur SpA") << "the other settings go unchanged";
  answerHeldUpdates();
  ASSERT_TRUE(waitUntil([&] { return !card->saveButton()->isBusy(); }));
  EXPECT_EQ(shown(card->encodingChoice()), ScaleEncoding::price);
  EXPECT_EQ(snackText(), "Configuración guardada");
  EXPECT_FALSE(snackIsError());
  // The local row is waited for on its own: an idle button is not taken as proof that the row has
  // been written.
  ASSERT_TRUE(waitUntil([&] { return queryOne(QStringLiteral("SELECT scale_encoding FROM sii_emisor_config")) == "price"; }));

  // A failed save keeps the pick, so pressing "Guardar" again retries it.
  serveOrganisation();
  // Set after serveOrganisation(), which installs a handler for this same path and would otherwise
  // replace the failure. Loading is not affected.
  server.fail(kUpdateOrgSettings, grpc::StatusCode::UNAVAILABLE, "");
  choose(card->encodingChoice(), ScaleEncoding::weight);
  QTest::mouseClick(card->saveButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return card->saveButton()->isEnabled(); }));
  EXPECT_EQ(shown(card->encodingChoice()), ScaleEncoding::weight);
  EXPECT_EQ(snackText(), "No se pudo conectar con el servidor.");
  EXPECT_TRUE(snackIsError());
  serveOrganisation();
  QTest::mouseClick(card->saveButton(), Qt::LeftButton);
  // The snack bar showed the error until now, so the change of its text marks the end of the
  // retry.
  ASSERT_TRUE(waitUntil([&] { return snackText() == "Configuración guardada"; }));
  EXPECT_EQ(settingsSent().back().scale_encoding(), "weight");
}

TEST_F(SettingsCardsTest, AFailedLoadShowsTheSettingsErrorViewAndItsRetryLoadsAgain) {
  // Functions rather than finished cards, because a card loads as soon as it is shown and the
  // failure has to be set on the server before that.
  const std::vector<std::function<QWidget*()>> cards{[this] { return showScaleCard(); },
                                                     [this] { return showTaxesCard(); }};
  for (const auto& show : cards) {
    serveOrganisation();
    // The organisation and the stores still answer; one failed call of the load is enough to bring
    // up the error view.
    server.fail(kGetOrgSettings, grpc::StatusCode::UNAVAILABLE, "");
    QWidget* card = show();
    auto* view = card->findChild<SettingsErrorView*>();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->messageLabel()->text(), "No se pudo conectar con el servidor.");
    EXPECT_EQ(view->retryButton()->text(), "Reintentar");
    // The record also holds the calls of the card shown in the earlier round, so the retry is
    // measured as one more than the count just before it.
    const auto before = server.callsTo(kGetOrgSettings).size();
    serveOrganisation();
    QTest::mouseClick(view->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return server.callsTo(kGetOrgSettings).size() == before + 1; }));
    // The save button may not exist yet while the card reloads; value(0) gives a null pointer for
    // an empty list, so the condition stays false until there is a visible one.
    ASSERT_TRUE(waitUntil([&] { return card->findChildren<SettingsSaveButton*>().value(0) &&
                                       card->findChildren<SettingsSaveButton*>().value(0)->isVisible(); }));
    // Pending events run before the search, so that an error view waiting for its deletion is not
    // found as a leftover child.
    flushEvents();
    EXPECT_FALSE(card->findChild<SettingsErrorView*>());
  }
}

TEST_F(SettingsCardsTest, TheTaxFieldsAreFilledFromTheStoredSettingsAndCheckedBeforeSaving) {
  serveOrganisation();
  auto* card = showTaxesCard();
  // The stored 19 is shown with two decimals, and the stored ISO date 2000-11-07 with the day
  // first.
  EXPECT_EQ(card->taxRateField()->text(), "19.00");
  EXPECT_EQ(card->branchField()->text(), "81234");
  EXPECT_EQ(card->dateField()->text(), "07-11-2000");
  EXPECT_EQ(card->numberField()->text(), "80");

  struct Case {
    QString taxRate;
    QString number;
    QStringList errors;  // under the four fields, in order
  };
  const QString none;
  // Blank text counts as missing, so two spaces are refused like an empty rate. The row with "19%"
  // and "8a" expects two errors at once: checking does not stop at the first bad field.
  // 99999999999 has digits only but exceeds a 32-bit integer, whose maximum is 2147483647, and is
  // refused like a text that is no number.
  const std::vector<Case> refused{
      {"", "80", {"Campo requerido", none, none, none}},
      {"  ", "80", {"Campo requerido", none, none, none}},
      {"101", "80", {"El valor debe estar entre 0 y 100", none, none, none}},
      {"-1", "80", {"El valor debe estar entre 0 y 100", none, none, none}},
      {"19%", "8a", {"Ingresa un número válido", none, none, "Ingresa un número válido"}},
      {"19", "-3", {none, none, none, "Ingresa un número válido"}},
      {"19", "99999999999", {none, none, none, "Ingresa un número válido"}},
  };
  for (const Case& c : refused) {
    type(card->taxRateField(), c.taxRate);
    type(card->numberField(), c.number);
    QTest::mouseClick(card->saveButton(), Qt::LeftButton);
    flushEvents();
    EXPECT_EQ(errorTexts(card), c.errors) << c.taxRate.toStdString() << " / " << c.number.toStdString();
  }
  EXPECT_TRUE(server.callsTo(kUpdateOrgSettings).empty());

  // Accepted: a decimal comma, an empty number, bounds included; errors go with the
  // next attempt.
  struct Saved {
    QString taxRate;
    QString number;
    double sentRate;
    int sentNumber;
    QString shownAfter;
  };
  // "19,5" is read as 19.5 and comes back as "19.50"; an empty number is sent and then shown as 0;
  // " 12 " loses its spaces. The rates differ from row to row and from the stored 19, so no save
  // is skipped for want of a change.
  const std::vector<Saved> accepted{
      {"19,5", "", 19.5, 0, "19.50"},
      {"0", " 12 ", 0, 12, "0.00"},
      {"100", "0", 100, 0, "100.00"},
  };
  for (const Saved& c : accepted) {
    type(card->taxRateField(), c.taxRate);
    type(card->branchField(), QStringLiteral("  81235 "));
    type(card->numberField(), c.number);
    const auto sentBefore = settingsSent().size();
    QTest::mouseClick(card->saveButton(), Qt::LeftButton);
    // Checked straight after the click, without waiting for the server: the errors left by the
    // last refused attempt are gone once the input passes the checks.
    EXPECT_EQ(errorTexts(card), QStringList(4, QString()));
    // Both conditions are needed. The request is recorded while its answer is still on the way,
    // and the fields take their stored form only after the answer.
    ASSERT_TRUE(waitUntil([&] { return settingsSent().size() == sentBefore + 1 && !card->saveButton()->isBusy(); }));
    flushEvents();
    const auto sent = settingsSent().back();
    EXPECT_EQ(sent.tax_rate_pct(), c.sentRate);
    EXPECT_EQ(sent.nro_resol(), c.sentNumber);
    EXPECT_EQ(sent.cdg_sii_sucur(), "81235");
    // The date was not touched, and goes out in ISO form although the field shows it as
    // 07-11-2000.
    EXPECT_EQ(sent.fch_resol(), "2000-11-07");
    EXPECT_EQ(sent.scale_encoding(), "weight") << "the fields of the other pages go as loaded";
    EXPECT_EQ(card->taxRateField()->text(), c.shownAfter);
    EXPECT_EQ(card->numberField()->text(), QString::number(c.sentNumber));
    EXPECT_EQ(snackText(), "Configuración guardada");
  }
}

TEST_F(SettingsCardsTest, TypedTaxFieldsSurviveTheSaveAndItsFailure) {
  serveOrganisation();
  auto* card = showTaxesCard();
  type(card->taxRateField(), QStringLiteral("10"));
  type(card->branchField(), QStringLiteral("99"));
  server.hold(kUpdateOrgSettings);
  // Return in a field starts the same save as the button, and the busy state is set before the key
  // event returns.
  QTest::keyClick(card->taxRateField(), Qt::Key_Return);
  EXPECT_TRUE(card->saveButton()->isBusy());
  EXPECT_EQ(card->taxRateField()->text(), "10") << "what was typed stays while saving";
  EXPECT_EQ(card->branchField()->text(), "99");
  ASSERT_TRUE(waitUntil([&] { return server.openCalls().size() == 1; }));
  answerHeldUpdates();
  ASSERT_TRUE(waitUntil([&] { return !card->saveButton()->isBusy(); }));
  // The answer repeats the 10 that was sent, and the field is rewritten from it; until then the
  // text stayed as typed.
  EXPECT_EQ(card->taxRateField()->text(), "10.00") << "the stored value, once stored";

  serveOrganisation();
  // The organisation, which this page does not edit, is not sent: a refusal of it cannot
  // hold up the taxes.
  server.fail(kUpdateOrganization, grpc::StatusCode::PERMISSION_DENIED, "Sin permiso para la empresa");
  server.fail(kUpdateOrgSettings, grpc::StatusCode::PERMISSION_DENIED, "Sin permiso");
  type(card->taxRateField(), QStringLiteral("12,5"));
  type(card->numberField(), QStringLiteral("81"));
  card->saveButton()->click();
  ASSERT_TRUE(waitUntil([&] { return !card->saveButton()->isBusy(); }));
  // The comma is still there: the text is neither turned into "12.50" nor reset to the stored
  // 10.00, so the user can correct it or press save again.
  EXPECT_EQ(card->taxRateField()->text(), "12,5") << "a failed save leaves what was typed";
  EXPECT_EQ(card->numberField()->text(), "81");
  EXPECT_EQ(snackText(), "Sin permiso");
  EXPECT_TRUE(snackIsError());
  EXPECT_TRUE(server.callsTo(kUpdateOrganization).empty());
}

// What the server already holds is not written again: a second Return after a save (a
// sheet over the page closed and gave the keyboard back to the field) sends nothing and
// says so; a change typed then is sent.
TEST_F(SettingsCardsTest, ASaveOfWhatIsStoredSendsNothing) {
  serveOrganisation();
  auto* card = showTaxesCard();
  type(card->taxRateField(), QStringLiteral("10"));
  QTest::keyClick(card->taxRateField(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return settingsSent().size() == 1 && !card->saveButton()->isBusy(); }));
  flushEvents();
  // The field now reads "10.00" where "10" was typed, so the comparison that finds no change goes
  // by the number and not by the text.
  QTest::keyClick(card->taxRateField(), Qt::Key_Return);
  flushEvents();
  EXPECT_EQ(settingsSent().size(), 1u) << "the stored values were sent again";
  EXPECT_EQ(snackText(), "No hay cambios que guardar.");
  type(card->taxRateField(), QStringLiteral("11"));
  QTest::keyClick(card->taxRateField(), Qt::Key_Return);
  EXPECT_TRUE(waitUntil([&] { return settingsSent().size() == 2; }));
}

TEST_F(SettingsCardsTest, TheResolutionDateIsPickedFromTheCalendarAndAnUnreadableOneSavesEmpty) {
  auto settings = storedSettings();
  // A text that is no date does not fail the load; the card treats it as having no date.
  settings.set_fch_resol("7 de noviembre");
  serveOrganisation(settings);
  auto* card = showTaxesCard();
  EXPECT_EQ(card->dateField()->text(), "");
  EXPECT_EQ(card->chosenDate(), std::nullopt);

  // Cancelling changes nothing; the calendar opens on today without a chosen date.
  card->dateField()->setFocus();
  QTest::keyClick(card->dateField(), Qt::Key_Space);
  ASSERT_TRUE(waitUntil([] { return !ModalOverlay::openOverlays().isEmpty(); }));
  // The overlay opened last is the picker, and the calendar is looked up inside it rather than in
  // the page.
  auto* calendar = ModalOverlay::openOverlays().last()->findChild<QCalendarWidget*>();
  ASSERT_TRUE(calendar);
  // Today comes from the fixture's fake clock, so the expected date does not depend on the day the
  // test runs.
  EXPECT_EQ(calendar->selectedDate(), clock->now().date());
  EXPECT_EQ(calendar->minimumDate(), QDate(2000, 1, 1));
  EXPECT_EQ(calendar->maximumDate(), QDate(2100, 1, 1));
  ModalOverlay::openOverlays().last()->dismiss();
  flushEvents();
  EXPECT_EQ(card->chosenDate(), std::nullopt);

  // Nothing was typed, yet a request goes out: the unreadable stored text became an empty date,
  // and that difference counts as a change.
  card->saveButton()->click();
  ASSERT_TRUE(waitUntil([&] { return settingsSent().size() == 1; }));
  EXPECT_EQ(settingsSent().back().fch_resol(), "");
  // The button is disabled while saving, so the second save further down needs the first one to
  // have ended.
  ASSERT_TRUE(waitUntil([&] { return !card->saveButton()->isBusy(); }));

  QTest::mouseClick(card->dateField(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([] { return !ModalOverlay::openOverlays().isEmpty(); }));
  // Looked up again because the earlier pointer belongs to the overlay that was dismissed.
  calendar = ModalOverlay::openOverlays().last()->findChild<QCalendarWidget*>();
  // Day and month differ, so a swap of the two would show: the field must read 05-03-2000 and the
  // request 2000-03-05.
  calendar->setSelectedDate(QDate(2000, 3, 5));
  ModalOverlay::openOverlays().last()->findChild<QPushButton*>(QStringLiteral("ResolutionDateAccept"))->click();
  ASSERT_TRUE(waitUntil([&] { return card->chosenDate().has_value(); }));
  EXPECT_EQ(card->dateField()->text(), "05-03-2000");
  card->saveButton()->click();
  ASSERT_TRUE(waitUntil([&] { return settingsSent().size() == 2; }));
  EXPECT_EQ(settingsSent().back().fch_resol(), "2000-03-05");
}

// Checks that the images can be written, not what they look like. Two themes, two sizes and three
// views give twelve files, whose names carry the size and the theme.
TEST_F(SettingsCardsTest, Screenshots) {
  serveOrganisation();
  server.reply("/sii.SiiService/ListCerts", sii::ListSiiCertsResponse());
  server.reply("/sii.SiiService/ListFolios", sii::ListSiiFoliosResponse());
  const QString folder = screenshotFolder();
  for (const bool dark : {false, true}) {
    applyAppTheme(dark ? AppTheme::dark() : AppTheme::light());
    for (const QSize size : {QSize(1024, 700), QSize(1440, 900)}) {
      const QString suffix =
          QStringLiteral("-%1x%2-%3.png").arg(size.width()).arg(size.height()).arg(dark ? "dark" : "light");
      auto* peripherals = new PeripheralsPage(scope);
      QWidget* window = host(peripherals, size.width(), size.height());
      ASSERT_TRUE(waitUntil([&] { return peripherals->scaleCard()->form()->isVisible(); }));
      flushEvents();
      EXPECT_TRUE(window->grab().save(folder + QStringLiteral("/peripherals") + suffix));

      auto* sii = new ConfigSiiPage(scope);
      window = host(sii, size.width(), size.height());
      ASSERT_TRUE(waitUntil([&] { return sii->taxesCard()->form()->isVisible(); }));
      // A rate above 100 is refused on the spot, which puts an error line into the picture and
      // sends nothing to the server.
      type(sii->taxesCard()->taxRateField(), QStringLiteral("101"));
      sii->taxesCard()->saveButton()->click();
      flushEvents();
      flushEvents();
      EXPECT_TRUE(window->grab().save(folder + QStringLiteral("/config-sii") + suffix));

      // Set before the next page is built, since that page loads when shown. serveOrganisation()
      // below removes the failure for the following round.
      server.fail(kGetOrgSettings, grpc::StatusCode::UNAVAILABLE, "");
      auto* failed = new PeripheralsPage(scope);
      window = host(failed, size.width(), size.height());
      ASSERT_TRUE(waitUntil([&] { return failed->scaleCard()->errorView() != nullptr; }));
      flushEvents();
      EXPECT_TRUE(window->grab().save(folder + QStringLiteral("/peripherals-failed") + suffix));
      serveOrganisation();
      windows.clear();
      flushEvents();
    }
  }
  // The theme applies to the whole application and would otherwise stay dark for the tests that
  // run afterwards.
  applyAppTheme(AppTheme::light());
}

}  // namespace
}  // namespace morvia::test
