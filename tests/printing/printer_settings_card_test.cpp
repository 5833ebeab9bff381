// The printer settings card under the offscreen platform: validation, discovery, the
// stored choice, tests against a loopback printer and removal, read back through its
// snack bars and the real preference file; Bluetooth over RFCOMM on a stand-in stack;
// the card rendered in both themes and sizes.
#include "core/providers/core_providers.h"
#include "core/providers/preferences_provider.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/session/session_local_datasource.h"
#include "core/widgets/initial_focus.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/field_frame.h"
#include "core/widgets/pill_segmented_control.h"
#include "core/widgets/snack_bar.h"
#include "features/printing/domain/escpos_test_ticket.h"
#include "features/printing/domain/printer_providers.h"
#include "features/printing/presentation/pages/peripherals_page.h"
#include "features/printing/presentation/widgets/printer_settings_card.h"
#include "printing_fixture.h"
#include "core/widgets/elided_text.h"
#include "test_helpers.h"
#include "test_preferences.h"
#include "server_choices_check.h"

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>

namespace morvia {
namespace {

// The overrides keep shared ownership of the fakes, while the tests change the same objects
// through the members to steer what the card sees.
class PrinterSettingsCardTest : public ::testing::Test {
 protected:
  // Runs before any page exists, so the card and the providers it reads are built on the fakes
  // from the start.
  void SetUp() override {
    scope.overrideValue<platform::PreferencesService>(preferencesServiceProvider, prefs);
    scope.overrideValue<Clock>(clockProvider, clock);
    scope.overrideValue<platform::ThermalPrintersService>(thermalPrintersPluginProvider, plugin);
    // USB and Bluetooth share one fake, which keeps a separate printer list for each. The RFCOMM
    // test overrides this provider again before it shows the card.
    scope.overrideValue<platform::ThermalPrintersService>(bluetoothPrintersPluginProvider, plugin);
    // The page's scale card asks the organisation settings of the (absent) session.
    auto preferences = prefs;
    // The lambda holds its own shared pointer. Naming the member directly would capture the
    // fixture instead, and the raw pointer handed out would depend on the fixture's lifetime.
    scope.overrideValue(sessionLocalDatasourceProvider,
                        std::make_shared<SessionLocalDatasource>([preferences] { return preferences.get(); }));
    // Tests rely on this order: after a search with nothing saved, index 1 is the TM-T88 at lp1.
    plugin->usb = {{platform::ThermalPrinterType::Usb, "TM-T20", "/dev/usb/lp0"},
                   {platform::ThermalPrinterType::Usb, "TM-T88", "/dev/usb/lp1"}};
  }
  // The bar is dismissed while its window still exists, and the flush lets pending events run
  // before the members are destroyed.
  void TearDown() override {
    if (auto* bar = SnackBar::current(&window)) bar->dismiss();
    test::flushEvents();
  }

