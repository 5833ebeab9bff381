/*
 * Talks to the tax-authority service over gRPC: folio leases and their use, document lookup,
 * certificates, folio ranges and signing material. Each method fills a request, makes a client
 * from clients_ and hands the call to mappedCall with a function for failures and, where there is
 * a result, one that converts the answer. Failures leave as SiiException or a subclass, mostly
 * through throwSiiFailure. Two calls read certain failures in their own way: leaseFolios and
 * getSigningMaterial.
 */
#include "features/dte/data/datasources/sii_grpc_datasource.h"

#include "core/grpc/clients/sii_service_client.h"
#include "core/grpc/mapped_call.h"
#include "core/utils/wire_text.h"

namespace morvia {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// Turns one certificate of an answer into the app's entity. Dates that are empty or unreadable
// become unset and do not fail the call, so one bad date does not lose the whole list.
SiiCertEntity toCertEntity(const sii::SiiCertItem& c) {
  SiiCertEntity e;
  e.id = q(c.id());
  e.orgId = q(c.org_id());
  e.holderName = cappedFromWire(c.holder_name());
  e.holderRut = cappedFromWire(c.holder_rut());
  e.validFrom = SiiGrpcDatasource::parseDate(q(c.valid_from()));
  e.validUntil = SiiGrpcDatasource::parseDate(q(c.valid_until()));
  e.active = c.active();
  // updatedAt is left as it was built when the text is empty or no valid ISO time.
  if (!c.updated_at().empty()) {
    const QDateTime t = QDateTime::fromString(q(c.updated_at()), Qt::ISODateWithMs);
    if (t.isValid()) e.updatedAt = t;
  }
  return e;
}

// The values are matched to the entity's members by position, so their order here must follow the
// order of its declaration.
SiiFolioEntity toFolioEntity(const sii::SiiFolioItem& f) {
  return {SiiGrpcDatasource::parseDate(q(f.auth_date())), f.dte_code(), f.start_num(), f.end_num(), f.leased_count(),
          f.pre_system_count()};
}

// Serves both listCerts and listCertsSync, which receive the same kind of answer.
QList<SiiCertEntity> toCertList(const sii::ListSiiCertsResponse& answer) {
  QList<SiiCertEntity> out;
  for (const auto& c : answer.certs()) out.push_back(toCertEntity(c));
  return out;
}

}  // namespace

// Accepts a plain ISO date or a full timestamp, and gives nothing for empty or unreadable text.
// The day is kept as written, with no change to local time: a timestamp at 23:30 UTC stays on that
// day even where the local clock is already past midnight.
std::optional<QDate> SiiGrpcDatasource::parseDate(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  QDate d = QDate::fromString(text, Qt::ISODate);
  if (!d.isValid()) d = QDateTime::fromString(text, Qt::ISODateWithMs).date();
  if (!d.isValid()) return std::nullopt;
  return d;
}

// Asks the server for a block of folios. The document code and the count are sent as 32-bit
// integers, so the values passed in must fit one.
Future<LeasedFolios> SiiGrpcDatasource::leaseFolios(const QString& deviceId, qint64 dteCode, qint64 wantCount,
                                                     const QString& environment) const {
  sii::LeaseFoliosRequest request;
  request.set_device_id(deviceId.toStdString());
  request.set_dte_code(static_cast<int>(dteCode));
  request.set_want_count(static_cast<int>(wantCount));
  request.set_environment(environment.toStdString());
  return mappedCall(
      clients_->make<SiiServiceClient>().leaseFolios(request),
      [](const Failure& failure) {
        if (failure.callFailure() == CallFailure::ResourceExhausted) throw SiiException(QStringLiteral("No hay folios disponibles. Carga un nuevo CAF."), failure);
        // Folios came, in a file too large to take: say so, not that there are none.
        if (GrpcError::isOversizedAnswer(failure))
          throw SiiException(QStringLiteral("El CAF que envió el servidor es demasiado grande."), failure);
        // Does not return, so every path of this function ends in a throw and no failed call can
        // pass for a lease.
        throwSiiFailure(failure);
      },
      [](const sii::LeaseFoliosResponse& a) {
        // Filled by position: the lease and CAF ids first, then the document code, the first and
        // last folio, the CAF and the environment. Swapping neighbours of the same type would
        // still compile.
        return LeasedFolios{q(a.lease_id()), q(a.caf_id()),    a.dte_code(),        a.lease_start(),
                            a.lease_end(),   q(a.caf_b64()), q(a.environment())};
      });
}

