/*
 * Wraps single SiiRepository operations in small callable objects. Each holds a share of the
 * repository, and its call() forwards the arguments unchanged and returns the repository's future
 * as it is. Nothing is checked, cached or translated on the way, so a caller sees the repository's
 * own result or failure. The pointer is dereferenced without a test and must not be null.
 */
#pragma once
// One repository operation each, as the certificate and CAF screens call them.
#include "features/dte/domain/repositories/sii_repository.h"
#include "platform/future.h"

#include <memory>

namespace morvia {

class ListSiiCerts {
 public:
  explicit ListSiiCerts(std::shared_ptr<SiiRepository> repository) : repository_(std::move(repository)) {}
  [[nodiscard]] Future<QList<SiiCertEntity>> call() const { return repository_->listCerts(); }

 private:
  std::shared_ptr<SiiRepository> repository_;
};

class UploadSiiCert {
 public:
  explicit UploadSiiCert(std::shared_ptr<SiiRepository> repository) : repository_(std::move(repository)) {}
  // The password is only passed through; this object keeps no copy of it.
  [[nodiscard]] Future<SiiCertEntity> call(const QByteArray& bytes, const QString& fileName, const QString& password) const {
    return repository_->uploadCertificate(bytes, fileName, password);
  }

 private:
  std::shared_ptr<SiiRepository> repository_;
};

class DeactivateSiiCert {
 public:
  explicit DeactivateSiiCert(std::shared_ptr<SiiRepository> repository) : repository_(std::move(repository)) {}
  [[nodiscard]] Future<void> call(const QString& certId) const { return repository_->deactivateCertificate(certId); }

 private:
  std::shared_ptr<SiiRepository> repository_;
};

class ListSiiFolios {
 public:
  explicit ListSiiFolios(std::shared_ptr<SiiRepository> repository) : repository_(std::move(repository)) {}
  // The environment is a plain string that is not checked here; the pages use "production" and
  // "development".
  [[nodiscard]] Future<QList<SiiFolioEntity>> call(const QString& environment) const { return repository_->listFolios(environment); }

 private:
  std::shared_ptr<SiiRepository> repository_;
};

class UploadSiiCaf {
 public:
  explicit UploadSiiCaf(std::shared_ptr<SiiRepository> repository) : repository_(std::move(repository)) {}
  // `nextFolio` is not compared with the CAF's range at this level.
  [[nodiscard]] Future<SiiFolioEntity> call(const QByteArray& bytes, const QString& environment, const QString& fileName,
                               qint64 nextFolio) const {
    return repository_->uploadCaf(bytes, environment, fileName, nextFolio);
  }

 private:
  std::shared_ptr<SiiRepository> repository_;
};

}  // namespace morvia