  // A second call acts as a new visit: the old page is deleted and the new one reads the stored
  // choice again. Any card pointer from an earlier call is dangling afterwards. The layout is made
  // once and reused, and the window goes back to 1024x700 each time.
  PrinterSettingsCard* showCard() {
    delete page;
    page = new PeripheralsPage(scope, &window);
    if (!window.layout()) new QVBoxLayout(&window);
    window.layout()->addWidget(page);
    window.resize(1024, 700);
    window.show();
    test::flushEvents();
    return page->printerCard();
  }
  // With no bar showing this is an empty string, so a missing message fails the comparison instead
  // of crashing the test.
  QString snackText() {
    auto* bar = SnackBar::current(&window);
    return bar ? bar->text() : QString();
  }
  bool snackIsError() {
    auto* bar = SnackBar::current(&window);
    return bar && bar->kind() == SnackBarKind::error;
  }
  // Clicks the real pill, so the card reacts as it does to the user. The assertion returns only
  // from this helper, not from the test that called it.
  void choose(PrinterSettingsCard* card, PrinterConnectionType type) {
    // Pills and items run in parallel: a pill's position in one list finds its value in the other.
    for (auto* pill : card->connectionChoice()->pills())
      if (card->connectionChoice()->items()[card->connectionChoice()->pills().indexOf(pill)].value.toInt() == int(type))
        QTest::mouseClick(pill, Qt::LeftButton);
    ASSERT_EQ(card->connectionType(), type);
  }
  // The button being enabled again is taken as the end of the discovery, so this depends on the
  // click disabling it before the wait begins.
  void search(PrinterSettingsCard* card) {
    QTest::mouseClick(card->searchButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return card->searchButton()->isEnabled(); }));
  }
  // Qt emits activated() only for a user's own choice, not for setCurrentIndex(), so the signal is
  // sent by hand after the index is set.
  void pick(PrinterSettingsCard* card, int index) {
    card->printerPicker()->setCurrentIndex(index);
    Q_EMIT card->printerPicker()->activated(index);
  }
  // Reads the notifier's state, which the card shares through the scope. Tests that care about the
  // preference entry check prefs as well.
  std::optional<PrinterDevice> saved() { return scope.read(selectedPrinterProvider)->state(); }

  Scope scope;
  std::shared_ptr<test::TestPreferences> prefs = std::make_shared<test::TestPreferences>();
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::shared_ptr<test::FakeThermalPrinters> plugin = std::make_shared<test::FakeThermalPrinters>();
  // Declared after the scope and therefore destroyed before it, together with the page it owns,
  // which was built on that scope.
  QWidget window;
  PeripheralsPage* page = nullptr;
};

TEST_F(PrinterSettingsCardTest, ANetworkPrinterIsValidatedBeforeItIsSaved) {
  auto* card = showCard();
  EXPECT_EQ(card->portField()->text(), "9100");
  EXPECT_FALSE(card->removeButton()->isVisible()) << "nothing saved yet";
  // The port already holds 9100, so the empty address is the one thing left to complain about.
  QTest::mouseClick(card->saveButton(), Qt::LeftButton);
  EXPECT_EQ(snackText(), "Ingresa la dirección IP de la impresora.");
  EXPECT_TRUE(snackIsError());
  EXPECT_FALSE(saved());

  QTest::keyClicks(card->ipField(), "192.168.1.50");
  // 0 and 65536 lie just outside the valid range of 1 to 65535. setText() replaces the whole text
  // without going through the key filter, so it is the check on saving that must refuse them.
  for (const char* port : {"0", "65536", ""}) {
    card->portField()->setText(QString::fromLatin1(port));
    QTest::mouseClick(card->saveButton(), Qt::LeftButton);
    EXPECT_EQ(snackText(), "Puerto inválido.") << port;
    EXPECT_FALSE(saved());
  }
  card->portField()->clear();
  // Typed key by key so that the filter sees each character: the "a" is dropped and 65535 remains,
  // the highest port accepted.
  QTest::keyClicks(card->portField(), "65a535");
  EXPECT_EQ(card->portField()->text(), "65535") << "digits only";
  QTest::mouseClick(card->saveButton(), Qt::LeftButton);
  EXPECT_EQ(snackText(), "Impresora guardada.");
  // With the name field left empty the device is called "Impresora" and its label stays empty.
  EXPECT_EQ(saved(), (PrinterDevice{"Impresora", "", PrinterConnectionType::network, "192.168.1.50", 65535}));
  EXPECT_TRUE(card->removeButton()->isVisible());
}

