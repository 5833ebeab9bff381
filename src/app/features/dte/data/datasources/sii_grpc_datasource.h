#pragma once
// The central server's tax-authority service: folio leases and their restore, the
// report of issued boletas, document lookups, certificates, CAF ranges and the signing
// material. One unary call per method on a fresh client; every gRPC failure becomes a
// SiiException (see sii_exception.h), other failures pass through.
#include "core/session/api_clients.h"
#include "features/dte/data/datasources/sii_exception.h"
#include "platform/future.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace morvia {

namespace sii {
class LeaseFoliosResponse;
class ReportFolioConsumptionResponse;
class SiiDteItem;
}  // namespace sii

struct SiiCertEntity {
  QString id, orgId, holderName, holderRut;
  std::optional<QDate> validFrom, validUntil;
  bool active = false;
  std::optional<QDateTime> updatedAt;
  friend bool operator==(const SiiCertEntity&, const SiiCertEntity&) = default;
};

struct SiiFolioEntity {
  std::optional<QDate> authDate;
  qint64 dteCode = 0, startNum = 0, endNum = 0, leasedCount = 0, preSystemCount = 0;
  friend bool operator==(const SiiFolioEntity&, const SiiFolioEntity&) = default;
};

struct DteReferenceDetalleDto {
  QString nombre;
  double cantidad = 0, precio = 0, descuentoPct = 0;
  qint64 descuentoMonto = 0;
  QString unidadMedida;
  bool exento = false;
  QString productId;
};

struct DteLookupResult {
  qint64 dteCode = 0, folio = 0;
  QString status, issuedAt, receptorRut, receptorRazonSocial, receptorGiro, receptorDireccion, receptorComuna,
      receptorCiudad;
  QList<DteReferenceDetalleDto> detalle;
  qint64 totalCents = 0;
};

struct SigningMaterialDto {
  QString certId, certPfxB64, certPassword;
};

struct DeviceLeaseDto {
  QString leaseId;
  qint64 dteCode = 0, leaseStart = 0, leaseEnd = 0, nextFolio = 0;
  QString cafB64, status;
};

// The answer of a lease, as received.
struct LeasedFolios {
  QString leaseId, cafId;
  qint64 dteCode = 0, leaseStart = 0, leaseEnd = 0;
  QString cafB64, environment;
};

// One issued boleta as reported to the server.
struct SiiDteReportItem {
  QString deviceId;
  qint64 dteCode = 39, folio = 0;
  QString saleLocalId, status = QStringLiteral("issued"), dteXml;
  qint64 internalCode = 0;
};

struct FolioConsumptionAnswer {
  qint64 accepted = 0, duplicate = 0;
};

class SiiGrpcDatasource {
 public:
  explicit SiiGrpcDatasource(std::shared_ptr<const ApiClients> clients) : clients_(std::move(clients)) {}
  virtual ~SiiGrpcDatasource() = default;

  // Status 8 says no folios are left ("No hay folios disponibles. Carga un nuevo CAF.").
  [[nodiscard]] virtual Future<LeasedFolios> leaseFolios(const QString& deviceId, qint64 dteCode, qint64 wantCount,
                                            const QString& environment) const;
  // The terminal's leases of every type, in the server's order.
  [[nodiscard]] virtual Future<QList<DeviceLeaseDto>> listDeviceLeases(const QString& deviceId, const QString& environment) const;
  [[nodiscard]] virtual Future<FolioConsumptionAnswer> reportFolioConsumption(const QList<SiiDteReportItem>& items) const;
  // None when the server does not know the code.
  [[nodiscard]] Future<std::optional<DteLookupResult>> getDteByInternalCode(qint64 internalCode) const;
  [[nodiscard]] Future<QList<SiiCertEntity>> listCerts() const;
  [[nodiscard]] Future<QList<SiiCertEntity>> listCertsSync(const QString& lastUpdatedAt) const;
  [[nodiscard]] Future<SiiCertEntity> createCert(const QString& holderName, const QString& holderRut, const QString& validFrom,
                                    const QString& validUntil, const QString& certPfxB64,
                                    const QString& certPassword) const;
  [[nodiscard]] Future<void> deactivateCert(const QString& certId) const;
  [[nodiscard]] Future<QList<SiiFolioEntity>> listFolios(const QString& environment) const;
  [[nodiscard]] Future<SiiFolioEntity> createFolio(const QString& authDate, qint64 dteCode, qint64 startNum, qint64 endNum,
                                      const QString& cafB64, qint64 initialFolio, const QString& environment) const;
  // None for status 5 (the terminal has no material); status 7 is SiiDeviceNotAllowedException.
  [[nodiscard]] Future<std::optional<SigningMaterialDto>> getSigningMaterial(const QString& deviceId) const;

  // Empty text or unreadable: none.
  static std::optional<QDate> parseDate(const QString& text);

 private:
  std::shared_ptr<const ApiClients> clients_;
};

inline const Provider<SiiGrpcDatasource> siiGrpcDatasourceProvider{
    [](Scope& s) { return std::make_shared<SiiGrpcDatasource>(s.read(apiClientsProvider)); },
    "siiGrpcDatasourceProvider"};

}  // namespace morvia
