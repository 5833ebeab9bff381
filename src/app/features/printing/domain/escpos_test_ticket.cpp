#include "features/printing/domain/escpos_test_ticket.h"

#include <QtCore/QString>

namespace morvia {

namespace {

QByteArray testTicketLine(const char* text) { return QString::fromUtf8(text).toLatin1() + '\n'; }

}  // namespace

QByteArray EscPos::testTicket() {
  QByteArray bytes;
  bytes += QByteArray("\x1b\x40", 2);      // initialise
  bytes += QByteArray("\x1b\x61\x01", 3);  // centre
  bytes += QByteArray("\x1b\x21\x30", 3);  // double height and width
  bytes += testTicketLine("PELMAR");
  bytes += QByteArray("\x1b\x21\x00", 3);  // normal print mode
  bytes += testTicketLine("Impresion de prueba");
  bytes += testTicketLine("Impresora configurada OK");
  bytes += QByteArray("\n\n\n\n", 4);
  bytes += QByteArray("\x1d\x56\x42\x00", 4);  // feed and partial cut
  return bytes;
}

}  // namespace morvia