TEST_F(PrinterSettingsCardTest, ADiscoveredUsbPrinterKeepsItsNameAndTakesTheLabel) {
  auto* card = showCard();
  choose(card, PrinterConnectionType::usb);
  // Before a search the USB form offers nothing, although the fake already has two printers, and
  // saving without a choice is refused.
  EXPECT_TRUE(card->noPrintersText()->isVisible());
  EXPECT_EQ(card->noPrintersText()->text(), "Sin impresoras — pulsa Buscar");
  EXPECT_FALSE(card->testConnectionButton()->isVisible());
  QTest::mouseClick(card->saveButton(), Qt::LeftButton);
  EXPECT_EQ(snackText(), "Selecciona una impresora.");

  search(card);
  ASSERT_EQ(card->shownPrinters().size(), 2);
  // Index 1 is the TM-T88. The text typed next becomes the label and leaves the device's own name
  // alone, while the port stays at 9100 although USB has no use for it.
  pick(card, 1);
  QTest::keyClicks(card->nameField(), "Caja 1");
  QTest::mouseClick(card->saveButton(), Qt::LeftButton);
  EXPECT_EQ(saved(), (PrinterDevice{"TM-T88", "Caja 1", PrinterConnectionType::usb, "/dev/usb/lp1", 9100}));

  // From here on the first card is gone, so only the new one may be used.
  auto* again = showCard();
  EXPECT_EQ(again->nameField()->text(), "Caja 1") << "the next visit shows the label";
  EXPECT_EQ(again->connectionType(), PrinterConnectionType::usb);
  // One entry, not the fake's two: no search has run on this page, so the list comes from the
  // stored printer alone.
  ASSERT_EQ(again->shownPrinters().size(), 1) << "the saved printer is offered before any discovery";
  EXPECT_EQ(again->printerPicker()->currentText(), "TM-T88");
}

TEST_F(PrinterSettingsCardTest, DiscoveredNamesAreOneCappedLineAndTheDeviceKeepsItsOwn) {
  // U+202E is the right-to-left override, an invisible character that would turn round the text
  // shown after it.
  const QString rlo = QString(QChar(0x202E));
  // Three kinds of awkward name: a line break that must become a space, a leading control
  // character that must vanish, and 1,048,576 letters that must be cut.
  const struct {
    QString name;
    QString shown;  // empty: cut, checked by its length
  } cases[] = {
      {QStringLiteral("TM\nT20"), QStringLiteral("TM T20")},
      {rlo + QStringLiteral("TM-T88"), QStringLiteral("TM-T88")},
      {QString(1 << 20, QLatin1Char('W')), QString()},
  };
  plugin->usb.clear();
  // Gives each printer its own address, from lp0 to lp2, so that no two can be taken for the same
  // device.
  int port = 0;
  for (const auto& c : cases)
    plugin->usb.push_back({platform::ThermalPrinterType::Usb, c.name, QStringLiteral("/dev/usb/lp%1").arg(port++)});
  auto* card = showCard();
  choose(card, PrinterConnectionType::usb);
  search(card);
  QComboBox* box = card->printerPicker();
  QStringList shown;
  for (const auto& c : cases) shown << c.shown;
  test::expectServerChoices(box, shown);
  // The million-letter name must not set the width the box asks for, or it would stretch the card.
  EXPECT_LT(box->sizeHint().width(), 400);
  // What is saved is the device as found, not the line that showed it.
  pick(card, 0);
  QTest::mouseClick(card->saveButton(), Qt::LeftButton);
  ASSERT_TRUE(saved());
  // The saved name still contains the line break, although the list shows "TM T20".
  EXPECT_EQ(saved()->name, cases[0].name);
}

