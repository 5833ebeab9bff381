#pragma once
#include "core/providers/scope.h"
#include "features/dte/domain/repositories/sii_repository.h"
#include "platform/future.h"

#include <QtCore/QObject>

#include <memory>

namespace morvia {

class SiiCertProcessorDatasource;

// The utility service's answer passed on to the central server as it came.
class SiiRepositoryImpl final : public SiiRepository {
 public:
  SiiRepositoryImpl(std::shared_ptr<const SiiGrpcDatasource> server,
                    std::shared_ptr<const SiiCertProcessorDatasource> processor)
      : server_(std::move(server)), processor_(std::move(processor)) {}

  [[nodiscard]] Future<QList<SiiCertEntity>> listCerts() override;
  [[nodiscard]] Future<SiiCertEntity> uploadCertificate(const QByteArray& bytes, const QString& fileName,
                                           const QString& password) override;
  [[nodiscard]] Future<void> deactivateCertificate(const QString& certId) override;
  [[nodiscard]] Future<QList<SiiFolioEntity>> listFolios(const QString& environment) override;
  [[nodiscard]] Future<SiiFolioEntity> uploadCaf(const QByteArray& bytes, const QString& environment, const QString& fileName,
                                    qint64 nextFolio) override;

 private:
  std::shared_ptr<const SiiGrpcDatasource> server_;
  std::shared_ptr<const SiiCertProcessorDatasource> processor_;
  QObject context_;  // where the second call of a chain starts, on the UI thread
};

// Over the providers of the two data sources.
std::shared_ptr<SiiRepository> makeSiiRepository(Scope& scope);
inline const Provider<SiiRepository> siiRepositoryProvider{makeSiiRepository, "siiRepositoryProvider"};

}  // namespace morvia
