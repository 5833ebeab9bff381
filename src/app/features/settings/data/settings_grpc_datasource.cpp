/*
 * Carries the organisation, its settings and its stores between the server's messages and the
 * domain entities. Small converters at the top do the translation: text coming in passes through
 * settingsText, and entities are written out field by field. Each method builds a request, makes a
 * client and hands the call to mappedCall, with throwSettingsFailure for errors and a converter
 * for the answer. Updates give back what the server answered, not the entity that was passed in.
 */
#include "features/settings/data/settings_grpc_datasource.h"

#include "core/grpc/clients/organization_service_client.h"
#include "core/grpc/clients/store_service_client.h"
#include "core/grpc/mapped_call.h"
#include "core/session/api_clients.h"
#include "features/settings/data/settings_exception.h"
#include "core/utils/wire_text.h"

namespace morvia {

namespace {

// The one way in for server text in this datasource; a new text field should use it too, so that
// it gets the same treatment from cappedFromWire.
QString settingsText(const std::string& s) { return cappedFromWire(s); }

// A template because the get and update answers are separate message types with the same four
// accessors. The values are placed by position, so their order must follow OrgEntity's fields.
template <class Answer>
OrgEntity orgEntityOfAnswer(const Answer& answer) {
  return OrgEntity{settingsText(answer.id()), settingsText(answer.name()), settingsText(answer.tax_id()),
                   settingsText(answer.avatar_path())};
}

// Takes the organisation id apart from the data, because the two callers get it from different
// places: the read from its answer, the update from the entity it sent.
OrgSettingsEntity settingsEntityOf(const organization::OrgSettingsData& s, const QString& orgId) {
  OrgSettingsEntity out;
  out.orgId = orgId;
  out.taxRatePct = s.tax_rate_pct();
  out.scaleEncoding = scaleEncodingFrom(settingsText(s.scale_encoding()));
  out.razonSocial = settingsText(s.razon_social());
  out.actecoCode = settingsText(s.acteco_code());
  out.actecoDesc = settingsText(s.acteco_desc());
  out.dirOrigen = settingsText(s.dir_origen());
  out.cmnaOrigen = settingsText(s.cmna_origen());
  out.ciudadOrigen = settingsText(s.ciudad_origen());
  out.cdgSiiSucur = settingsText(s.cdg_sii_sucur());
  out.fono = settingsText(s.fono());
  out.email = settingsText(s.email());
  out.fchResol = settingsText(s.fch_resol());
  out.nroResol = s.nro_resol();
  // Both selling fields are optional in the entity, so they can come out unset; OrgSellsWriter and
  // PosLayoutWriter then fall back to the value they requested.
  out.sells = orgSellsTryParse(settingsText(s.sells()));
  out.posLayout = posLayoutTryParse(settingsText(s.pos_layout()));
  return out;
}

// The counterpart of settingsEntityOf: a setting added to one must be added to the other, or it is
// lost on the way in or out. It writes every setting, changed or not, so the entity must come from
// a full read and not be built with just the changed field. The organisation id is not part of
// this data.
void fillSettingsData(organization::OrgSettingsData& s, const OrgSettingsEntity& in) {
  s.set_tax_rate_pct(in.taxRatePct);
  s.set_scale_encoding(scaleEncodingName(in.scaleEncoding).toStdString());
  s.set_razon_social(in.razonSocial.toStdString());
  s.set_dir_origen(in.dirOrigen.toStdString());
  s.set_cmna_origen(in.cmnaOrigen.toStdString());
  s.set_ciudad_origen(in.ciudadOrigen.toStdString());
  s.set_cdg_sii_sucur(in.cdgSiiSucur.toStdString());
  s.set_fono(in.fono.toStdString());
  s.set_email(in.email.toStdString());
  s.set_fch_resol(in.fchResol.toStdString());
  s.set_nro_resol(static_cast<qint32>(in.nroResol));
  s.set_acteco_code(in.actecoCode.toStdString());
  s.set_acteco_desc(in.actecoDesc.toStdString());
  // An unset choice goes out as empty text, and so does an unset layout below.
  s.set_sells(in.sells ? orgSellsName(*in.sells).toStdString() : std::string());
  s.set_pos_layout(in.posLayout ? posLayoutName(*in.posLayout).toStdString() : std::string());
}

// Filled by position as well: the order here must match the fields of StoreEntity.
StoreEntity storeEntityOf(const store::StoreItem& item) {
  return StoreEntity{settingsText(item.id()),      settingsText(item.name()), settingsText(item.address()),
                     settingsText(item.commune()), settingsText(item.city()), settingsText(item.price_list_id())};
}

// Shared by the create and update requests, which are different types with the same setters. The
// price list id is read from the server but not sent here, so a change to it in the entity has no
// effect through these calls.
template <class Request>
void fillStoreTexts(Request& request, const StoreEntity& store) {
  request.set_name(store.name.toStdString());
  request.set_address(store.address.toStdString());
  request.set_commune(store.commune.toStdString());
  request.set_city(store.city.toStdString());
}

// Create and update both answer with a StoreResponse, so one converter serves the two.
StoreEntity storeOfResponse(const store::StoreResponse& answer) { return storeEntityOf(answer.store()); }

}  // namespace

Future<OrgEntity> SettingsGrpcDatasource::getOrganization() const {
  return mappedCall(clients_->make<OrganizationServiceClient>().getOrganization(organization::GetOrganizationRequest()), &throwSettingsFailure,
                        orgEntityOfAnswer<organization::GetOrganizationResponse>);
}

// Sends name, tax id and avatar path together, so fill in the ones that should stay as they are.
// The entity's id is not sent.
Future<OrgEntity> SettingsGrpcDatasource::updateOrganization(const OrgEntity& org) const {
  organization::UpdateOrganizationRequest request;
  request.set_name(org.name.toStdString());
  request.set_tax_id(org.taxId.toStdString());
  request.set_avatar_path(org.avatarPath.toStdString());
  return mappedCall(clients_->make<OrganizationServiceClient>().updateOrganization(request), &throwSettingsFailure,
                        orgEntityOfAnswer<organization::UpdateOrganizationResponse>);
}

Future<OrgSettingsEntity> SettingsGrpcDatasource::getOrgSettings() const {
  return mappedCall(clients_->make<OrganizationServiceClient>().getOrgSettings(organization::GetOrgSettingsRequest()), &throwSettingsFailure,
                        [](const organization::GetOrgSettingsResponse& answer) {
                          return settingsEntityOf(answer.settings(), settingsText(answer.org_id()));
                        });
}

Future<OrgSettingsEntity> SettingsGrpcDatasource::updateOrgSettings(const OrgSettingsEntity& settings) const {
  organization::UpdateOrgSettingsRequest request;
  // mutable_settings() creates the nested message inside the request, which owns it, and the
  // fields are filled in place.
  fillSettingsData(*request.mutable_settings(), settings);
  return mappedCall(clients_->make<OrganizationServiceClient>().updateOrgSettings(request), &throwSettingsFailure,
                        [orgId = settings.orgId](const organization::UpdateOrgSettingsResponse& answer) {
                          return settingsEntityOf(answer.settings(), orgId);
                        });
}

// The request names no organisation. The stores keep the server's order, and an organisation
// without stores gives an empty list.
Future<QList<StoreEntity>> SettingsGrpcDatasource::listStores() const {
  return mappedCall(clients_->make<StoreServiceClient>().getStoresByOrg(store::GetStoresByOrgRequest()), &throwSettingsFailure,
                        [](const store::GetStoresByOrgResponse& answer) {
                          QList<StoreEntity> stores;
                          for (const auto& item : answer.stores()) stores.append(storeEntityOf(item));
                          return stores;
                        });
}

// The entity's id is not sent; the caller must take the id from the returned store.
Future<StoreEntity> SettingsGrpcDatasource::createStore(const StoreEntity& store) const {
  store::CreateStoreRequest request;
  fillStoreTexts(request, store);
  return mappedCall(clients_->make<StoreServiceClient>().createStore(request), &throwSettingsFailure, storeOfResponse);
}

Future<StoreEntity> SettingsGrpcDatasource::updateStore(const StoreEntity& store) const {
  store::UpdateStoreRequest request;
  // The id tells the server which store to change, and fillStoreTexts leaves it out, so it is set
  // here.
  request.set_id(store.id.toStdString());
  fillStoreTexts(request, store);
  return mappedCall(clients_->make<StoreServiceClient>().updateStore(request), &throwSettingsFailure, storeOfResponse);
}

// The answer's content is ignored: the future finishing without a failure is the whole result.
Future<void> SettingsGrpcDatasource::deleteStore(const QString& id) const {
  store::DeleteStoreRequest request;
  request.set_id(id.toStdString());
  return mappedCall(clients_->make<StoreServiceClient>().deleteStore(request), &throwSettingsFailure,
                        [](const store::DeleteStoreResponse&) {});
}

// The datasource keeps a shared hold on the API clients and makes a service client for each call.
const Provider<SettingsGrpcDatasource> settingsGrpcDatasourceProvider{
    [](Scope& scope) { return std::make_shared<SettingsGrpcDatasource>(scope.read(apiClientsProvider)); },
    "settingsGrpcDatasourceProvider"};

}  // namespace morvia
