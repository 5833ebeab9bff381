#include "features/catalog/presentation/providers/service_notifiers.h"

#include "core/providers/future_steps.h"

namespace morvia {

void ServiceListNotifier::load(const QString& orgId) {
  setState(ServiceListLoading{});
  search(orgId, QString());
}

void ServiceListNotifier::search(const QString& orgId, const QString& text) {
  const int generation = ++generation_;
  onUi(
      attempt([&] { return (*list_)(orgId, text); }), this,
      [this, generation, text](const ServiceListing& listing) {
        if (generation == generation_) setState(ServiceListLoaded{listing.services, listing.total, text});
      },
      [this, generation](const Failure& failure) {
        if (generation != generation_) return;
        setState(ServiceListFailure{
            catalogFailureText<ServiceException>(failure, QStringLiteral("Error inesperado al cargar los servicios."))});
      });
}

void ServiceFormNotifier::save(const std::optional<QString>& id, const ServiceFields& fields) {
  runSave([this, id, fields] { return id ? repository_->updateService(*id, fields) : repository_->createService(fields); });
}

void ServiceFormNotifier::remove(const QString& id) {
  run([this, id] { return repository_->deleteService(id); }, CatalogFormState::Kind::deleted,
      QStringLiteral("Error al eliminar el servicio."));
}

}  // namespace morvia
