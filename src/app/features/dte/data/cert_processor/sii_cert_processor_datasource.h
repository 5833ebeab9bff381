#pragma once
// The client of the tax-document utility service, which unpacks the signing
// certificate (PKCS #12 with its password) and the CAF files into what the central
// server stores. One multipart POST per call, with the service's own access key.
#include "core/providers/clock.h"
#include "core/providers/failure.h"
#include "core/providers/scope.h"
#include "platform/future.h"

#include <QtCore/QByteArray>
#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtNetwork/QSslCertificate>

#include <memory>

namespace morvia {

// The failures of the utility service: one type, with the Spanish text screens show
// (the service unreachable or silent past the limit, the certificate or its password
// refused, the CAF refused, another status or an unreadable answer). Screens show the
// text of each alike.
class CertProcessException : public Failure {
 public:
  explicit CertProcessException(const QString& message) : Failure(message) {}
};

struct ProcessedCertificate {
  QString certPfxB64, holderName, holderRut, validFrom, validUntil;
  friend bool operator==(const ProcessedCertificate&, const ProcessedCertificate&) = default;
};

struct ProcessedCaf {
  QString authDate, cafB64;
  qint64 dteCode = 0, startNum = 0, endNum = 0;
  friend bool operator==(const ProcessedCaf&, const ProcessedCaf&) = default;
};

class SiiCertProcessorDatasource {
 public:
  struct Config {
    QUrl baseUrl;             // an HTTPS origin; the paths are appended to it
    QString apiKey;           // sent as "x-api-key"
    qint64 limitMs = 60000;   // the whole call, from connecting to the last byte
    QList<QSslCertificate> extraCaCertificates;  // trusted besides the system's
  };

  SiiCertProcessorDatasource(Config config, std::shared_ptr<Clock> clock)
      : config_(std::move(config)), clock_(std::move(clock)) {}
  virtual ~SiiCertProcessorDatasource() = default;

  // Call on the UI thread.
  [[nodiscard]] virtual Future<ProcessedCertificate> processCertificate(const QByteArray& bytes, const QString& fileName,
                                                           const QString& password) const;
  [[nodiscard]] virtual Future<ProcessedCaf> processCaf(const QByteArray& bytes, const QString& fileName) const;

  const Config& config() const { return config_; }

 private:
  Config config_;
  std::shared_ptr<Clock> clock_;
};

std::shared_ptr<SiiCertProcessorDatasource> makeSiiCertProcessorDatasource(Scope& scope);
inline const Provider<SiiCertProcessorDatasource> siiCertProcessorDatasourceProvider{
    makeSiiCertProcessorDatasource, "siiCertProcessorDatasourceProvider"};

}  // namespace morvia
