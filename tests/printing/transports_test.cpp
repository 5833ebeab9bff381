// The transports: raw TCP over real loopback sockets with the time-outs on a fake
// clock, USB and Bluetooth through a stand-in of the platform's printer service, and
// the dispatch by connection type.
#include "auth_fixture.h"
#include "features/printing/domain/escpos_test_ticket.h"
#include "features/printing/domain/printer_transports.h"
#include "printing_fixture.h"
#include "test_helpers.h"

#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace morvia {
namespace {

using test::settle;

// The host can be passed in so that a test may store a printer with an empty address, and the port
// is a plain int with no range check, so that a number no socket accepts, such as 70000, reaches
// the service.
PrinterDevice networkAt(int port, const QString& host = QStringLiteral("127.0.0.1")) {
  return PrinterDevice{QStringLiteral("Caja"), QString(), PrinterConnectionType::network, host, port};
}

class NetworkTransportTest : public ::testing::Test {
 protected:
  // Shared with the service, so a test moves the time-outs by calling advance on it. It has to
  // stay declared above the service: members are initialised in the order of declaration, and the
  // service takes the clock in its initialiser.
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  NetworkPrinterService service{clock};
};

TEST_F(NetworkTransportTest, TheListenerReceivesExactlyTheTicketBytesAndTheConnectionCloses) {
  test::LoopbackPrinter printer;
  QByteArray ticket;
  // 256 * 40 gives 10,240 bytes, each value 40 times. Zero bytes, line feeds and carriage returns
  // are among them, so a path that treated the ticket as text or stopped at a zero would change
  // what arrives.
  for (int i = 0; i < 256 * 40; ++i) ticket += static_cast<char>(i % 256);  // every byte value, 10 KB
  auto done = settle(service.printBytes(networkAt(printer.port()), ticket));
  ASSERT_FALSE(done.failure) << done.failure->message().toStdString();
  // The request's end does not by itself mean that the listener has seen the close, so the count
  // is awaited before the received bytes are compared.
  ASSERT_TRUE(test::waitUntil([&] { return printer.closed == 1; }));
  EXPECT_EQ(printer.connections, 1);
  EXPECT_EQ(printer.received.value(0), ticket);
  EXPECT_EQ(clock->pendingTimers(), 0) << "no timer outlives the request";
}

TEST_F(NetworkTransportTest, TheTestTicketAndTheConnectionTest) {
  test::LoopbackPrinter printer;
  ASSERT_FALSE(settle(service.printTest(networkAt(printer.port()))).failure);
  ASSERT_FALSE(settle(service.testConnection(QStringLiteral("127.0.0.1"), printer.port())).failure);
  // Two closes prove that the connection test really connected. The bytes alone could not, because
  // value(1) gives an empty array for a missing entry as well as for a connection on which nothing
  // was written.
  ASSERT_TRUE(test::waitUntil([&] { return printer.closed == 2; }));
  EXPECT_EQ(printer.received.value(0), EscPos::testTicket());
  EXPECT_EQ(printer.received.value(1), QByteArray()) << "a connection test writes nothing";
}

TEST_F(NetworkTransportTest, NoAnswerWithinFiveSecondsOfTheClockIsSinRespuesta) {
  test::SilentListener silent;
  ASSERT_TRUE(silent.ok());
  // Both requests start before the clock moves, so they share one deadline, 5,000 ms ahead, and a
  // single pair of advances decides both.
  auto sent = service.printBytes(networkAt(silent.port()), QByteArray("hola"));
  auto tested = service.testConnection(QStringLiteral("127.0.0.1"), silent.port());
  QTest::qWait(100);  // real time passes; only the clock's five seconds count
  EXPECT_FALSE(sent.isFinished());
  EXPECT_FALSE(tested.isFinished());
  // One millisecond short of the limit: 4,999 must leave the request open and the next advance, to
  // 5,000, must end it. The events are flushed in between so that a time-out that came too early
  // would show.
  clock->advance(4999);
  test::flushEvents();
  EXPECT_FALSE(sent.isFinished());
  clock->advance(1);
  const QString expected = QStringLiteral("No se pudo conectar con 127.0.0.1:%1 (sin respuesta).").arg(silent.port());
  for (auto* future : {&sent, &tested}) {
    auto outcome = settle(*future);
    ASSERT_TRUE(outcome.failure);
    EXPECT_TRUE(outcome.failure->is<PrinterException>());
    EXPECT_EQ(outcome.failure->message(), expected);
  }
}

TEST_F(NetworkTransportTest, ARefusedConnectionShowsTheSystemsReason) {
  const int port = test::closedLoopbackPort();
  // The list is built before the loop body runs, so both requests are under way when the first is
  // settled. Nobody listens on the port and the system refuses at once, so the clock is never
  // advanced here.
  for (auto future : {service.printBytes(networkAt(port), QByteArray("x")),
                      service.testConnection(QStringLiteral("127.0.0.1"), port)}) {
    auto outcome = settle(future);
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(outcome.failure->message(),
              QStringLiteral("No se pudo conectar con 127.0.0.1:%1 (Connection refused).").arg(port));
  }
}

TEST_F(NetworkTransportTest, AStoredPrinterWithoutAddressOrWithABadPortFails) {
  // Only the text up to the opening parenthesis is compared, which leaves the reason open. The
  // empty address shows as nothing before ":9100".
  auto noAddress = settle(service.printBytes(networkAt(9100, QString()), QByteArray("x")));
  ASSERT_TRUE(noAddress.failure);
  EXPECT_TRUE(noAddress.failure->message().startsWith("No se pudo conectar con :9100 (")) << noAddress.failure->message().toStdString();
  // The largest TCP port is 65535. Cut down to 16 bits, 70000 would become 4464 and the ticket
  // would go to another port, so the number must be refused as it stands and named whole in the
  // message.
  auto badPort = settle(service.printBytes(networkAt(70000), QByteArray("x")));
  ASSERT_TRUE(badPort.failure);
  EXPECT_EQ(badPort.failure->message(), "No se pudo conectar con 127.0.0.1:70000 (puerto inválido).");
}

class PluginTransportTest : public ::testing::Test {
 protected:
  std::shared_ptr<test::FakeThermalPrinters> plugin = std::make_shared<test::FakeThermalPrinters>();
  UsbPrinterService usb{plugin};
  BluetoothPrinterService bluetooth{plugin};
};

TEST_F(PluginTransportTest, DiscoveryListsWhatThePluginReportsNamingTheNameless) {
  plugin->usb = {{platform::ThermalPrinterType::Usb, "TM-T20", "/dev/usb/lp0"},
                 {platform::ThermalPrinterType::Usb, "", "/dev/usb/lp1"}};
  plugin->bluetooth = {{platform::ThermalPrinterType::Bluetooth, "", "00:11:22:33:44:55"}};
  auto usbList = settle(usb.listPrinters());
  ASSERT_TRUE(usbList.value);
  // A reported name is kept and an empty one is replaced by a name for its kind of connection. The
  // device path goes into the address, and the port is 9100 though USB has no use for one.
  EXPECT_EQ(*usbList.value, (QList<PrinterDevice>{{"TM-T20", "", PrinterConnectionType::usb, "/dev/usb/lp0", 9100},
                                                  {"Impresora USB", "", PrinterConnectionType::usb, "/dev/usb/lp1", 9100}}));
  auto btList = settle(bluetooth.listPrinters());
  ASSERT_TRUE(btList.value);
  EXPECT_EQ(*btList.value, (QList<PrinterDevice>{{"Impresora Bluetooth", "", PrinterConnectionType::bluetooth,
                                                  "00:11:22:33:44:55", 9100}}));
  // USB is listed straight away. Bluetooth first asks whether the radio is on, then for
  // permissions, and only then lists.
  EXPECT_EQ(plugin->calls, (QStringList{"list usb", "on", "permissions", "list bluetooth"}));
}

TEST_F(PluginTransportTest, BluetoothOffFailsWithoutAskingForPermissions) {
  plugin->bluetoothOn = false;
  auto listed = settle(bluetooth.listPrinters());
  ASSERT_TRUE(listed.failure);
  EXPECT_EQ(listed.failure->message(), "El Bluetooth está desactivado.");
  // The recorded calls stop at the first question: neither the permissions nor the list were asked
  // for.
  EXPECT_EQ(plugin->calls, QStringList{"on"});
}

TEST_F(PluginTransportTest, FailuresCarryTheirSpanishMessages) {
  // The same plugin error is met by both services. USB adds the plugin's text after a colon, while
  // Bluetooth shows its fixed sentence and leaves the text out; printing below follows the same
  // split.
  plugin->listError = QStringLiteral("sin acceso a /dev/usb");
  auto usbList = settle(usb.listPrinters());
  ASSERT_TRUE(usbList.failure);
  EXPECT_EQ(usbList.failure->message(), "No se pudieron listar las impresoras USB: sin acceso a /dev/usb");
  auto btList = settle(bluetooth.listPrinters());
  ASSERT_TRUE(btList.failure);
  EXPECT_EQ(btList.failure->message(), "No se pudieron listar las impresoras Bluetooth.");

  const PrinterDevice usbDevice{"TM-T20", "", PrinterConnectionType::usb, "/dev/usb/lp0", 9100};
  const PrinterDevice btDevice{"BT", "", PrinterConnectionType::bluetooth, "00:11", 9100};
  plugin->printError = QStringLiteral("la impresora no responde");
  auto usbPrint = settle(usb.printBytes(usbDevice, "x"));
  ASSERT_TRUE(usbPrint.failure);
  EXPECT_EQ(usbPrint.failure->message(), "No se pudo imprimir en la impresora USB: la impresora no responde");
  auto btPrint = settle(bluetooth.printBytes(btDevice, "x"));
  ASSERT_TRUE(btPrint.failure);
  EXPECT_EQ(btPrint.failure->message(), "No se pudo imprimir en la impresora Bluetooth.");

  // The print error set above is still in force, so the message shows which step failed: the
  // connection is tried first and its refusal ends the request. The calls are cleared because the
  // listings and prints above were recorded too.
  plugin->connects = false;
  plugin->calls.clear();
  auto refused = settle(bluetooth.printBytes(btDevice, "x"));
  ASSERT_TRUE(refused.failure);
  EXPECT_TRUE(refused.failure->is<PrinterException>());
  EXPECT_EQ(refused.failure->message(), "No se pudo conectar con la impresora Bluetooth.");
  EXPECT_EQ(plugin->calls, QStringList{"connect 00:11"}) << "nothing is printed without a connection";
}

TEST_F(PluginTransportTest, TheDispatchSendsEachPrinterThroughItsOwnTransport) {
  auto clock = std::make_shared<FakeClock>();
  auto network = std::make_shared<NetworkPrinterService>(clock);
  PrinterDispatch dispatch(network, std::make_shared<UsbPrinterService>(plugin),
                           std::make_shared<BluetoothPrinterService>(plugin));
  test::LoopbackPrinter printer;
  // Each printer gets a different letter, so a ticket sent through the wrong transport would show
  // up in the plugin's list or at the listener.
  ASSERT_FALSE(settle(dispatch.printBytes({"USB", "", PrinterConnectionType::usb, "/dev/usb/lp0", 9100}, "u")).failure);
  ASSERT_FALSE(settle(dispatch.printBytes({"BT", "", PrinterConnectionType::bluetooth, "00:11", 9100}, "b")).failure);
  ASSERT_FALSE(settle(dispatch.printBytes(networkAt(printer.port()), "n")).failure);
  ASSERT_TRUE(test::waitUntil([&] { return printer.closed == 1; }));
  // Bluetooth connects before it prints and USB has no such step. The network ticket left no trace
  // in the plugin.
  EXPECT_EQ(plugin->calls, (QStringList{"print /dev/usb/lp0", "connect 00:11", "print 00:11"}));
  EXPECT_EQ(plugin->printed, (QList<QByteArray>{"u", "b"}));
  EXPECT_EQ(printer.received.value(0), "n");
}

}  // namespace
}  // namespace morvia
