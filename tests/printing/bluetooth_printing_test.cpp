// Bluetooth printing over RFCOMM: the transport over the RFCOMM printer service on a
// stand-in Bluetooth stack (links that connect, refuse or never answer; writes that
// drain, fail or stall), with the time limits on a fake clock; and the real stack of this
// machine, which has no adapter and must answer at once without a crash.
#include "auth_fixture.h"
#include "features/printing/domain/escpos_test_ticket.h"
#include "features/printing/domain/printer_transports.h"
#include "features/printing/domain/rfcomm_printers.h"
#include "printing_fixture.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

namespace morvia {
namespace {

using test::FakeBluetoothStack;
using test::settle;

const QString kPrinterAddress = QStringLiteral("00:11:22:AA:BB:CC");

// The last field is the port. Bluetooth printers carry 9100 there too, as the rows expected from
// discovery do.
PrinterDevice bluetoothPrinter(const QString& address = kPrinterAddress) {
  return PrinterDevice{QStringLiteral("TM-P20"), QString(), PrinterConnectionType::bluetooth, address, 9100};
}

// Each test gets a new stack, clock and service. The service is declared last because members are
// initialised in declaration order and its initialiser uses the other two. It lives until the test
// ends, so a "close" seen in a test body comes from the transport's own handling and not from the
// service being destroyed.
class BluetoothPrintingTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::shared_ptr<FakeBluetoothStack> stack = std::make_shared<FakeBluetoothStack>();
  BluetoothPrinterService service{std::make_shared<RfcommThermalPrinters>(stack, clock)};
};

TEST_F(BluetoothPrintingTest, EachOutcomeOfConnectingAndWriting) {
  const QString open = QStringLiteral("open %1 1").arg(kPrinterAddress);
  const QString cannotConnect = QStringLiteral("No se pudo conectar con la impresora Bluetooth.");
  const QString cannotPrint = QStringLiteral("No se pudo imprimir en la impresora Bluetooth.");
  struct Case {
    const char* name;
    FakeBluetoothStack::Open open;
    FakeBluetoothStack::Write write;
    QString address;
    std::optional<QString> error;  // none: printed
    QStringList calls;
  };
  // The call lists show how far each request got. "hola\n" is 5 bytes, hence "write 5". The
  // lower-case address must reach the stack in upper case, since it expects the same open call. A
  // refused link is still closed, but nothing is written. The three malformed addresses expect no
  // calls at all: they are turned down before the stack is asked. The one ending in a line break
  // matters because a pattern ending in $ can match just before a final newline.
  const std::vector<Case> cases{
      {"printed", FakeBluetoothStack::Open::connects, FakeBluetoothStack::Write::drains, kPrinterAddress, std::nullopt,
       {open, "write 5", "close"}},
      {"lower-case address", FakeBluetoothStack::Open::connects, FakeBluetoothStack::Write::drains,
       kPrinterAddress.toLower(), std::nullopt, {open, "write 5", "close"}},
      {"refused", FakeBluetoothStack::Open::refuses, FakeBluetoothStack::Write::drains, kPrinterAddress, cannotConnect,
       {open, "close"}},
      {"write fails", FakeBluetoothStack::Open::connects, FakeBluetoothStack::Write::fails, kPrinterAddress, cannotPrint,
       {open, "write 5", "close"}},
      {"not an address", FakeBluetoothStack::Open::connects, FakeBluetoothStack::Write::drains,
       QStringLiteral("/dev/rfcomm0"), cannotConnect, {}},
      {"short address", FakeBluetoothStack::Open::connects, FakeBluetoothStack::Write::drains,
       QStringLiteral("00:11:22"), cannotConnect, {}},
      {"address and a line break", FakeBluetoothStack::Open::connects, FakeBluetoothStack::Write::drains,
       kPrinterAddress + QStringLiteral("\n"), cannotConnect, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new stack per case keeps one case's calls and bytes out of the next; only the clock is
    // shared, so a timer left by one case would show up in the later ones.
    auto caseStack = std::make_shared<FakeBluetoothStack>();
    caseStack->open = c.open;
    caseStack->write = c.write;
    {
      // The inner scope destroys the service before the calls are compared, which is what puts the
      // final "close" of a successful print in the list.
      BluetoothPrinterService caseService(std::make_shared<RfcommThermalPrinters>(caseStack, clock));
      auto done = settle(caseService.printBytes(bluetoothPrinter(c.address), QByteArray("hola\n")));
      if (c.error) {
        ASSERT_TRUE(done.failure);
        EXPECT_TRUE(done.failure->is<PrinterException>());
        EXPECT_EQ(done.failure->message(), *c.error);
      } else {
        ASSERT_FALSE(done.failure) << done.failure->message().toStdString();
        EXPECT_EQ(caseStack->received, QByteArray("hola\n"));
      }
      // Checked while the service is still alive, so the timers must have been ended by the
      // request itself and not by the destructor.
      EXPECT_EQ(clock->pendingTimers(), 0) << "no time limit outlives the request";
    }
    EXPECT_EQ(caseStack->calls, c.calls) << "a link stays open for the next print until the service goes";
  }
}

TEST_F(BluetoothPrintingTest, APrinterThatNeverAnswersRunsOutOnTheClock) {
  stack->open = FakeBluetoothStack::Open::silent;
  auto sent = service.printBytes(bluetoothPrinter(), QByteArray("x"));
  test::flushEvents();
  // One millisecond short of the limit must leave the request pending, and the next one must end
  // it, which pins the limit exactly. The events are flushed first so that the request is under
  // way before time moves.
  clock->advance(RfcommThermalPrinters::kConnectTimeoutMs - 1);
  test::flushEvents();
  EXPECT_FALSE(sent.isFinished());
  clock->advance(1);
  auto outcome = settle(sent);
  ASSERT_TRUE(outcome.failure);
  EXPECT_EQ(outcome.failure->message(), "No se pudo conectar con la impresora Bluetooth.");
  // The service still exists here, so the timeout itself closed the link.
  EXPECT_EQ(stack->calls, (QStringList{QStringLiteral("open %1 1").arg(kPrinterAddress), "close"}));
}

TEST_F(BluetoothPrintingTest, AWriteThatNeverDrainsRunsOutOnTheClockAndTheNextPrintConnectsAgain) {
  stack->write = FakeBluetoothStack::Write::stalls;
  auto sent = service.printBytes(bluetoothPrinter(), QByteArray("x"));
  // Waiting for the write to start means the connection is already made, so the time that passes
  // next counts against the write limit. The message checked below is accordingly the printing
  // one, not the connecting one.
  ASSERT_TRUE(test::waitUntil([&] { return stack->calls.contains("write 1"); }));
  clock->advance(RfcommThermalPrinters::kWriteTimeoutMs - 1);
  test::flushEvents();
  EXPECT_FALSE(sent.isFinished());
  clock->advance(1);
  auto outcome = settle(sent);
  ASSERT_TRUE(outcome.failure);
  EXPECT_EQ(outcome.failure->message(), "No se pudo imprimir en la impresora Bluetooth.");

  // Every print connects afresh, replacing the link the last one left open.
  stack->write = FakeBluetoothStack::Write::drains;
  stack->calls.clear();
  stack->received.clear();
  ASSERT_FALSE(settle(service.printTest(bluetoothPrinter())).failure);
  ASSERT_FALSE(settle(service.printBytes(bluetoothPrinter(), QByteArray("dos"))).failure);
  const QString open = QStringLiteral("open %1 1").arg(kPrinterAddress);
  // The list ends without a "close" because the second link is still open. The "close" in the
  // middle belongs to the test ticket's link, dropped when the next print begins.
  EXPECT_EQ(stack->calls,
            (QStringList{open, QStringLiteral("write %1").arg(EscPos::testTicket().size()), "close", open, "write 3"}));
  // The stack gathers bytes across links, so both prints appear joined in the order they were
  // sent.
  EXPECT_EQ(stack->received, EscPos::testTicket() + QByteArray("dos"));
  EXPECT_EQ(clock->pendingTimers(), 0);
}

TEST_F(BluetoothPrintingTest, DiscoveryListsThePairedDevicesOrSaysBluetoothIsOff) {
  // The nameless device must be listed under a general name, while the named one keeps its own;
  // the order of the stack is kept.
  stack->paired = {{platform::ThermalPrinterType::Bluetooth, "", "00:11:22:33:44:55"},
                   {platform::ThermalPrinterType::Bluetooth, "TM-P20", kPrinterAddress}};
  auto listed = settle(service.listPrinters());
  ASSERT_TRUE(listed.value);
  EXPECT_EQ(*listed.value,
            (QList<PrinterDevice>{{"Impresora Bluetooth", "", PrinterConnectionType::bluetooth, "00:11:22:33:44:55", 9100},
                                  {"TM-P20", "", PrinterConnectionType::bluetooth, kPrinterAddress, 9100}}));
  // The paired devices stay in place, so the error shows that a radio that is off takes precedence
  // over a list that could still be given.
  stack->poweredOn = false;
  auto off = settle(service.listPrinters());
  ASSERT_TRUE(off.failure);
  EXPECT_EQ(off.failure->message(), "El Bluetooth está desactivado.");
}

// This machine has no Bluetooth adapter: the real stack reads as off, pairs nothing and
// fails a print at once, on the first turns of the event loop.
TEST(SystemBluetoothStackTest, AMachineWithoutAnAdapterListsNothingAndFailsAPrintWithoutHanging) {
  auto stack = makeSystemBluetoothStack();
  // A failed power query counts as off through value_or. With a radio present the outcome would
  // depend on the machine, so the test stops here.
  if (settle(stack->isPoweredOn()).value.value_or(false)) GTEST_SKIP() << "this machine has a Bluetooth radio";
  auto clock = std::make_shared<FakeClock>();
  auto printers = std::make_shared<RfcommThermalPrinters>(stack, clock);
  // The transport itself answers with an empty list and no error; it is the service, further down,
  // that reports Bluetooth as off.
  auto paired = settle(printers->listPrinters(platform::ThermalPrinterType::Bluetooth));
  ASSERT_TRUE(paired.value);
  EXPECT_TRUE(paired.value->isEmpty());

  BluetoothPrinterService service(printers);
  auto listed = settle(service.listPrinters());
  ASSERT_TRUE(listed.failure);
  EXPECT_EQ(listed.failure->message(), "El Bluetooth está desactivado.");
  auto sent = service.printBytes(bluetoothPrinter(), QByteArray("x"));
  test::flushEvents();
  // If the attempt is still pending after the events have run, the connect limit is used up by
  // hand, so the test cannot wait on real time. Both ways end in the same message.
  if (!sent.isFinished()) clock->advance(RfcommThermalPrinters::kConnectTimeoutMs);
  auto outcome = settle(sent);
  ASSERT_TRUE(outcome.failure);
  EXPECT_EQ(outcome.failure->message(), "No se pudo conectar con la impresora Bluetooth.");
}

}  // namespace
}  // namespace morvia
