/*
 * Sends a certificate or a CAF file to the utility service as a multipart form and turns the JSON
 * answer into a struct. Both public methods build their form and pass it to postMultipart with a
 * function that judges the status and body. postMultipart owns the network objects and the time
 * limit, and settles the future in the reply's finished handler, with a value or with the
 * exception thrown there. The factory at the end fills the configuration from the application
 * settings.
 */
#include "features/dte/data/cert_processor/sii_cert_processor_datasource.h"

#include "core/providers/core_providers.h"
#include "platform/app_settings.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPromise>
#include <QtNetwork/QHttpMultiPart>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtNetwork/QSslConfiguration>

#include <cmath>
#include <optional>

namespace morvia {

namespace {

// A reading of the answer's JSON that fails on the first key of the wrong kind.
struct CertAnswerReader {
  QJsonObject object;
  // Turns false at the first mismatch and is never set back. The readers do not throw, so a caller
  // reads every key it needs and then must test this before using the values.
  bool ok = true;

  // A missing key fails too, since an undefined value is not a string. An empty string passes.
  QString required(const char* key) {
    const QJsonValue v = object.value(QLatin1String(key));
    if (!v.isString()) ok = false;
    return v.toString();
  }
  // A missing or null key gives an empty string and is no failure; a value of another kind, such
  // as a number, is.
  QString optional(const char* key) {
    const QJsonValue v = object.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return {};
    if (!v.isString()) ok = false;
    return v.toString();
  }
  // Drops any fraction towards zero, so 33.9 gives 33. A number written as a string, such as "33",
  // fails.
  qint64 number(const char* key) {
    const QJsonValue v = object.value(QLatin1String(key));
    if (!v.isDouble()) {
      ok = false;
      return 0;
    }
    return static_cast<qint64>(std::trunc(v.toDouble()));
  }
};

// Gives nothing for an empty body, broken JSON, or valid JSON whose top level is an array.
std::optional<QJsonObject> certAnswerObject(const QByteArray& body) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(body, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  return document.object();
}

QHttpPart certFilePart(const QString& field, const QString& fileName, const QByteArray& bytes) {
  QHttpPart part;
  part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
  QString safeName = fileName;
  // The name goes inside a quoted header value, where a quote would end it early and a line break
  // would end the header. The name a"b.pfx is sent as ab.pfx.
  safeName.remove(QLatin1Char('"')).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
  part.setHeader(QNetworkRequest::ContentDispositionHeader,
                 QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"").arg(field, safeName));
  part.setBody(bytes);
  return part;
}

QHttpPart certTextPart(const QString& field, const QByteArray& value) {
  QHttpPart part;
  part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"%1\"").arg(field));
  part.setBody(value);
  return part;
}

// Sends one multipart POST and hands the status and body (or nothing when no answer
// came) to `decide`, whose value or exception settles the future.
template <class T, class Decide>
Future<T> postMultipart(const SiiCertProcessorDatasource::Config& config, const std::shared_ptr<Clock>& clock,
                         const QString& path, QHttpMultiPart* multipart, Decide decide) {
  // Shared because the finished handler settles it long after this function has returned.
  auto promise = std::make_shared<QPromise<T>>();
  promise->start();
  QFuture<T> future = promise->future();

  QUrl url = config.baseUrl;
  // Trailing slashes go because each path starts with one: a base path of /api/ and
  // /utils/procesar-caf join as /api/utils/procesar-caf, with no double slash.
  QString base = url.path();
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  url.setPath(base + path);

  QNetworkRequest request(url);
  request.setRawHeader("x-api-key", config.apiKey.toUtf8());
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  if (!config.extraCaCertificates.isEmpty()) {
    // Starts from the default configuration so that the extra certificates add to the usual ones
    // and do not replace them.
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificates(config.extraCaCertificates);
    request.setSslConfiguration(ssl);
  }

  auto* manager = new QNetworkAccessManager;
  QNetworkReply* reply = manager->post(request, multipart);
  // The form must live as long as the upload reads from it; as a child of the reply it is deleted
  // along with it.
  multipart->setParent(reply);

  auto timedOut = std::make_shared<bool>(false);
  // The flag is set before abort(), because abort() emits finished and the handler below has to
  // find it already true.
  auto timer = std::make_shared<TimerHandle>(clock->after(config.limitMs, reply, [timedOut, reply] {
    *timedOut = true;
    reply->abort();
  }));

  // Runs for success, network error and abort alike, so the promise is settled in one place. The
  // timer is cancelled first, so it cannot abort a reply that has ended.
  QObject::connect(reply, &QNetworkReply::finished, reply, [=]() mutable {
    timer->cancel();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QByteArray body = reply->readAll();
    try {
      // A status may be valid even after a time-out, when the headers came but the body did not,
      // so the flag is tested as well. An invalid status means no HTTP answer came.
      if (*timedOut || !status.isValid())
        throw CertProcessException(QStringLiteral("No se pudo conectar con el servicio de certificados."));
      promise->addResult(decide(status.toInt(), body));
    } catch (...) {
      // Catches what decide throws as well as the connection failure above, so the future carries
      // the exception and nothing escapes into Qt's event loop.
      promise->setException(std::current_exception());
    }
    promise->finish();
    // The reply is still emitting its signal here, so both objects are deleted later, from the
    // event loop. The manager has no parent, and this is where it is released.
    reply->deleteLater();
    manager->deleteLater();
  });
  return future;
}

}  // namespace

