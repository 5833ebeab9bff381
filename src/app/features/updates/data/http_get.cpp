#include "features/updates/data/http_get.h"

#include "core/providers/failure.h"

#include <QtCore/QPromise>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

namespace morvia {

QString formatLimit(qint64 ms) {
  if (ms % 1000 == 0) return QString::number(ms / 1000) + QStringLiteral("s");
  return QString::number(ms) + QStringLiteral("ms");
}

QFuture<QByteArray> httpGetBytes(const QUrl& url, std::shared_ptr<Clock> clock, qint64 limitMs, QObject* context) {
  auto promise = std::make_shared<QPromise<QByteArray>>();
  promise->start();
  QFuture<QByteArray> future = promise->future();
  const QString address = url.toString();

  auto* manager = new QNetworkAccessManager(context);
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  QNetworkReply* reply = manager->get(request);

  struct Watch {
    TimerHandle timer;
    bool timedOut = false;
  };
  auto watch = std::make_shared<Watch>();
  auto arm = [watch, clock, limitMs, reply] {
    watch->timer.cancel();
    watch->timer = clock->after(limitMs, reply, [watch, reply] {
      watch->timedOut = true;
      reply->abort();
    });
  };
  arm();
  QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, arm);
  QObject::connect(reply, &QNetworkReply::downloadProgress, reply, arm);

  QObject::connect(reply, &QNetworkReply::finished, manager, [=] {
    watch->timer.cancel();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (watch->timedOut) {
      promise->setException(std::make_exception_ptr(
          Failure(address + QStringLiteral(" no respondio en ") + formatLimit(limitMs))));
    } else if (status.isValid() && status.toInt() != 200) {
      promise->setException(std::make_exception_ptr(
          Failure(address + QStringLiteral(" respondio ") + QString::number(status.toInt()))));
    } else if (reply->error() != QNetworkReply::NoError || !status.isValid()) {
      promise->setException(std::make_exception_ptr(
          Failure(address + QStringLiteral(": no se pudo descargar"), 0, reply->errorString())));
    } else {
      promise->addResult(reply->readAll());
    }
    promise->finish();
    // The client is closed on every outcome.
    reply->deleteLater();
    manager->deleteLater();
  });
  return future;
}

}  // namespace morvia