TEST_F(PrinterSettingsCardTest, ASavedPrinterThatIsNotConnectedStaysFirstAndChosen) {
  // Stored before the card is built, so the card starts with this printer as its choice.
  scope.read(selectedPrinterProvider)->select({"TM-OLD", "", PrinterConnectionType::usb, "/dev/usb/lp9", 9100});
  auto* card = showCard();
  search(card);
  // Three entries: the saved printer, which the search did not find, followed by the two that it
  // did.
  ASSERT_EQ(card->shownPrinters().size(), 3);
  EXPECT_EQ(card->shownPrinters().first().name, "TM-OLD");
  EXPECT_EQ(card->printerPicker()->currentIndex(), 0);

  // The fake now reports the saved address as its third printer. Adding the saved entry again
  // would make four, so a count of three shows it was matched, and the selection moves from index
  // 0 to 2 with it.
  plugin->usb.append({platform::ThermalPrinterType::Usb, "TM-OLD", "/dev/usb/lp9"});
  search(card);
  ASSERT_EQ(card->shownPrinters().size(), 3) << "found: shown once, at its place";
  EXPECT_EQ(card->shownPrinters().last().name, "TM-OLD");
  EXPECT_EQ(card->printerPicker()->currentIndex(), 2);

  // Going to Bluetooth and back must not bring the earlier USB results or choice back into the
  // form.
  choose(card, PrinterConnectionType::bluetooth);
  EXPECT_TRUE(card->shownPrinters().isEmpty()) << "another type forgets the USB choice and the list";
  choose(card, PrinterConnectionType::usb);
  EXPECT_TRUE(card->shownPrinters().isEmpty());
  EXPECT_FALSE(card->chosen());
}

TEST_F(PrinterSettingsCardTest, DiscoveryAndTestFailuresShowTheirMessages) {
  auto* card = showCard();
  choose(card, PrinterConnectionType::bluetooth);
  // A radio that is off is an error, while a search that finds nothing, further down, is a plain
  // notice. The colour differs as well as the text, hence the two checks on the kind.
  plugin->bluetoothOn = false;
  search(card);
  EXPECT_EQ(snackText(), "El Bluetooth está desactivado.");
  EXPECT_TRUE(snackIsError());

  choose(card, PrinterConnectionType::usb);
  plugin->usb.clear();
  search(card);
  EXPECT_EQ(snackText(), "No se encontraron impresoras. Empareja/instala una primero.");
  EXPECT_FALSE(snackIsError());

  choose(card, PrinterConnectionType::network);
  // Nothing listens on this port, so the connection is refused quickly instead of running into a
  // time-out.
  const int port = test::closedLoopbackPort();
  QTest::keyClicks(card->ipField(), "127.0.0.1");
  card->portField()->setText(QString::number(port));
  QTest::mouseClick(card->printTestButton(), Qt::LeftButton);
  // Checked right after the click, before the event loop can deliver the refusal, so the busy
  // state must be set within the click itself.
  EXPECT_TRUE(card->isBusy());
  EXPECT_FALSE(card->saveButton()->isEnabled()) << "one test at a time";
  ASSERT_TRUE(test::waitUntil([&] { return !card->isBusy(); }));
  EXPECT_EQ(snackText(), QString("No se pudo conectar con 127.0.0.1:%1 (Connection refused).").arg(port));
  // A failed test must give the form back: both buttons work again and the print button has its
  // normal text.
  EXPECT_TRUE(card->saveButton()->isEnabled());
  EXPECT_TRUE(card->printTestButton()->isEnabled());
  EXPECT_EQ(card->printTestButton()->text(), "Imprimir prueba");
  EXPECT_FALSE(saved()) << "a test saves nothing";
}

