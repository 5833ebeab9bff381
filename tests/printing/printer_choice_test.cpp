// The printer chosen on this machine: its JSON form, kept in the real preference file
// under "selected_printer", and the hand-written test ticket.
#include "features/printing/domain/escpos_test_ticket.h"
#include "features/printing/domain/printer_device.h"
#include "features/printing/domain/selected_printer.h"
#include "test_helpers.h"
#include "test_preferences.h"

#include <gtest/gtest.h>

namespace morvia {
namespace {

// Name and label hold different texts, so a reader or writer that swapped the two would fail the
// comparisons below.
PrinterDevice usbPrinter() {
  return PrinterDevice{QStringLiteral("TM-T20"), QStringLiteral("Caja 1"), PrinterConnectionType::usb,
                       QStringLiteral("/dev/usb/lp0"), 9100};
}

TEST(PrinterDeviceJson, WritesTheFiveKeysInOrder) {
  EXPECT_EQ(usbPrinter().toJson(),
            R"({"name":"TM-T20","connectionType":"usb","address":"/dev/usb/lp0","port":9100,"label":"Caja 1"})");
  // The reverse trip uses an empty label and port 9101, so a port lost on the way cannot be hidden
  // by the 9100 that a missing port reads as.
  const PrinterDevice network{QStringLiteral("Impresora"), QString(), PrinterConnectionType::network,
                              QStringLiteral("192.168.1.50"), 9101};
  EXPECT_EQ(PrinterDevice::fromJson(network.toJson()), network);
  EXPECT_EQ(PrinterDevice::fromJson(usbPrinter().toJson()), usbPrinter());
}

TEST(PrinterDeviceJson, ReadsWhatIsStoredLeniently) {
  // An empty expected value means the whole text is refused, which differs from a device filled
  // with defaults.
  struct Case {
    const char* json;
    std::optional<PrinterDevice> expected;
  };
  const PrinterDevice empty{};
  // A missing key or an unknown connection type falls back: "serial" reads as network, and no port
  // reads as 9100. Text that is not a JSON object, or a key holding the wrong JSON type, such as a
  // quoted port, gives no device at all.
  const std::vector<Case> cases{
      {"{}", empty},
      {R"({"port": 9100.7})", empty},
      {R"({"name":"A","address":"10.0.0.9","port":9200})",
       PrinterDevice{"A", "", PrinterConnectionType::network, "10.0.0.9", 9200}},
      {R"({"connectionType":"serial","name":"B"})", PrinterDevice{"B", "", PrinterConnectionType::network, "", 9100}},
      {R"({"connectionType":"bluetooth","address":"00:11:22:33:44:55"})",
       PrinterDevice{"", "", PrinterConnectionType::bluetooth, "00:11:22:33:44:55", 9100}},
      {"not json", std::nullopt},
      {"[1,2]", std::nullopt},
      {R"({"name": 5})", std::nullopt},
      {R"({"port": "9100"})", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(PrinterDevice::fromJson(c.json), c.expected) << c.json;
}

TEST(SelectedPrinter, TheChoiceRoundTripsThroughThePreferenceFile) {
  auto prefs = std::make_shared<test::TestPreferences>();
  {
    // The inner block destroys this notifier before the next one is built, so the second can learn
    // the choice only through the shared preferences.
    SelectedPrinterNotifier notifier(std::make_shared<SelectedPrinterLocalDatasource>(prefs));
    EXPECT_FALSE(notifier.state()) << "nothing stored: no printer";
    int changes = 0;
    QObject::connect(&notifier, &NotifierBase::changed, [&] { ++changes; });
    notifier.select(usbPrinter());
    EXPECT_EQ(notifier.state(), usbPrinter());
    EXPECT_EQ(changes, 1);
  }
  // The stored text is compared exactly, so a change in key order or spacing fails here even if it
  // still parses.
  EXPECT_EQ(prefs->valueOnDisk("selected_printer").toString().toStdString(), usbPrinter().toJson());

  SelectedPrinterNotifier reopened(std::make_shared<SelectedPrinterLocalDatasource>(prefs));
  EXPECT_EQ(reopened.state(), usbPrinter()) << "the next start reads the same printer";
  reopened.clear();
  EXPECT_FALSE(reopened.state());
  EXPECT_FALSE(prefs->contains("selected_printer"));
  EXPECT_FALSE(prefs->valueOnDisk("selected_printer").isValid());
}

TEST(SelectedPrinter, UnreadableTextCountsAsNoneAndIsLeftAlone) {
  auto prefs = std::make_shared<test::TestPreferences>();
  for (const char* stored : {"", "{broken", "[]", R"({"name":1})"}) {
    // Each round overwrites the previous text, and the new notifier then starts from it. The last
    // check shows that reading bad text neither erases nor rewrites it.
    prefs->setValue("selected_printer", QString::fromLatin1(stored));
    SelectedPrinterNotifier notifier(std::make_shared<SelectedPrinterLocalDatasource>(prefs));
    EXPECT_FALSE(notifier.state()) << stored;
    EXPECT_EQ(prefs->value("selected_printer").toString(), QString::fromLatin1(stored));
  }
}

TEST(SelectedPrinter, AStoreThatCannotWriteKeepsTheStateAndReportsIt) {
  auto prefs = std::make_shared<test::TestPreferences>();
  SelectedPrinterNotifier notifier(std::make_shared<SelectedPrinterLocalDatasource>(prefs));
  // Writes start failing only after the notifier exists. The state must still be empty after the
  // throw, so a failed write may not leave a printer that seems chosen but is not stored.
  prefs->failWrites = true;
  EXPECT_ANY_THROW(notifier.select(usbPrinter()));
  EXPECT_FALSE(notifier.state());
}

TEST(EscPosTestTicket, IsTheFixedHandWrittenStream) {
  // The lengths are given because two of the pieces contain a zero byte, at which a plain C string
  // would end.
  const QByteArray expected = QByteArray("\x1b\x40\x1b\x61\x01\x1b\x21\x30", 8) + "PELMAR\n" +
                              QByteArray("\x1b\x21\x00", 3) + "Impresion de prueba\nImpresora configurada OK\n\n\n\n\n" +
                              QByteArray("\x1d\x56\x42\x00", 4);
  EXPECT_EQ(EscPos::testTicket(), expected);
}

}  // namespace
}  // namespace morvia
