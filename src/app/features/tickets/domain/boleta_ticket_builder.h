#pragma once
// The ticket of a sale closed with a boleta: stamped (folio and timbre), manual, or a
// non-fiscal receipt, as ESC/POS bytes for an 80 mm printer.
#include "core/providers/clock.h"
#include "database/tables/schema.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtGui/QImage>

#include <cstdint>
#include <memory>
#include <optional>

namespace morvia {

struct BoletaTicketInput {
  int64_t paidCents = 0;
  int64_t changeCents = 0;
  std::optional<QDateTime> issuedAt;  // the time of printing when absent
  std::optional<db::SiiEmisorConfigData> emitter;
  std::optional<int64_t> folio;
  std::optional<int64_t> internalCode;
  QList<db::LocalSaleItem> items;
  bool manual = false;
  std::optional<QImage> timbre;
  int64_t totalCents = 0;
};

class BoletaTicketBuilder {
 public:
  explicit BoletaTicketBuilder(std::shared_ptr<const Clock> clock) : clock_(std::move(clock)) {}

  // The whole ticket, ending with a cut. Stamped only when both a folio and a timbre
  // are given.
  QByteArray build(const BoletaTicketInput& input) const;

 private:
  std::shared_ptr<const Clock> clock_;
};

}  // namespace morvia