Future<QList<DeviceLeaseDto>> SiiGrpcDatasource::listDeviceLeases(const QString& deviceId,
                                                                   const QString& environment) const {
  sii::ListDeviceLeasesRequest request;
  request.set_device_id(deviceId.toStdString());
  // This method has no document code among its parameters, so the field is always sent as 0,
  // unlike in leaseFolios.
  request.set_dte_code(0);
  request.set_environment(environment.toStdString());
  return mappedCall(clients_->make<SiiServiceClient>().listDeviceLeases(request), &throwSiiFailure,
                [](const sii::ListDeviceLeasesResponse& a) {
                  QList<DeviceLeaseDto> out;
                  // next_folio comes after the range's start and end; all are numbers matched by
                  // position, so the compiler would not notice a change of order.
                  for (const auto& l : a.leases())
                    out.push_back({q(l.lease_id()), l.dte_code(), l.lease_start(), l.lease_end(), l.next_folio(),
                                   q(l.caf_b64()), q(l.status())});
                  return out;
                });
}

// Sends all items in one call, in the order of the list. The answer holds two values for the whole
// batch and nothing per item, so a caller cannot learn from it which item was a duplicate.
Future<FolioConsumptionAnswer> SiiGrpcDatasource::reportFolioConsumption(const QList<SiiDteReportItem>& items) const {
  sii::ReportFolioConsumptionRequest request;
  for (const SiiDteReportItem& item : items) {
    // The item belongs to the request; the pointer is only for filling it in.
    sii::SiiDteItem* out = request.add_items();
    out->set_device_id(item.deviceId.toStdString());
    out->set_dte_code(static_cast<int>(item.dteCode));
    out->set_folio(static_cast<int>(item.folio));
    out->set_sale_local_id(item.saleLocalId.toStdString());
    out->set_status(item.status.toStdString());
    out->set_dte_xml(item.dteXml.toStdString());
    // Passed on without the narrowing cast that the document code and the folio need.
    out->set_internal_code(item.internalCode);
  }
  return mappedCall(clients_->make<SiiServiceClient>().reportFolioConsumption(request), &throwSiiFailure,
                [](const sii::ReportFolioConsumptionResponse& a) {
                  return FolioConsumptionAnswer{a.accepted(), a.duplicate()};
                });
}

// Looks up a document by its internal code. An unknown code is a normal answer, given as an empty
// optional; a failed call is thrown, so a caller can tell "no such document" from "could not ask".
Future<std::optional<DteLookupResult>> SiiGrpcDatasource::getDteByInternalCode(qint64 internalCode) const {
  sii::GetDteByInternalCodeRequest request;
  request.set_internal_code(internalCode);
  return mappedCall(clients_->make<SiiServiceClient>().getDteByInternalCode(request), &throwSiiFailure,
                [](const sii::GetDteByInternalCodeResponse& a) -> std::optional<DteLookupResult> {
                  // Tested before any other field is read, so an answer without a document never
                  // turns into a result full of defaults.
                  if (!a.found()) return std::nullopt;
                  DteLookupResult r;
                  r.dteCode = a.dte_code();
                  r.folio = a.folio();
                  r.status = q(a.status());
                  r.issuedAt = q(a.issued_at());
                  r.receptorRut = q(a.receptor_rut());
                  r.receptorRazonSocial = q(a.receptor_razon_social());
                  r.receptorGiro = q(a.receptor_giro());
                  r.receptorDireccion = q(a.receptor_direccion());
                  r.receptorComuna = q(a.receptor_comuna());
                  r.receptorCiudad = q(a.receptor_ciudad());
                  // The lines keep the server's order, and each is filled by position, with the
                  // percentage discount before the amount.
                  for (const auto& d : a.detalle())
                    r.detalle.push_back({q(d.nombre()), d.cantidad(), d.precio(), d.descuento_pct(),
                                         d.descuento_monto(), q(d.unidad_medida()), d.exento(), q(d.product_id())});
                  r.totalCents = a.total_cents();
                  return r;
                });
}

Future<QList<SiiCertEntity>> SiiGrpcDatasource::listCerts() const {
  return mappedCall(clients_->make<SiiServiceClient>().listCerts(sii::ListSiiCertsRequest()), &throwSiiFailure, toCertList);
}

// The time is sent exactly as given, with no check of its format here. The result is converted as
// in listCerts, so both lists hold the same kind of entity.
Future<QList<SiiCertEntity>> SiiGrpcDatasource::listCertsSync(const QString& lastUpdatedAt) const {
  sii::ListSiiCertsSyncRequest request;
  request.set_last_updated_at(lastUpdatedAt.toStdString());
  return mappedCall(clients_->make<SiiServiceClient>().listCertsSync(request), &throwSiiFailure, toCertList);
}

