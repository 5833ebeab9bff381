/*
 * Fetches one HTTP body under a time and a size limit and turns the outcome into a single future.
 * The timer, the announced length and the received bytes can each stop the request by noting a
 * reason in a shared record and aborting the reply. The finished handler alone reads that reason
 * and settles the promise. Two helpers shape limits and foreign text for messages.
 */
#include "features/updates/data/http_get.h"

#include "core/providers/failure.h"

#include <QtCore/QPromise>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

namespace morvia {

QString formatLimit(qint64 ms) {
  // 15000 gives "15s", 1500 gives "1500ms" and 0 gives "0s".
  if (ms % 1000 == 0) return QString::number(ms / 1000) + QStringLiteral("s");
  return QString::number(ms) + QStringLiteral("ms");
}

QString clippedOutsideText(const QString& text, qsizetype maxChars) {
  if (text.size() <= maxChars) return text;
  qsizetype cut = maxChars;
  // Avoids cutting a surrogate pair in half: with maxChars 80 and a high surrogate at index 79,
  // only 79 units are kept. The ellipsis comes on top of maxChars.
  if (cut > 0 && text.at(cut - 1).isHighSurrogate()) --cut;
  return text.left(cut) + QChar(0x2026);
}

Future<QByteArray> httpGetBytes(const QUrl& url, std::shared_ptr<Clock> clock, qint64 limitMs, QObject* context,
                                 qint64 maxBytes) {
  auto promise = std::make_shared<QPromise<QByteArray>>();
  promise->start();
  QFuture<QByteArray> future = promise->future();
  const QString address = url.toString();

  auto* manager = new QNetworkAccessManager(context);
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  QNetworkReply* reply = manager->get(request);

  enum class Stop { None, TimedOut, TooLarge };
  struct Watch {
    TimerHandle timer;
    Stop stop = Stop::None;
  };
  auto watch = std::make_shared<Watch>();
  // One limit for the whole fetch: received bytes do not extend it.
  watch->timer = clock->after(limitMs, reply, [watch, reply] {
    // Set before abort, because abort emits finished at once and that handler reads the reason.
    watch->stop = Stop::TimedOut;
    reply->abort();
  });
  auto refuseAbove = [watch, reply, maxBytes](qint64 bytes) {
    // A body of exactly maxBytes passes. Once a reason is set it stays, so a timeout is not
    // renamed to an oversize.
    if (bytes <= maxBytes || watch->stop != Stop::None) return;
    watch->stop = Stop::TooLarge;
    reply->abort();
  };
  // Acts on the announced length, before the body has been received.
  QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, refuseAbove] {
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid()) refuseAbove(announced.toLongLong());
  });
  QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                   [refuseAbove](qint64 received, qint64) { refuseAbove(received); });

  QObject::connect(reply, &QNetworkReply::finished, manager, [=] {
    watch->timer.cancel();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The own reasons come first: an aborted reply also carries an error, and may already have
    // status 200, which would hide why it was stopped.
    if (watch->stop == Stop::TimedOut) {
      promise->setException(std::make_exception_ptr(
          Failure(address + QStringLiteral(" no respondio en ") + formatLimit(limitMs))));
    } else if (watch->stop == Stop::TooLarge) {
      promise->setException(std::make_exception_ptr(
          Failure(address + QStringLiteral(" entrega más de ") + QString::number(maxBytes) + QStringLiteral(" bytes"))));
    } else if (status.isValid() && status.toInt() != 200) {
      promise->setException(std::make_exception_ptr(
          Failure(address + QStringLiteral(" respondio ") + QString::number(status.toInt()))));
    } else if (reply->error() != QNetworkReply::NoError || !status.isValid()) {
      promise->setException(std::make_exception_ptr(
          Failure(address + QStringLiteral(": no se pudo descargar"), 0, reply->errorString())));
    } else {
      const QByteArray body = reply->readAll();
      // Measures the body itself, so the limit does not rest on the announced length or progress
      // reports alone.
      if (body.size() > maxBytes) {
        promise->setException(std::make_exception_ptr(
            Failure(address + QStringLiteral(" entrega más de ") + QString::number(maxBytes) + QStringLiteral(" bytes"))));
      } else {
        promise->addResult(body);
      }
    }
    promise->finish();
    // The client is closed on every outcome.
    reply->deleteLater();
    manager->deleteLater();
  });
  return future;
}

}  // namespace morvia
