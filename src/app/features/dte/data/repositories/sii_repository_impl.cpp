/*
 * Listing and deactivating are single calls handed to the central server, while the two uploads
 * are chains: the processor first turns the raw file into fields, and only its result starts the
 * call that registers them.
 */
#include "features/dte/data/repositories/sii_repository_impl.h"

#include "core/providers/future_steps.h"
#include "features/dte/data/cert_processor/sii_cert_processor_datasource.h"

namespace morvia {

Future<QList<SiiCertEntity>> SiiRepositoryImpl::listCerts() { return server_->listCerts(); }

Future<SiiCertEntity> SiiRepositoryImpl::uploadCertificate(const QByteArray& bytes, const QString& fileName,
                                                            const QString& password) {
  // The continuation holds its own reference to the data source, so it does not reach through
  // `this` when the processor answers.
  auto server = server_;
  return thenOnUi(processor_->processCertificate(bytes, fileName, password), &context_,
                  [server, password](const ProcessedCertificate& cert) {
                    // The processed certificate carries no password here: the caller's own goes to
                    // both calls, and has to match the PFX sent with it.
                    return server->createCert(cert.holderName, cert.holderRut, cert.validFrom, cert.validUntil,
                                              cert.certPfxB64, password);
                  });
}

Future<void> SiiRepositoryImpl::deactivateCertificate(const QString& certId) { return server_->deactivateCert(certId); }

Future<QList<SiiFolioEntity>> SiiRepositoryImpl::listFolios(const QString& environment) {
  return server_->listFolios(environment);
}

Future<SiiFolioEntity> SiiRepositoryImpl::uploadCaf(const QByteArray& bytes, const QString& environment,
                                                     const QString& fileName, qint64 nextFolio) {
  auto server = server_;
  return thenOnUi(processor_->processCaf(bytes, fileName), &context_,
                  [server, environment, nextFolio](const ProcessedCaf& caf) {
                    // Type and range come from the processed CAF, the starting folio from the
                    // caller: for a CAF of 1 to 100 and `nextFolio` 41, the server gets 1, 100 and
                    // 41.
                    return server->createFolio(caf.authDate, caf.dteCode, caf.startNum, caf.endNum, caf.cafB64,
                                               nextFolio, environment);
                  });
}

// Must run on the UI thread, since the `context_` built inside belongs to the thread that creates
// it.
std::shared_ptr<SiiRepository> makeSiiRepository(Scope& scope) {
  return std::make_shared<SiiRepositoryImpl>(scope.read(siiGrpcDatasourceProvider),
                                             scope.read(siiCertProcessorDatasourceProvider));
}

}  // namespace morvia