// Sends the certificate and its password as texts, unchanged and unchecked, the validity dates
// included. The entity returned is built from the server's answer and not from the arguments, so
// it carries the id given there.
Future<SiiCertEntity> SiiGrpcDatasource::createCert(const QString& holderName, const QString& holderRut,
                                                     const QString& validFrom, const QString& validUntil,
                                                     const QString& certPfxB64, const QString& certPassword) const {
  sii::CreateSiiCertRequest request;
  request.set_holder_name(holderName.toStdString());
  request.set_holder_rut(holderRut.toStdString());
  request.set_valid_from(validFrom.toStdString());
  request.set_valid_until(validUntil.toStdString());
  request.set_cert_pfx_b64(certPfxB64.toStdString());
  request.set_cert_password(certPassword.toStdString());
  return mappedCall(clients_->make<SiiServiceClient>().createCert(request), &throwSiiFailure,
                [](const sii::SiiCertResponse& a) { return toCertEntity(a.cert()); });
}

// Calls the service's delete operation. There is no answer to convert, so the future only tells
// success or failure.
Future<void> SiiGrpcDatasource::deactivateCert(const QString& certId) const {
  sii::DeleteSiiCertRequest request;
  request.set_id(certId.toStdString());
  return mappedCall(clients_->make<SiiServiceClient>().deleteCert(request), &throwSiiFailure);
}

Future<QList<SiiFolioEntity>> SiiGrpcDatasource::listFolios(const QString& environment) const {
  sii::ListSiiFoliosRequest request;
  request.set_environment(environment.toStdString());
  return mappedCall(clients_->make<SiiServiceClient>().listFolios(request), &throwSiiFailure, [](const sii::ListSiiFoliosResponse& a) {
    QList<SiiFolioEntity> out;
    for (const auto& f : a.folios()) out.push_back(toFolioEntity(f));
    return out;
  });
}

// Registers a folio range with its CAF. The document code, both ends of the range and the initial
// folio are narrowed to 32 bits, and the order of the ends is not checked here. The result comes
// from the server's answer.
Future<SiiFolioEntity> SiiGrpcDatasource::createFolio(const QString& authDate, qint64 dteCode, qint64 startNum,
                                                       qint64 endNum, const QString& cafB64, qint64 initialFolio,
                                                       const QString& environment) const {
  sii::CreateSiiFolioRequest request;
  request.set_auth_date(authDate.toStdString());
  request.set_dte_code(static_cast<int>(dteCode));
  request.set_start_num(static_cast<int>(startNum));
  request.set_end_num(static_cast<int>(endNum));
  request.set_caf_b64(cafB64.toStdString());
  request.set_initial_folio(static_cast<int>(initialFolio));
  request.set_environment(environment.toStdString());
  return mappedCall(clients_->make<SiiServiceClient>().createFolio(request), &throwSiiFailure,
                [](const sii::SiiFolioResponse& a) { return toFolioEntity(a.folio()); });
}

// Fetches the certificate and password this terminal signs with. There are three outcomes to
// handle: the material, an empty optional when the server has none for the device, and a thrown
// failure.
Future<std::optional<SigningMaterialDto>> SiiGrpcDatasource::getSigningMaterial(const QString& deviceId) const {
  sii::GetSigningMaterialRequest request;
  request.set_device_id(deviceId.toStdString());
  return mappedCall(
      clients_->make<SiiServiceClient>().getSigningMaterial(request),
      // A terminal without material is an answer (none), not a failure.
      [](const Failure& failure) -> std::optional<std::optional<SigningMaterialDto>> {
        // The two optionals mean different things: the outer one, filled, says the failure has
        // been turned into an answer, and the inner one, empty, says there is no material. A bare
        // std::nullopt would empty the outer one instead.
        if (failure.callFailure() == CallFailure::NotFound) return std::optional<SigningMaterialDto>();
        // Comes before the general throw, which would give the plain SiiException. Code that
        // catches the base class still gets this one.
        if (failure.callFailure() == CallFailure::PermissionDenied) throw SiiDeviceNotAllowedException(failure);
        throwSiiFailure(failure);
      },
      [](const sii::GetSigningMaterialResponse& a) -> std::optional<SigningMaterialDto> {
        return SigningMaterialDto{q(a.cert_id()), q(a.cert_pfx_b64()), q(a.cert_password())};
      });
}

}  // namespace morvia
