/*
 * Prints to paired Bluetooth printers over one link at a time. connectPrinter() opens the link and
 * printBytes() then writes to it, one ticket at a time. Both share one timer and a generation
 * number, which dropLink() raises so that callbacks of an earlier link are ignored. Pending
 * answers are kept as promises and settled through answerConnect(), failWrite() or the drained
 * event.
 */
#include "features/printing/domain/rfcomm_printers.h"

#include "platform/ready_future.h"

#include <QtCore/QPromise>
#include <QtCore/QRegularExpression>

#include <stdexcept>

namespace morvia {

namespace {

// The stored choice comes from outside: only a plain Bluetooth address is ever dialled.
bool isBluetoothAddress(const QString& address) {
  // \z, not $: a trailing line break must not pass as part of an address.
  static const QRegularExpression re(QStringLiteral("\\A([0-9A-Fa-f]{2}:){5}[0-9A-Fa-f]{2}\\z"));
  return re.match(address).hasMatch();
}

std::exception_ptr rfcommFailure(const QString& text) { return std::make_exception_ptr(std::runtime_error(text.toStdString())); }

}  // namespace

RfcommThermalPrinters::RfcommThermalPrinters(std::shared_ptr<BluetoothStack> stack, std::shared_ptr<Clock> clock,
                                             QObject* parent)
    : ThermalPrintersService(parent), stack_(std::move(stack)), clock_(std::move(clock)) {}

// Settles both pending promises before the link goes, so nobody is left waiting on a service that
// no longer exists.
RfcommThermalPrinters::~RfcommThermalPrinters() {
  answerConnect(false);
  failWrite(QStringLiteral("el servicio de impresión se cerró"));
  dropLink();
}

Future<bool> RfcommThermalPrinters::isBluetoothOn() { return stack_->isPoweredOn(); }

// Answers true at once, without asking the stack.
Future<bool> RfcommThermalPrinters::checkBluetoothPermissions() { return readyFuture(true); }

Future<QList<platform::ThermalPrinter>> RfcommThermalPrinters::listPrinters(platform::ThermalPrinterType type) {
  // Other printer types get an empty list rather than an error.
  if (type != platform::ThermalPrinterType::Bluetooth) return readyFuture(QList<platform::ThermalPrinter>());
  return stack_->pairedDevices();
}

Future<bool> RfcommThermalPrinters::connectPrinter(const platform::ThermalPrinter& printer) {
  // A new connect replaces whatever the last one left, finished or not.
  answerConnect(false);
  failWrite(QStringLiteral("la conexión se reemplazó"));
  dropLink();
  if (printer.type != platform::ThermalPrinterType::Bluetooth || !isBluetoothAddress(printer.address))
    return readyFuture(false);

  connecting_ = std::make_shared<QPromise<bool>>();
  connecting_->start();
  QFuture<bool> answer = connecting_->future();
  // Each callback below carries this number and does nothing once it differs. If the link opened
  // as 5 and was dropped, the counter is at least 6 and a late event of 5 is ignored.
  const int generation = ++generation_;
  link_ = stack_->createLink(this);
  // Stored in upper case, as printBytes() compares it that way: "aa:..." and "AA:..." are the same
  // printer.
  linkAddress_ = printer.address.toUpper();
  timer_ = clock_->after(kConnectTimeoutMs, this, [this, generation] {
    if (generation != generation_) return;
    answerConnect(false);
    dropLink();
  });
  RfcommLink::Events events;
  events.connected = [this, generation] {
    if (generation != generation_) return;
    timer_.cancel();
    // Set before the answer, so a caller that prints as soon as it hears true finds the link up.
    linkUp_ = true;
    answerConnect(true);
  };
  events.failed = [this, generation](const QString& error) {
    if (generation != generation_) return;
    timer_.cancel();
    // A link can fail while connecting or while writing; whichever promise is pending gets the
    // answer and the other call does nothing.
    answerConnect(false);
    failWrite(error);
    dropLink();
  };
  events.drained = [this, generation] {
    if (generation != generation_ || !writing_) return;
    timer_.cancel();
    // Moved out before finishing, which leaves `writing_` null, so a follow-up print started from
    // the answer is not turned away as busy.
    auto done = std::move(writing_);
    done->finish();
  };
  // Comes last, with the promise, timer and callbacks in place, in case the link reports at once.
  link_->open(linkAddress_, kPrinterChannel, std::move(events));
  return answer;
}

Future<void> RfcommThermalPrinters::printBytes(const platform::ThermalPrinter& printer, const QByteArray& bytes) {
  // Does not connect by itself: the link must be up and belong to this very printer.
  if (!link_ || !linkUp_ || linkAddress_ != printer.address.toUpper())
    return failedFuture<void>(rfcommFailure(QStringLiteral("la impresora Bluetooth no está conectada")));
  if (writing_) return failedFuture<void>(rfcommFailure(QStringLiteral("la impresora Bluetooth está ocupada")));
  // Nothing would drain, so an empty ticket is answered here without a promise or timer.
  if (bytes.isEmpty()) return readyFuture();
  writing_ = std::make_shared<QPromise<void>>();
  writing_->start();
  QFuture<void> written = writing_->future();
  const int generation = generation_;
  // The timer is free for reuse: the connect timeout was cancelled when the link came up. A
  // timeout here also drops the link, so the next print needs a new connect.
  timer_ = clock_->after(kWriteTimeoutMs, this, [this, generation] {
    if (generation != generation_) return;
    failWrite(QStringLiteral("la impresora Bluetooth no recibió el ticket a tiempo"));
    dropLink();
  });
  link_->write(bytes);
  return written;
}

// Does nothing without a pending connect, which lets callers use it freely; moving the promise out
// keeps it from being answered twice.
void RfcommThermalPrinters::answerConnect(bool connected) {
  if (!connecting_) return;
  auto promise = std::move(connecting_);
  promise->addResult(connected);
  promise->finish();
}

void RfcommThermalPrinters::failWrite(const QString& error) {
  if (!writing_) return;
  auto promise = std::move(writing_);
  promise->setException(rfcommFailure(error.isEmpty() ? QStringLiteral("se perdió la conexión Bluetooth") : error));
  promise->finish();
}

// Leaves the promises alone, so callers settle them first. The generation rises even when there is
// no link.
void RfcommThermalPrinters::dropLink() {
  timer_.cancel();
  ++generation_;
  linkUp_ = false;
  linkAddress_.clear();
  if (!link_) return;
  // Possibly from inside one of the link's own callbacks: it goes once they returned.
  link_->close();
  link_->deleteLater();
  link_ = nullptr;
}

}  // namespace morvia