TEST_F(PrinterSettingsCardTest, TestsUseTheFormAndRemovalEmptiesIt) {
  // The printer lives in the test's own thread, so it accepts and reads only while the event loop
  // runs, as it does during the waits below.
  test::LoopbackPrinter printer;
  auto* card = showCard();
  QTest::keyClicks(card->ipField(), "127.0.0.1");
  // The address and port are typed but not saved, so both tests must take them from the form.
  card->portField()->setText(QString::number(printer.port()));
  QTest::mouseClick(card->testConnectionButton(), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return !card->isBusy(); }));
  EXPECT_EQ(snackText(), "Conexión exitosa.");
  QTest::mouseClick(card->printTestButton(), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return !card->isBusy(); }));
  EXPECT_EQ(snackText(), "Ticket de prueba enviado.");
  // One connection came from the connection test and one from the ticket. The closing can arrive
  // after the snack bar, so it is waited for.
  ASSERT_TRUE(test::waitUntil([&] { return printer.closed == 2; }));

  QTest::keyClicks(card->nameField(), "Barra");
  QTest::mouseClick(card->saveButton(), Qt::LeftButton);
  ASSERT_TRUE(saved());
  // The removal is a delete: named, marked, never the close icon's look, and asked first
  // ("Cancelar" keeps the printer).
  EXPECT_TRUE(isDestructiveButton(card->removeButton()));
  EXPECT_EQ(card->removeButton()->text(), "Eliminar");
  // Presses remove, finds the question by its object name and clicks the button with the given
  // text. False means that no question appeared.
  const auto removeAnswering = [&](const QString& answer) {
    QTest::mouseClick(card->removeButton(), Qt::LeftButton);
    test::flushEvents();
    ModalOverlay* question = nullptr;
    for (ModalOverlay* o : ModalOverlay::openOverlays())
      if (o->objectName() == QLatin1String("ConfirmRemovePrinter")) question = o;
    if (!question) return false;
    for (QAbstractButton* b : question->findChildren<QAbstractButton*>())
      if (b->text() == answer) {
        // The search stops at the click, because the answer may close the overlay whose buttons
        // are being walked.
        b->click();
        break;
      }
    test::flushEvents();
    return true;
  };
  ASSERT_TRUE(removeAnswering(QStringLiteral("Cancelar"))) << "the printer went on one click, without a question";
  EXPECT_TRUE(saved());
  EXPECT_EQ(card->nameField()->text(), "Barra");
  // Once confirmed, the state, the preference entry and the form are all emptied. The port returns
  // to 9100 instead of becoming blank.
  ASSERT_TRUE(removeAnswering(QStringLiteral("Eliminar")));
  EXPECT_EQ(snackText(), "Impresora eliminada.");
  EXPECT_FALSE(saved());
  EXPECT_FALSE(prefs->contains("selected_printer"));
  EXPECT_EQ(card->nameField()->text(), "");
  EXPECT_EQ(card->ipField()->text(), "");
  EXPECT_EQ(card->portField()->text(), "9100");
  EXPECT_FALSE(card->removeButton()->isVisible());
}

TEST_F(PrinterSettingsCardTest, ABluetoothPrinterIsFoundPrintedToOverRfcommAndSaved) {
  auto stack = std::make_shared<test::FakeBluetoothStack>();
  stack->paired = {{platform::ThermalPrinterType::Bluetooth, "TM-P20", "00:11:22:AA:BB:CC"},
                   {platform::ThermalPrinterType::Bluetooth, "", "00:11:22:33:44:55"}};
  // Here the real RFCOMM code runs on top of the fake stack. It shares the fixture's clock, so the
  // test decides when a time-out is reached.
  scope.overrideValue<platform::ThermalPrintersService>(bluetoothPrintersPluginProvider,
                                                        std::make_shared<RfcommThermalPrinters>(stack, clock));
  auto* card = showCard();
  choose(card, PrinterConnectionType::bluetooth);
  search(card);
  ASSERT_EQ(card->shownPrinters().size(), 2);
  // The second paired device has no name of its own and gets a general one, so its row is not
  // blank.
  EXPECT_EQ(card->shownPrinters().last().name, "Impresora Bluetooth");
  pick(card, 0);
  QTest::mouseClick(card->printTestButton(), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return !card->isBusy(); }));
  EXPECT_EQ(snackText(), "Ticket de prueba enviado.");
  EXPECT_EQ(stack->received, EscPos::testTicket());
  // The stack records only what its links are asked, not the discovery before it, so the first
  // entry is the opening of the link, on channel 1.
  EXPECT_EQ(stack->calls.value(0), "open 00:11:22:AA:BB:CC 1");

  // A silent link reports neither success nor failure, so only the time-out can end this attempt.
  stack->open = test::FakeBluetoothStack::Open::silent;
  QTest::mouseClick(card->printTestButton(), Qt::LeftButton);
  // Lets the attempt get under way before the clock moves; time that passes before the wait has
  // started would not count towards it.
  test::flushEvents();
  EXPECT_TRUE(card->isBusy());
  clock->advance(RfcommThermalPrinters::kConnectTimeoutMs);
  ASSERT_TRUE(test::waitUntil([&] { return !card->isBusy(); }));
  EXPECT_EQ(snackText(), "No se pudo conectar con la impresora Bluetooth.");

  // The failed print leaves the form's choice in place, so the printer can still be saved.
  QTest::mouseClick(card->saveButton(), Qt::LeftButton);
  EXPECT_EQ(saved(), (PrinterDevice{"TM-P20", "", PrinterConnectionType::bluetooth, "00:11:22:AA:BB:CC", 9100}));
}

