#pragma once
// The background work of tax documents: a signing run (pending boletas, then pending
// facturas and credit notes) and a reporting run (the same order). At most one run of
// each kind is in progress; a call during a run joins it and completes with it.
#include "features/dte/data/services/boleta_emission_service_impl.h"
#include "features/dte/data/services/factura_emission_service_impl.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QObject>

#include <memory>
#include <optional>

namespace morvia {

class DteOutboxServiceImpl : public QObject, public DteOutboxService {
 public:
  DteOutboxServiceImpl(std::shared_ptr<db::AppDatabase> database, std::shared_ptr<BoletaEmissionServiceImpl> boletas,
                       std::shared_ptr<FacturaEmissionServiceImpl> facturas, QObject* parent = nullptr);

  [[nodiscard]] Future<void> signPending() override;
  [[nodiscard]] Future<void> reportPending() override;
  // True while an issued boleta with a folio, or an issued invoice, is not reported.
  [[nodiscard]] Future<bool> hasUnreported() override;

 private:
  using Run = Future<void> (DteOutboxServiceImpl::*)();
  [[nodiscard]] Future<void> singleFlight(std::optional<QFuture<void>>& slot, Run run);
  [[nodiscard]] Future<void> runSign();
  [[nodiscard]] Future<void> runReport();

  std::shared_ptr<db::AppDatabase> database_;
  std::shared_ptr<BoletaEmissionServiceImpl> boletas_;
  std::shared_ptr<FacturaEmissionServiceImpl> facturas_;
  std::optional<QFuture<void>> signing_;
  std::optional<QFuture<void>> reporting_;
};

}  // namespace morvia
