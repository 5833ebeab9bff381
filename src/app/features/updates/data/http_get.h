#pragma once
#include "core/providers/clock.h"

#include <QtCore/QByteArray>
#include <QtCore/QFuture>
#include <QtCore/QUrl>

#include <memory>

class QObject;

namespace morvia {

// Fetches one small file whole with a fresh HTTP client that is torn down afterwards.
// Status 200 only: any other status fails with "<address> respondio <status>". The
// limit (`limitMs`, on `clock`) covers establishing the connection and every wait for
// data afterwards, so a server that accepts and then stalls cannot hold the caller.
// Call on the UI thread; the request is abandoned when `context` is destroyed.
QFuture<QByteArray> httpGetBytes(const QUrl& url, std::shared_ptr<Clock> clock, qint64 limitMs, QObject* context);

// "15s" for whole seconds, else milliseconds ("250ms"): for messages about limits.
QString formatLimit(qint64 ms);

}  // namespace morvia