// Renders the peripherals page with the card (network form; Bluetooth with a printer
// found) at 1024x700 and 1440x900 in both themes as PNG files under
// $MORVIA_TEST_TMP/printing-screens, looked at by hand; the labels share one column.
TEST_F(PrinterSettingsCardTest, RendersInBothThemesAndSizes) {
  // Loaded before any card is built, so that text is measured and drawn in the program's fonts.
  loadAppFonts();
  plugin->bluetooth = {{platform::ThermalPrinterType::Bluetooth, "TM-P20 Caja", "00:11:22:AA:BB:CC"}};
  const QDir out(qEnvironmentVariable("MORVIA_TEST_TMP", QDir::tempPath()) + QStringLiteral("/printing-screens"));
  QDir().mkpath(out.path());
  for (const Brightness b : {Brightness::light, Brightness::dark}) {
    applyAppTheme(AppTheme::of(b));
    for (const QSize size : {QSize(1024, 700), QSize(1440, 900)}) {
      for (const auto type : {PrinterConnectionType::network, PrinterConnectionType::bluetooth}) {
        // A fresh page for each of the eight pictures, built after the theme is applied.
        // showCard() sets its own window size, so the wanted size has to follow it.
        auto* card = showCard();
        window.resize(size);
        if (type == PrinterConnectionType::bluetooth) {
          choose(card, type);
          search(card);
          pick(card, 0);
        }
        test::flushEvents();
        // Every row's field (the name's outline, not the text inside it) starts at the
        // same x: the labels form one column.
        QWidget* nameOutline = card->nameField();
        while (nameOutline && !qobject_cast<FieldFrame*>(nameOutline)) nameOutline = nameOutline->parentWidget();
        ASSERT_TRUE(nameOutline) << "the name is a kit text field";
        // Empty on the first pass, which stores the pills' left edge; the second pass compares the
        // name's outline with it.
        std::optional<int> fieldX;
        for (QWidget* field : {static_cast<QWidget*>(card->connectionChoice()), nameOutline}) {
          // Mapped to the card because each widget's own x is relative to its parent, and the two
          // have different parents.
          const int x = field->mapTo(card, QPoint(0, 0)).x();
          if (fieldX) {
            EXPECT_EQ(x, *fieldX);
          }
          fieldX = x;
        }
        const QString file = out.filePath(QStringLiteral("printer-card-%1-%2-%3x%4.png")
                                              .arg(b == Brightness::dark ? "dark" : "light")
                                              .arg(type == PrinterConnectionType::network ? "network" : "bluetooth")
                                              .arg(size.width())
                                              .arg(size.height()));
        EXPECT_TRUE(window.grab().save(file)) << file.toStdString();
      }
    }
  }
  // The theme belongs to the whole application, so it is put back for the tests that run after
  // this one.
  applyAppTheme(AppTheme::light());
}

}  // namespace
}  // namespace morvia