// Sends the password and the file as two form fields. A 400 or 422 is put down to the file or its
// password, any other status but 200 is reported by its number, and a 200 still fails if the body
// cannot be read.
Future<ProcessedCertificate> SiiCertProcessorDatasource::processCertificate(const QByteArray& bytes,
                                                                             const QString& fileName,
                                                                             const QString& password) const {
  auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  multipart->append(certTextPart(QStringLiteral("cert_password"), password.toUtf8()));
  multipart->append(certFilePart(QStringLiteral("cert"), fileName, bytes));
  return postMultipart<ProcessedCertificate>(
      config_, clock_, QStringLiteral("/utils/procesar-cert"), multipart, [](int status, const QByteArray& body) {
        if (status == 400 || status == 422)
          throw CertProcessException(QStringLiteral("El certificado o la contraseña son incorrectos."));
        if (status != 200)
          throw CertProcessException(QStringLiteral("Error al procesar el certificado (%1).").arg(status));
        const auto object = certAnswerObject(body);
        const QString unreadable = QStringLiteral("La respuesta del servicio de certificados no es válida.");
        if (!object) throw CertProcessException(unreadable);
        CertAnswerReader r{*object};
        ProcessedCertificate cert{.certPfxB64 = r.required("cert_pfx_b64"),
                                  .holderName = r.optional("holder_name"),
                                  .holderRut = r.optional("holder_rut"),
                                  .validFrom = r.optional("valid_from"),
                                  .validUntil = r.optional("valid_until")};
        // Tested after all five fields are read. Only the certificate itself must be there; the
        // holder and the validity dates may be missing and are then empty.
        if (!r.ok) throw CertProcessException(unreadable);
        return cert;
      });
}

// Follows the same steps as processCertificate with a single file field. The CAF content and the
// three numbers are required, while the authorisation date may be missing.
Future<ProcessedCaf> SiiCertProcessorDatasource::processCaf(const QByteArray& bytes, const QString& fileName) const {
  auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  multipart->append(certFilePart(QStringLiteral("caf"), fileName, bytes));
  return postMultipart<ProcessedCaf>(
      config_, clock_, QStringLiteral("/utils/procesar-caf"), multipart, [](int status, const QByteArray& body) {
        if (status == 400 || status == 422) throw CertProcessException(QStringLiteral("El archivo CAF no es válido."));
        if (status != 200) throw CertProcessException(QStringLiteral("Error al procesar el CAF (%1).").arg(status));
        const auto object = certAnswerObject(body);
        const QString unreadable = QStringLiteral("La respuesta del servicio de CAF no es válida.");
        if (!object) throw CertProcessException(unreadable);
        CertAnswerReader r{*object};
        ProcessedCaf caf;
        caf.authDate = r.optional("auth_date");
        caf.cafB64 = r.required("caf_b64");
        caf.dteCode = r.number("dte_code");
        caf.startNum = r.number("start_num");
        caf.endNum = r.number("end_num");
        if (!r.ok) throw CertProcessException(unreadable);
        return caf;
      });
}

// The time limit is not read from the settings and keeps its default of 60000 ms. With no extra CA
// file set, the system's certificates are used alone.
std::shared_ptr<SiiCertProcessorDatasource> makeSiiCertProcessorDatasource(Scope& scope) {
  SiiCertProcessorDatasource::Config config;
  config.baseUrl = QUrl(AppSettings::value(Setting::TaxUtilsBaseUrl));
  config.apiKey = AppSettings::value(Setting::TaxUtilsApiKey);
  const QString extraCa = AppSettings::value(Setting::ExtraCaFile);
  if (!extraCa.isEmpty()) config.extraCaCertificates = QSslCertificate::fromPath(extraCa, QSsl::Pem);
  return std::make_shared<SiiCertProcessorDatasource>(std::move(config), scope.read(clockProvider));
}

}  // namespace morvia
