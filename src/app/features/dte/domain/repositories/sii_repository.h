#pragma once
// The organisation's signing certificate and CAF ranges on the central server, with the
// files unpacked by the utility service on the way in.
#include "features/dte/data/datasources/sii_grpc_datasource.h"
#include "platform/future.h"

#include <QtCore/QByteArray>
#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QString>

namespace morvia {

class SiiRepository {
 public:
  virtual ~SiiRepository() = default;
  // Every certificate of the session's organisation, in the server's order.
  [[nodiscard]] virtual Future<QList<SiiCertEntity>> listCerts() = 0;
  [[nodiscard]] virtual Future<SiiCertEntity> uploadCertificate(const QByteArray& bytes, const QString& fileName,
                                                   const QString& password) = 0;
  // The server deletes the record.
  [[nodiscard]] virtual Future<void> deactivateCertificate(const QString& certId) = 0;
  // The ranges of an environment ("production" or "development"), all document types.
  [[nodiscard]] virtual Future<QList<SiiFolioEntity>> listFolios(const QString& environment) = 0;
  // `nextFolio` 0: the organisation starts at the beginning of the range.
  [[nodiscard]] virtual Future<SiiFolioEntity> uploadCaf(const QByteArray& bytes, const QString& environment,
                                            const QString& fileName, qint64 nextFolio) = 0;
};

}  // namespace morvia
