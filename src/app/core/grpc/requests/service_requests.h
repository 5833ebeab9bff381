#pragma once
// Requests of the service catalogue calls whose values are not simply the caller's.
#include "proto/servicecatalog.pb.h"

#include <QtCore/QString>

namespace morvia::requests {

// The first page of 80 matches.
servicecatalog::ListServicesRequest listServices(const QString& search);

// What the service form sends, in full every time: a text it does not have goes as an
// empty text, a missing least duration as 0.
struct ServiceFormArgs {
  QString name{};
  QString description{};
  qint64 unitPriceCents = 0;
  qint64 netPriceCents = 0;
  QString categoryId{};
  QString pricingMode{};
  double minDurationHours = 0;
};
// Services always carry the 19 % rate.
servicecatalog::CreateServiceRequest createService(const ServiceFormArgs& args);

struct UpdateServiceArgs {
  QString id{};
  bool active = true;
  ServiceFormArgs fields{};
};
servicecatalog::UpdateServiceRequest updateService(const UpdateServiceArgs& args);

}  // namespace morvia::requests
