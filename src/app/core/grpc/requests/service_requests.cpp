/*
 * Builds the list, create and update requests for services. Create and update share one helper for
 * the form's fields, so both send the same set; update adds only the id and the active flag.
 */
#include "core/grpc/requests/service_requests.h"

namespace morvia::requests {

namespace {

template <class Request>
void fillServiceForm(Request& r, const ServiceFormArgs& a) {
  r.set_name(a.name.toStdString());
  r.set_description(a.description.toStdString());
  r.set_unit_price_cents(a.unitPriceCents);
  r.set_net_price_cents(a.netPriceCents);
  // A whole percentage, not a fraction. The two prices above are not worked out from it here, so
  // they must already match this rate when they arrive.
  r.set_tax_rate_pct(19);
  r.set_category_id(a.categoryId.toStdString());
  r.set_pricing_mode(a.pricingMode.toStdString());
  r.set_min_duration_hours(a.minDurationHours);
}

}  // namespace

servicecatalog::ListServicesRequest listServices(const QString& search) {
  servicecatalog::ListServicesRequest r;
  r.set_search(search.toStdString());
  r.set_page(1);
  r.set_page_size(80);
  return r;
}

servicecatalog::CreateServiceRequest createService(const ServiceFormArgs& args) {
  servicecatalog::CreateServiceRequest r;
  fillServiceForm(r, args);
  return r;
}

servicecatalog::UpdateServiceRequest updateService(const UpdateServiceArgs& args) {
  servicecatalog::UpdateServiceRequest r;
  r.set_id(args.id.toStdString());
  r.set_active(args.active);
  fillServiceForm(r, args.fields);
  return r;
}

}  // namespace morvia::requests
