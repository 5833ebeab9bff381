#pragma once
// The fixed ticket that the printer settings send to check a printer: written by hand,
// so it proves the connection without the layout code that prints real tickets.
#include <QtCore/QByteArray>

namespace morvia {

struct EscPos {
  static QByteArray testTicket();
};

}  // namespace morvia
